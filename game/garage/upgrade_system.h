#pragma once
// The garage's four performance bars (top speed, power, brake, drift) of the car on display: when
// the shown car changes they slide to its values over half a second. Display only: no car setting
// changes. A car with no values (an index past the lists) shows zeros, with one warning per car.
#include <set>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Slider;
}

namespace game {

class VehicleChooser;

class UpgradeSystem : public engine::Component {
 public:
  static constexpr float kSlideTime = 0.5f;  // s

  struct Values {
    std::vector<float> TopSpeed, Power, Brake, Drift;  // by car index, in the bars' own range
  };

  engine::Ref<engine::Slider> TopSpeed, Power, Brake, Drift;
  Values values;
  engine::Ref<VehicleChooser> vehicleChooser;

  // Slides the bars to the shown car's values.
  void LoadUpgrade();

 private:
  std::set<int> warned_;
};

}  // namespace game
