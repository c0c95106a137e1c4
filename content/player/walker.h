#pragma once
// The on-foot player of a scene that starts on foot: a capsule with its eyes, walking controls and
// the character controller, placed at a pose. On its first frame it takes the camera and the player
// object off the car the scene's game controller bound, so the player starts walking.
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/resources.h"

namespace engine {
class Scene;
}

namespace game {
class CarController;
class SimpleCharacterController;
}  // namespace game

namespace content {

constexpr float kWalkerHeight = 1.6f;  // m, capsule with caps
constexpr float kWalkerRadius = 0.3f;  // m
constexpr float kWalkerEyes = 0.4f;    // m above the capsule's centre: level with a car's side windows

// `feet` is the point on the ground under the capsule.
game::SimpleCharacterController& AddWalker(engine::Scene& s, const engine::Vector3& feet,
                                           const engine::Quaternion& facing);

// Resource "OnFootStart" (crumple --on-foot): gameplay scenes that offer it start the player on foot
// by the car instead of in it.
class OnFootStart : public engine::DataAsset {
 public:
  static constexpr const char* kName = "OnFootStart";
  float Distance = 3.0f;  // m from the driver's door to where the player stands, facing it
};

// With the run's OnFootStart, a walker `Distance` out from `car`'s driver's side (the side of its
// cabin steering wheel; the left without one), level with the wheel, facing the car. Otherwise none.
game::SimpleCharacterController* AddWalkerIfOnFoot(engine::Scene& s, const game::CarController& car);

}  // namespace content
