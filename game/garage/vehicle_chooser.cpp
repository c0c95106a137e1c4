/*
 * Fills in the hooks that Chooser leaves open for cars. FirstRun hands out the starting car and
 * coins, and OnShown brings the customise buttons, the upgrade bars and the size of the picker
 * buttons in line with the shown car. SelectCar and UnSelectCar change only the stored selection.
 */
#include "game/garage/vehicle_chooser.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/garage/t_money.h"
#include "game/garage/upgrade_system.h"

namespace game {

void VehicleChooser::FirstRun() {
  // Placed before the early return so that the bars are filled on later runs too.
  if (UpgradeSystem* upgrades = upgradeSystem.get()) upgrades->LoadUpgrade();
  engine::KeyValueStore& store = runtime().store();
  if (Has(store, keys::kFirstRun)) return;
  SetOwned(store, CarIdKey(0));
  Write(store, keys::kFirstRun, kOwned);
  // SetMoney adds rather than replaces, so 200 stored coins become 7200 and the labels count up.
  // Without a wallet the same sum is written straight to the coin key.
  if (T_Money* wallet = Wallet())
    wallet->SetMoney(kFirstRunGift);
  else
    Write(store, keys::kCoins, Read(store, keys::kCoins) + kFirstRunGift);
}

void VehicleChooser::OnShown(int id, bool owned) {
  CustomizeButtonsState(owned);
  if (UpgradeSystem* upgrades = upgradeSystem.get()) upgrades->LoadUpgrade();
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  if (!tweens) return;
  for (size_t i = 0; i < choseButtons.size(); ++i) {
    engine::Button* button = choseButtons[i].get();
    auto* rect = button ? button->object().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) continue;
    // The button's position is compared with the car id, so choseButtons must be in car order.
    const float to = static_cast<int>(i) == id ? kShownButtonScale : 1.0f;
    // An older tween would go on writing localScale against the new one. The new tween starts from
    // the current scale, so quick switching does not make a button jump.
    tweens->KillTarget(*rect);
    tweens
        ->To<engine::Vector2>(
            rect, [rect](engine::Vector2 s) { rect->localScale = s; }, rect->localScale, {to, to}, kButtonScaleTime)
        .SetEase(engine::Ease::InOutCubic);
  }
}

void VehicleChooser::SelectCar() {
  Write(runtime().store(), keys::kCarId, ID);
  engine::Log::Info("{0} Numaral\u0131 ara\u00e7 se\u00e7ildi", ID);
}

void VehicleChooser::UnSelectCar() {
  // The key is removed rather than given a special value, so no car id is left stored as the
  // selection.
  Delete(runtime().store(), keys::kCarId);
  engine::Log::Info("{0} Numaral\u0131 ara\u00e7 se\u00e7ilmedi", ID);
}

void VehicleChooser::loadScene(int i) {
  runtime().LoadScene(i);
}

void VehicleChooser::CustomizeButtonsState(bool State) {
  for (const auto& entry : carCustomizeButtons)
    if (engine::SceneObject* o = entry.get()) o->SetActive(State);
}

}  // namespace game
