#pragma once
// The coin wallet of the menu scene (see wallet.h). Its labels show balances above 50 in thousands
// with the hundreds digit ("7.2K"), smaller ones as they are; while counting always in thousands.
// The first coin wallet created is the runtime's instance (the free gift pays into it). A spending
// change closes the colour shop's window first.
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "game/garage/wallet.h"

namespace game {

class T_Shop;

// "7.2K" for 7250, "0.0K" for 51, "50" for 50: the resting label.
std::string CoinText(int balance);
// The counting label: always thousands, of the counter truncated to a whole number.
std::string CoinCountText(float counter);

class T_Money : public Wallet {
 public:
  std::string totalMoneyKey = "Coins";  // "Coins": level rewards and pickups pay into this key
  std::vector<engine::Ref<engine::Text>> totalMoneyTexts;
  engine::Ref<T_Shop> tShop;  // its window closes when coins are spent

  // The runtime's coin wallet; none when none lives.
  static T_Money* instance(engine::Runtime& runtime);

  void ChangeMoney(int value) override;

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  const std::string& Key() const override { return totalMoneyKey; }
  std::vector<engine::Text*> Labels() const override;
  std::string RestText(int balance) const override { return CoinText(balance); }
  std::string CountText(float counter) const override { return CoinCountText(counter); }
};

}  // namespace game
