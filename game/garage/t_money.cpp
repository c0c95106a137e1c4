/*
 * Adapts Wallet to coins: it registers the wallet with the runtime's services, where instance
 * finds it, and writes amounts in thousands.
 */
#include "game/garage/t_money.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/format.h"
#include "engine/run/runtime.h"
#include "game/garage/t_shop.h"

namespace game {

namespace {

std::string Thousands(long long amount) {
  const long long magnitude = std::llabs(amount);
  // The sign is written separately because -300 / 1000 is 0 and would lose it: -300 gives "-0.3K".
  // The last digit is cut, not rounded: 7290 leaves 290, and 290 / 100 is 2, so "7.2K".
  return engine::Format("{0}{1}.{2}K", amount < 0 ? "-" : "", magnitude / 1000, magnitude % 1000 / 100);
}

}  // namespace

std::string CoinText(int balance) {
  return balance > 50 ? Thousands(balance) : std::to_string(balance);
}

std::string CoinCountText(float counter) {
  return Thousands(static_cast<long long>(std::trunc(counter)));
}

T_Money* T_Money::instance(engine::Runtime& runtime) {
  return runtime.Services().Get<T_Money>();
}

void T_Money::OnCreate() {
  runtime().Services().Register<T_Money>(*this);
  Wallet::OnCreate();
}

void T_Money::OnDestroy() {
  runtime().Services().Unregister<T_Money>(*this);
}

void T_Money::ChangeMoney(int value) {
  // Only this override closes the window; SetMoney is not virtual and pays coins in without
  // touching the shop.
  if (T_Shop* shop = tShop.get()) shop->ShowWindow(false);
  Wallet::ChangeMoney(value);
}

std::vector<engine::Text*> T_Money::Labels() const {
  std::vector<engine::Text*> out;
  for (const auto& label : totalMoneyTexts)
    if (engine::Text* t = label.get()) out.push_back(t);
  return out;
}

}  // namespace game
