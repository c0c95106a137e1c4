#pragma once
// What the coin and the diamond wallets share: a balance under a store key, labels that show it, and
// a one-second count on the labels when it changes.
//
// The balance is the store's: every change reads the stored balance, adds and writes the sum back at
// once, so a scene change or a kill during the count loses nothing, and coins paid into the store
// elsewhere (pickups, level rewards) are never overwritten by an older copy. Only the labels count,
// from what they show to the new balance; a change during a count carries on from where the labels
// are. Neither wallet refuses a change: callers check the price first.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"

namespace engine {
class Text;
}

namespace game {

class Wallet : public engine::Component {
 public:
  static constexpr float kCountDuration = 1.0f;  // s of game time
  static constexpr engine::Color kGainColor{0, 1, 0, 1};
  static constexpr engine::Color kSpendColor{0.8962264f, 0.2008191f, 0.122597f, 1};
  static constexpr engine::Color kRestColor{1, 1, 1, 1};

  // The stored balance (0 when absent).
  int GetMoney() const;
  // Adds `value` (negative takes away): stored at once, the labels count green.
  void SetMoney(int value);
  // The same, counted red: a spending change.
  virtual void ChangeMoney(int value);
  // The labels show the balance without counting (and a running count stops).
  void UpdateDisplay();
  virtual void PlayAudio(int /*id*/) {}

  // What the labels show now, counting or not.
  float shownCounter() const { return shown_; }
  bool isCounting() const;

  void OnCreate() override;

 protected:
  virtual const std::string& Key() const = 0;
  virtual std::vector<engine::Text*> Labels() const = 0;
  // Text at rest and while counting.
  virtual std::string RestText(int balance) const = 0;
  virtual std::string CountText(float counter) const = 0;
  // Per-label look while counting (colour set already); back to rest when `counting` is false.
  virtual void StyleLabel(engine::Text& /*label*/, bool /*counting*/) const {}

  void Count(int value, const engine::Color& tint);

 private:
  void Show(const std::string& text, const engine::Color& color, bool counting);

  float shown_ = 0;
  engine::TweenHandle count_;
};

}  // namespace game
