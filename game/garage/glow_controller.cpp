/*
 * Switches a row of objects so that only the one at the given index is active; a negative index
 * hides them all.
 */
#include "game/garage/glow_controller.h"

#include "engine/scene/scene_object.h"

namespace game {

void GlowController::GlowSelector(int GlowValue) {
  for (size_t i = 0; i < Glows.size(); ++i)
    if (engine::SceneObject* glow = Glows[i].get()) glow->SetActive(static_cast<int>(i) == GlowValue);
}

}  // namespace game
