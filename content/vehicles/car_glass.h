#pragma once
// The car's glass and lamps. Panes (GlassDO) crack when their health runs out, with a burst of
// shards and a shards sound; side windows sit in their doors, so a door coming loose breaks its
// window. Lamps (LightObject) by role: headlights (with a spot light ahead, soft-switched), brake,
// reverse and turn lamps front and rear, each with a lit and a dim material.
#include "content/vehicles/car_body_shape.h"
#include "content/vehicles/car_panels.h"
#include "game/vehicle/car_tuning.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace content {

// Windshield, rear window and side windows ("WindowFrontLeft", ...; a side with one door gets a
// fixed "WindowRear..." behind it).
void BuildGlass(engine::SceneObject& body, const BodyShape& shape, const game::CarTuning& t, const CarPanels& panels);

// "HeadLampLeft/Right", "BrakeLamp...", "ReverseLamp...", "TurnFrontLeft/Right", "TurnRearLeft/Right".
void BuildLamps(engine::SceneObject& body, const game::CarTuning& t);

}  // namespace content
