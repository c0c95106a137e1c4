#pragma once
// The diamond wallet (see wallet.h): its label shows balances above 50 with digits grouped by
// threes ("1,234,567"), counts grouped too (empty for 0), and swells from font size 24 to 26 while
// counting. It plays the purchase sound for id 0 and the refusal sound for any other.
//
// Two development keys, only where `developmentKeys` is on (never in a release build): H deletes
// the whole store, R adds 30000 to the stored diamonds without touching the label.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/ref.h"
#include "game/garage/wallet.h"

namespace engine {
class AudioSource;
}

namespace game {

#ifdef CRUMPLE_DEVELOPMENT_KEYS
inline constexpr bool kDevelopmentKeys = true;
#else
inline constexpr bool kDevelopmentKeys = false;
#endif

// "1,234,567" above 50, plain below: the resting label.
std::string DiamondText(int balance);
// The counting label: the counter to the nearest whole number, grouped; empty for 0.
std::string DiamondCountText(float counter);

class T_Diamond : public Wallet {
 public:
  static constexpr float kRestFontSize = 24;
  static constexpr float kCountFontSize = 26;

  std::string totalDiamondKey = "Diamonds";
  engine::Ref<engine::Text> totalDiamondTexts;
  engine::AudioClip buyClip;
  engine::AudioClip errorClip;
  bool developmentKeys = kDevelopmentKeys;

  void PlayAudio(int id) override;

  void OnCreate() override;
  void OnFrame() override;

 protected:
  const std::string& Key() const override { return totalDiamondKey; }
  std::vector<engine::Text*> Labels() const override;
  std::string RestText(int balance) const override { return DiamondText(balance); }
  std::string CountText(float counter) const override { return DiamondCountText(counter); }
  void StyleLabel(engine::Text& label, bool counting) const override;

 private:
  engine::Ref<engine::AudioSource> audioSource_;
};

}  // namespace game
