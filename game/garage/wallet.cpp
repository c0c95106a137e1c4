/*
 * Changes a stored balance and lets the labels catch up. SetMoney and ChangeMoney both go through
 * Count and differ only in tint; shown_ holds the number the labels have reached, and Show is
 * where the labels are written.
 */
#include "game/garage/wallet.h"

#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"

namespace game {

int Wallet::GetMoney() const {
  return runtime().store().GetInt(Key());
}

void Wallet::OnCreate() {
  UpdateDisplay();
}

void Wallet::SetMoney(int value) {
  Count(value, kGainColor);
}

void Wallet::ChangeMoney(int value) {
  Count(value, kSpendColor);
}

bool Wallet::isCounting() const {
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  return tweens && tweens->IsActive(count_);
}

void Wallet::UpdateDisplay() {
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  // A count still running would overwrite the resting text on its next update, so it is stopped
  // first.
  if (tweens) tweens->Kill(count_);
  const int balance = GetMoney();
  shown_ = static_cast<float>(balance);
  Show(RestText(balance), kRestColor, false);
}

void Wallet::Count(int value, const engine::Color& tint) {
  const int balance = GetMoney() + value;
  runtime().store().SetInt(Key(), balance);
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  if (!tweens) {
    shown_ = static_cast<float>(balance);
    Show(CountText(shown_), kRestColor, false);
    return;
  }
  tweens->Kill(count_);
  // Starts from the labels, not from the old balance: if 500 drops to 300 and another 100 is spent
  // while the labels read 400, the store holds 200 and the new count runs from 400 to 200.
  const float from = shown_;
  count_ = tweens
               ->To<float>(
                   this,
                   [this, tint](float v) {
                     shown_ = v;
                     Show(CountText(v), tint, true);
                   },
                   from, static_cast<float>(balance), kCountDuration)
               .OnComplete([this] { Show(CountText(shown_), kRestColor, false); })
               .handle();
}

void Wallet::Show(const std::string& text, const engine::Color& color, bool counting) {
  for (engine::Text* label : Labels()) {
    label->text = text;
    label->color = color;
    StyleLabel(*label, counting);
  }
}

}  // namespace game
