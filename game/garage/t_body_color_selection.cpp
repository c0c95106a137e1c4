/*
 * Turns a tapped swatch into paint on the shown car, then either stores that paint or hands the
 * colour to the shop. Painting and marking both go through ShownBody, so without a shown car
 * neither happens. T_Shop calls back into Swatch, ShownBody and UptadeOwn when it grants a colour,
 * which keeps the markers in step with the store after a purchase.
 */
#include "game/garage/t_body_color_selection.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/flow/player_data.h"
#include "game/garage/color_informer.h"
#include "game/garage/t_body_color.h"
#include "game/garage/t_shop.h"
#include "game/garage/vehicle_chooser.h"

namespace game {

void T_BodyColorSelection::OnCreate() {
  if (!tShop) tShop = runtime().FindFirst<T_Shop>(true);
  StartSequence(Refresh());
}

engine::Sequence T_BodyColorSelection::Refresh() {
  // The markers depend on the shown body's CarID, so the first pass waits out T_BodyColor's setup
  // delay instead of running straight from OnCreate.
  co_await engine::WaitSeconds(T_BodyColor::kSetupDelay);
  UptadeOwn();
}

const ColorInformer* T_BodyColorSelection::Swatch(int id) const {
  // An id outside the list, an empty ref or an object without a ColorInformer gives null, so
  // callers have to check.
  if (id < 0 || id >= static_cast<int>(Colors.size())) return nullptr;
  engine::SceneObject* swatch = Colors[static_cast<size_t>(id)].get();
  return swatch ? swatch->GetComponent<ColorInformer>() : nullptr;
}

T_BodyColor* T_BodyColorSelection::ShownBody() const {
  VehicleChooser* chooser = vehicleChooser.get();
  engine::SceneObject* car = chooser ? chooser->activeCar.get() : nullptr;
  return car ? car->GetComponent<T_BodyColor>() : nullptr;
}

void T_BodyColorSelection::UptadeOwn() {
  T_BodyColor* body = ShownBody();
  if (!body) return;
  for (size_t i = 0; i < Colors.size(); ++i) {
    engine::SceneObject* swatch = Colors[i].get();
    // The marker is child 1, so a swatch with fewer than two children has none to switch and is
    // skipped.
    if (!swatch || swatch->transform().childCount() < 2) continue;
    const bool owned = IsOwned(runtime().store(), BodyColorKey(body->CarID, static_cast<int>(i)));
    swatch->transform().GetChild(1)->object().SetActive(!owned);
  }
}

void T_BodyColorSelection::SelectColor(engine::SceneObject& swatchObject) {
  T_BodyColor* body = ShownBody();
  const ColorInformer* swatch = swatchObject.GetComponent<ColorInformer>();
  if (!body || !swatch) {
    engine::Log::Warning("[{0}] T_BodyColorSelection: no car shown or no swatch", object().name());
    return;
  }
  engine::KeyValueStore& store = runtime().store();
  const int c = body->CarID;
  const int k = swatch->id;
  // BodyColorKey with two arguments names the ownership of one colour on one car; with one
  // argument, as below, it names the car's chosen colour id.
  const bool owned = IsOwned(store, BodyColorKey(c, k));
  const engine::Color& paint = swatch->baseColor;
  // Painted before ownership matters: a colour not owned is only a preview and is not written to
  // the store, which lets UnSelect bring the stored one back.
  body->SetColor(paint.r, paint.g, paint.b, paint.a);
  if (owned) {
    Write(store, BodyColorRKey(c), paint.r);
    Write(store, BodyColorGKey(c), paint.g);
    Write(store, BodyColorBKey(c), paint.b);
    Write(store, BodyColorKey(c), k);
    if (T_Shop* shop = tShop.get()) shop->ShowWindow(false);
  } else if (T_Shop* shop = tShop.get()) {
    shop->Offer(c, k, swatch->Price);
  }
  UptadeOwn();
}

void T_BodyColorSelection::UnSelect() {
  if (T_BodyColor* body = ShownBody()) body->SetFirstColor();
  if (T_Shop* shop = tShop.get()) shop->ShowWindow(false);
}

}  // namespace game
