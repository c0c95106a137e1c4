#pragma once

namespace game {

// Role of a lamp; the car's lighting controller groups lamps by it.
enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

}  // namespace game
