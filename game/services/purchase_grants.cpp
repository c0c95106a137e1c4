/*
 * Maps product names to grants, reduces them for restores and writes them to the player's data.
 * GrantOnRestore builds on GrantOnPurchase, so a pack's cars are listed in one place, and
 * ApplyGrant serves both.
 */
#include "game/services/purchase_grants.h"

#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/garage/t_money.h"
#include "game/garage/vehicle_chooser.h"

namespace game {

PurchaseGrant GrantOnPurchase(std::string_view productName, int configuredValue) {
  if (productName == "money10k" || productName == "money40k" || productName == "money200k" ||
      productName == "money500k")
    return {configuredValue, {}, false};
  if (productName == "LuxuryPack") return {kCarPackCoins, {14, 12}, false};
  if (productName == "RetroPack") return {kCarPackCoins, {4, 10}, false};
  if (productName == "SportPack") return {kCarPackCoins, {7, 13}, false};
  if (productName == "NoAds") return {0, {}, true};
  return {};
}

PurchaseGrant GrantOnRestore(const engine::KeyValueStore& store, std::string_view productName) {
  // The 0 stands in for the coin value, as coins are not copied into the result. For LuxuryPack
  // with car 14 owned, the result is car 12 and no coins.
  const PurchaseGrant bought = GrantOnPurchase(productName, 0);
  PurchaseGrant missing;
  for (int car : bought.cars)
    if (!IsOwned(store, CarIdKey(car))) missing.cars.push_back(car);
  missing.noAds = bought.noAds && !IsOwned(store, keys::kNoAds);
  return missing;
}

void ApplyGrant(engine::Runtime& runtime, const PurchaseGrant& grant) {
  engine::KeyValueStore& store = runtime.store();
  for (int car : grant.cars) SetOwned(store, CarIdKey(car));
  if (grant.noAds) SetOwned(store, keys::kNoAds);
  if (grant.coins != 0) {
    if (T_Money* wallet = T_Money::instance(runtime))
      wallet->SetMoney(grant.coins);
    else
      Write(store, keys::kCoins, Read(store, keys::kCoins) + grant.coins);
  }
  if (!grant.cars.empty())
    if (VehicleChooser* chooser = runtime.FindFirst<VehicleChooser>(true)) chooser->UptadePrice();
}

}  // namespace game
