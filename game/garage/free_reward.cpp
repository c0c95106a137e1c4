#include "game/garage/free_reward.h"

#include "engine/run/runtime.h"
#include "game/flow/player_data.h"
#include "game/garage/t_money.h"
#include "game/services/ads_manager.h"

namespace game {

bool FreeReward::IsAvailable() const {
  AdsManager* ads = AdsManager::Instance(runtime());
  return ads && ads->IsRewardedAdReady();
}

bool FreeReward::Reward() {
  AdsManager* ads = AdsManager::Instance(runtime());
  if (!ads || !ads->IsRewardedAdReady()) return false;
  engine::Runtime& rt = runtime();
  // The wallet of the moment the reward arrives: the player may have left the scene meanwhile, and
  // then the coins go straight into the store.
  return ads->ShowRewardedAd([&rt] {
    if (T_Money* wallet = T_Money::instance(rt))
      wallet->SetMoney(kGift);
    else
      Write(rt.store(), keys::kCoins, Read(rt.store(), keys::kCoins) + kGift);
  });
}

}  // namespace game
