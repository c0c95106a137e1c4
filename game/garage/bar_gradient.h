#pragma once
// The fuel bar of a gameplay scene: a slider that drains one unit per second of game time while fuel
// is in use, tinted along a gradient by how full it is. At zero the out-of-fuel panel shows; the
// player refills (after an interstitial) or goes back to the first scene. The tank's size comes from
// remote configuration ("FuelValue"); offline, or when the fetched configuration has no usable
// value, it is the shipped tank of 180 (a tank of 0 would leave the level unplayable).
#include <memory>
#include <optional>
#include <string>

#include "engine/core/gradient.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/services/remote_config_service.h"

namespace engine {
class Image;
class SceneObject;
class Slider;
}  // namespace engine

namespace game {

class BarGradient : public engine::Component {
 public:
  static constexpr const char* kFuelKey = "FuelValue";
  static constexpr float kRefill = 100;  // fuel units a refill adds (clamped to the tank)

  engine::Gradient gradient;  // fill colour by fill fraction (0 empty, 1 full)
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Slider> slider;                 // value: fuel left; maximum: the tank
  engine::Ref<engine::SceneObject> benzinbittiPanel;  // out of fuel
  bool useFuel = false;
  float fuelValue = 60;          // tank size last applied (units = s of driving)
  float shippedFuelValue = 180;  // the tank offline or without a usable remote value
  // The remote-configuration environment (a 36-character id).
  std::string environmentId = "5c4d0f7e-2f6a-4d55-9a7e-3b8f2c1d0e9a";

  void Repair();
  void BackToMain();
  void SetFuelValue(const engine::RemoteConfigResult& response);
  void NoConnectionFunc();

  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Sequence Begin();
  void ApplyTank(float size);

  std::optional<engine::RemoteConfigResult> answer_;  // of the step the start-up waits for
};

}  // namespace game
