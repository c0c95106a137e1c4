/*
 * Supplies the diamond side of Wallet: one label, its text forms and font sizes, and the two
 * sounds. Wallet asks for Labels, writes text and colour, then calls StyleLabel, so nothing here
 * sets the label's text itself.
 */
#include "game/garage/t_diamond.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"

namespace game {

namespace {

// The "###,###,###,###" pattern: grouped by threes, nothing at all for 0.
std::string Grouped(long long amount) {
  return amount == 0 ? "" : engine::FormatGrouped(amount);
}

}  // namespace

std::string DiamondText(int balance) {
  // The plain branch also covers 0 and negative balances: 0 shows "0", where Grouped would leave
  // the label empty, and -1500 shows without a separator.
  return balance > 50 ? Grouped(balance) : std::to_string(balance);
}

std::string DiamondCountText(float counter) {
  // Rounding comes before the test for 0, so 0.4 gives empty text while 0.5 rounds up and gives
  // "1".
  return Grouped(std::llround(counter));
}

void T_Diamond::OnCreate() {
  audioSource_ = object().GetComponent<engine::AudioSource>();
  Wallet::OnCreate();
}

void T_Diamond::PlayAudio(int id) {
  engine::AudioSource* source = audioSource_.get();
  if (!source) return;
  const engine::AudioClip& clip = id == 0 ? buyClip : errorClip;
  if (clip) source->PlayOneShot(clip);
}

void T_Diamond::OnFrame() {
  if (!developmentKeys) return;
  engine::Input& input = engine::Input::Of(runtime());
  engine::KeyValueStore& store = runtime().store();
  if (input.GetKeyDown(engine::KeyCode::H)) {
    engine::Log::Warning("T_Diamond: development key H: the whole store is deleted");
    store.DeleteAll();
  }
  // With both keys pressed in one frame the delete has already run, so the sum starts from 0 and
  // 30000 is stored.
  if (input.GetKeyDown(engine::KeyCode::R)) store.SetInt(totalDiamondKey, store.GetInt(totalDiamondKey) + 30000);
}

std::vector<engine::Text*> T_Diamond::Labels() const {
  if (engine::Text* t = totalDiamondTexts.get()) return {t};
  // An empty list is a valid answer: Wallet::Show then has nothing to write, and the balance still
  // changes in the store.
  return {};
}

void T_Diamond::StyleLabel(engine::Text& label, bool counting) const {
  label.fontSize = counting ? kCountFontSize : kRestFontSize;
}

}  // namespace game
