#pragma once
// The garage's car chooser (see chooser.h). On its first frame of the first run it owns car 0 and
// pays the 7000-coin starting gift; it switches the customisation entry points on for owned cars and
// drives the upgrade bars of the shown car.
#include <vector>

#include "engine/scene/ref.h"
#include "game/garage/chooser.h"

namespace game {

class UpgradeSystem;

class VehicleChooser : public Chooser {
 public:
  static constexpr int kFirstRunGift = 7000;       // coins
  static constexpr float kButtonScaleTime = 0.3f;  // s
  static constexpr float kShownButtonScale = 1.1f;

  std::vector<engine::Ref<engine::SceneObject>> vehicles;  // display models, by car index
  engine::Ref<engine::SceneObject> activeCar;
  std::vector<engine::Ref<engine::SceneObject>> carCustomizeButtons;  // shown for owned cars only
  engine::Ref<UpgradeSystem> upgradeSystem;

  void chooseActiveCar(int id) { Show(id); }
  void SelectCar();
  void UnSelectCar();
  void BuyCar() { Buy(); }
  void CustomizeButtonsState(bool State);
  void loadScene(int i);

 protected:
  const std::vector<engine::Ref<engine::SceneObject>>& Models() const override { return vehicles; }
  engine::Ref<engine::SceneObject>& Active() override { return activeCar; }
  IntKey OwnershipKey(int i) const override { return CarIdKey(i); }
  const IntKey& SelectionKey() const override { return keys::kCarId; }
  const char* Who() const override { return "VehicleChooser"; }
  void FirstRun() override;
  void OnShown(int id, bool owned) override;
};

}  // namespace game
