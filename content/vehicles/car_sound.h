#pragma once
// A car's voice: the layered engine of its cylinder count, turbo and boost when it has them,
// backfires, starter and stop, tyres per surface, impacts, scraping, suspension thumps, breaking
// glass and wind, all from the shared synthesised sound bank.
//
// While the game's bank is still loading (content/sounds/sound_bank_loader.h) the car is silent and
// its "Sound" object waits: the voice joins on the first frame the bank is there. With no bank at
// all (no audio device) the car stays silent.
#include "game/vehicle/car_tuning.h"

namespace engine {
class SceneObject;
}

namespace content {

void BuildCarSound(engine::SceneObject& root, const game::CarTuning& t);

}  // namespace content
