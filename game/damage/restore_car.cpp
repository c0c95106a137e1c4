/*
 * Trades a rewarded advert for a restored car: Restore first needs an AdsManager, then an advert
 * ready for the resolved unit, and only the reward callback touches the car.
 */
#include "game/damage/restore_car.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/services/ads_manager.h"

namespace game {

std::string RestoreCar::ResolvedAdUnitId() const {
  if (!AdUnitId.empty()) return AdUnitId;
  const AdsManager* ads = AdsManager::Instance(runtime());
  // The fallback unit is read on each call, so a changed RewardedAdUnitId takes effect at the next
  // offer.
  return ads ? ads->RewardedAdUnitId : std::string();
}

void RestoreCar::Restore() {
  AdsManager* ads = AdsManager::Instance(runtime());
  if (!ads) {
    engine::Log::Error("[{0}] RestoreCar: no AdsManager; the restore offer is off", object().name());
    return;
  }
  engine::AdvertService* service = engine::AdvertSystem::Of(runtime());
  // Leaves without a log entry, since having no advert ready is an ordinary outcome, unlike a
  // missing AdsManager.
  if (!service || !service->IsRewardedAdReady(ResolvedAdUnitId())) return;
  // The car is looked up when the reward arrives: the advert takes a while, and the scene may change.
  ads->ShowRewardedAd(*this, [this] {
    if (VehicleDamageController* car = runtime().FindFirst<VehicleDamageController>()) {
      car->RestoreCar();
    } else {
      engine::Log::Warning("[{0}] RestoreCar: reward earned but no VehicleDamageController to restore",
                           object().name());
    }
  });
}

}  // namespace game
