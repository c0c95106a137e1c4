#pragma once
// What a car needs to take damage, added to a car whose body, wheels and engine are built:
//   - the body's physics shape: convex hulls of "Body/Shell" and "Body/Cabin" (mesh colliders the
//     damage controller reassigns after every dent, so the shape follows the bodywork);
//   - panels that come loose and tear off (car_panels), glass panes and lamps (car_glass), trim that
//     impacts shove about: mirrors, number plates, the exhaust tip;
//   - the VehicleDamageController on the root.
// Their numbers (strengths, masses, health) come from the tuning's "damage" block through ApplyTuning.
#include "game/vehicle/car_tuning.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace content {

void BuildCarDamage(engine::SceneObject& root, const game::CarTuning& t);

}  // namespace content
