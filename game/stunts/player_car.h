#pragma once
// Whether a collider belongs to the player's car: its own object, or the object of the body it
// belongs to, is tagged "Player" (a car's colliders sit on child objects of its tagged root).
namespace engine {
class Collider;
}

namespace game {

inline constexpr const char* kPlayerTag = "Player";

bool IsPlayerCar(const engine::Collider& collider);

}  // namespace game
