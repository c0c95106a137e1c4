#pragma once
// What each store product grants, and how a grant reaches the player's data. A grant is written to
// the store the moment the purchase completes (coins through the scene's wallet when there is one,
// else straight into "Coins"), so a game killed right after a purchase keeps it, and a purchase that
// completes after its shop has gone is still granted.
//
// Restoring (a new phone, a reinstall) grants only what the player is missing: the cars of a pack and
// no-ads. Coins are never restored: the coins of a pack came with the purchase itself, and coin packs
// are consumables the store never restores.
#include <string_view>
#include <vector>

namespace engine {
class KeyValueStore;
class Runtime;
}  // namespace engine

namespace game {

struct PurchaseGrant {
  int coins = 0;
  std::vector<int> cars;  // car indices owned from now on
  bool noAds = false;

  bool empty() const { return coins == 0 && cars.empty() && !noAds; }
  friend bool operator==(const PurchaseGrant&, const PurchaseGrant&) = default;
};

inline constexpr int kCarPackCoins = 20000;

// The grant of a bought product; `configuredValue` is the store's value of the product (the coins of
// a coin pack). Unknown products grant nothing.
PurchaseGrant GrantOnPurchase(std::string_view productName, int configuredValue);
// The part of the product's grant a restore gives: its cars and no-ads that the store does not hold yet.
PurchaseGrant GrantOnRestore(const engine::KeyValueStore& store, std::string_view productName);
// Writes the grant. Refreshes the car chooser's markers when cars were granted.
void ApplyGrant(engine::Runtime& runtime, const PurchaseGrant& grant);

}  // namespace game
