/*
 * Carries a purchase from offer to grant. Offer records the car, colour and price and opens the
 * window; BuyItem pays with coins and BuyItemWithAds with a rewarded advert, and either way Grant
 * hands the colour over. Grant writes the store first and then brings the car's paint, the panel's
 * markers and the customise buttons in line with it.
 */
#include "game/garage/t_shop.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/garage/color_informer.h"
#include "game/garage/t_body_color.h"
#include "game/garage/t_body_color_selection.h"
#include "game/garage/t_money.h"
#include "game/garage/vehicle_chooser.h"
#include "game/services/ads_manager.h"

namespace game {

T_Money* T_Shop::Wallet() const {
  // The registered wallet comes first and the scene search is the fallback; the result can still
  // be null, so callers check it.
  if (T_Money* wallet = T_Money::instance(runtime())) return wallet;
  return runtime().FindFirst<T_Money>(true);
}

void T_Shop::ShowWindow(bool state) {
  open_ = state;
  for (const auto& part : shopWindow)
    if (engine::SceneObject* o = part.get()) o->SetActive(state);
}

void T_Shop::setPrice(int i) {
  price = i;
  if (engine::Text* t = priceText.get()) t->text = std::to_string(i);
}

void T_Shop::Offer(int car, int item, int coins) {
  carID = car;
  itemID = item;
  itemType = ItemType::BodyColor;
  setPrice(coins);  // the window always shows the price of what it offers
  ShowWindow(true);
}

void T_Shop::OnFrame() {
  if (engine::SceneObject* button = adsButton.get()) {
    AdsManager* ads = AdsManager::Instance(runtime());
    // Polled each frame because an advert can become ready while the window is already open. The
    // comparison below leaves a button alone when its state is right.
    const bool ready = open_ && ads && ads->IsRewardedAdReady();
    if (button->activeSelf() != ready) button->SetActive(ready);
  }
}

void T_Shop::Grant(int car, int item) {
  engine::KeyValueStore& store = runtime().store();
  T_BodyColorSelection* panel = runtime().FindFirst<T_BodyColorSelection>(true);
  const ColorInformer* swatch = panel ? panel->Swatch(item) : nullptr;
  T_BodyColor* body = panel ? panel->ShownBody() : nullptr;
  // The paint comes from the swatch, or from the shown body's current colour when there is no
  // swatch. With neither there is no colour to store, so ownership is not written either.
  if (!swatch && !body) {
    engine::Log::Warning("[{0}] T_Shop: no swatch {1} and no car shown; nothing granted", object().name(), item);
    return;
  }
  const engine::Color paint = swatch ? swatch->baseColor : body->color();
  SetOwned(store, BodyColorKey(car, item));
  Write(store, BodyColorKey(car), item);
  Write(store, BodyColorRKey(car), paint.r);
  Write(store, BodyColorGKey(car), paint.g);
  Write(store, BodyColorBKey(car), paint.b);
  // An advert's reward may arrive after the player has moved to another car, so the shown body is
  // repainted only when it is the car the colour was bought for.
  if (body && body->CarID == car) body->SetColor(paint.r, paint.g, paint.b, 1);
  if (panel) panel->UptadeOwn();
  if (VehicleChooser* chooser = vehicleChooser.get()) chooser->CustomizeButtonsState(true);
}

void T_Shop::BuyItem() {
  T_Money* wallet = Wallet();
  if (!wallet) {
    engine::Log::Error("[{0}] T_Shop without a coin wallet in the scene", object().name());
    ShowWindow(false);
    return;
  }
  if (itemType == ItemType::BodyColor) {
    // Having exactly the price is enough: at a price of 500, 500 coins buy and 499 open the panel.
    if (wallet->GetMoney() < price) {
      if (engine::SceneObject* panel = IAPpanel.get()) panel->SetActive(true);
    } else {
      // The colour is stored before the coins go: a game killed in between never took coins for nothing.
      Grant(carID, itemID);
      // ChangeMoney adds its argument, so the price goes in negated: 500 is passed as -500.
      wallet->ChangeMoney(-price);
      wallet->PlayAudio(0);
    }
  }
  ShowWindow(false);
}

bool T_Shop::BuyItemWithAds() {
  AdsManager* ads = AdsManager::Instance(runtime());
  ShowWindow(false);
  if (!ads || !ads->IsRewardedAdReady()) return false;
  // Copied now because another Offer can overwrite carID and itemID before the reward arrives; the
  // callback must grant what was on offer when the advert started.
  const int car = carID;
  const int item = itemID;
  return ads->ShowRewardedAd(*this, [this, car, item] {
    Grant(car, item);
    if (T_Money* wallet = Wallet()) wallet->PlayAudio(0);
  });
}

}  // namespace game
