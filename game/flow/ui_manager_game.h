#pragma once
// The gameplay screen's registry: the panels and widgets that level components show and hide, built
// by content and reached through the scene's single instance. It holds what the level triggers use
// today; the level flow's screens (intro, pause, fail, success, claim) join it when that flow lands.
#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class SceneObject;
}

namespace game {

class UiManagerGame : public Singleton<UiManagerGame> {
 public:
  engine::Ref<engine::SceneObject> slowMotionSlider;      // countdown bar of a slow-motion zone (carries a Slider)
  engine::Ref<engine::SceneObject> SlowMotionSkipButton;  // ends slow motion (carries a Button)
  engine::Ref<engine::SceneObject> camRotationImage;      // shown while a slow-motion zone runs
  engine::Ref<engine::SceneObject> MobileUI;              // the on-screen controls; hidden in slow motion

  // MobileUI, or else the object of the on-screen controls the player object brought (made after
  // the screen, so looked up when asked). None on a desktop without them.
  engine::SceneObject* MobileUIObject();
};

}  // namespace game
