#pragma once
// Gearbox tuning of a car (one block of the car's tuning file).
#include <vector>

namespace engine {
class JsonArchive;
}

namespace game {

struct GearboxConfig {
  float ChangeUpGearTime = 0.3f;    // torque interruption after an upshift (s)
  float ChangeDownGearTime = 0.2f;  // torque interruption after a downshift (s)
  bool AutomaticGearBox = true;     // shift by itself; also swaps the pedals in reverse
  std::vector<float> GearsRatio;    // forward gear ratios, first gear first; at least one
  float MainRatio = 0.0f;           // final drive applied to every gear; must be above 0
  bool HasRGear = true;             // there is a reverse gear
  float ReversGearRatio = 0.0f;     // reverse ratio, as a positive number
};

void Describe(engine::JsonArchive& a, GearboxConfig& c);

}  // namespace game
