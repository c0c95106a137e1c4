/*
 * Connects the button on the same object to the current slow-motion zone.
 */
#include "game/stunts/skip_slow_motion.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "game/stunts/slow_motion_trigger.h"

namespace game {

void SkipSlowMotion::OnStart() {
  engine::Button* button = GetComponent<engine::Button>();
  if (!button) {
    engine::Log::Error("[{0}] SkipSlowMotion without Button", object().name());
    return;
  }
  // The zone is looked up at each press, since the registered one changes as cars enter zones;
  // with none registered the press does nothing.
  button->onClick.Subscribe(this, [this] {
    if (SlowMotionTrigger* zone = SlowMotionTrigger::Instance(runtime())) zone->TimeScaleNormal();
  });
}

}  // namespace game
