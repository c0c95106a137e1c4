#pragma once
// A car's visual effects and lights controller: wheel dust and skid marks, impact debris, exhaust
// puffs from the tail pipes, backfire (and, with boost, boost) flames, engine smoke over the engine,
// and the CarLighting that drives the lamps the damage build put on the body.
#include "game/vehicle/car_tuning.h"

namespace engine {
class SceneObject;
}

namespace content {

void BuildCarEffects(engine::SceneObject& root, const game::CarTuning& t);

}  // namespace content
