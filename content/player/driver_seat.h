#pragma once
// The driver in a car: a seat in the cabin's left front holding the five characters a player can
// choose (simple jointed bodies of boxes and a sphere: pelvis, torso, head, arms, legs, each a
// rag-doll part), the one chosen in the garage shown; and the ejector that throws the driver out
// as a rag-doll in a hard crash. Seat children follow the seat's own order (see
// game/stunts/car_character_controller.h).
namespace engine {
class Scene;
}
namespace game {
class CarController;
}

namespace content {

// Adds the seat and the ejector to `car`, and the scene's rag-doll registry when it has none.
void AddDriverSeat(game::CarController& car);

}  // namespace content
