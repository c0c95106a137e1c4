/*
 * Sets the runtime's global time scale to one of two values; the latest call wins.
 */
#include "game/stunts/slow_motion_script.h"

#include "engine/run/runtime.h"

namespace game {

void SlowMotionScript::SlowMotion() {
  runtime().time().setTimeScale(kSlowTimeScale);
}

void SlowMotionScript::NormalTime() {
  runtime().time().setTimeScale(1);
}

}  // namespace game
