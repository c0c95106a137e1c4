#pragma once
// Base of the route-following drivers (race, drift). A car that carries one stays in its hands when a
// player binds to it, even before the driver has first taken the car's control.
#include "game/ai/base_ai_control.h"

namespace game {

class PositioningAIControl : public BaseAIControl {};

}  // namespace game
