#pragma once
// The gameplay screen's registry: the panels and widgets that level components show and hide, built
// by content and reached through the scene's single instance. Any of them may be missing (a scene
// without a career has no claim screen); a missing one is skipped.
#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class SceneObject;
}

namespace game {

class UiManagerGame : public Singleton<UiManagerGame> {
 public:
  static constexpr const char* kMobileUIName = "MobileUI";

  engine::Ref<engine::SceneObject> FailScreen;
  engine::Ref<engine::SceneObject> SuccessScreen;  // registered for scene data; the flow never shows it
  engine::Ref<engine::SceneObject> ClaimScreen;
  engine::Ref<engine::SceneObject> PauseScreen;
  engine::Ref<engine::SceneObject> slowMotionSlider;      // countdown bar of a slow-motion zone (carries a Slider)
  engine::Ref<engine::SceneObject> SlowMotionSkipButton;  // ends slow motion (carries a Button)
  engine::Ref<engine::SceneObject> LevelStartCameraSkipButton;  // ends the level intro
  engine::Ref<engine::SceneObject> camRotationImage;            // shown while a slow-motion zone runs
  engine::Ref<engine::SceneObject> StartTextLogo;               // the level's title during the intro
  engine::Ref<engine::SceneObject> GoText;                      // "GO!" as the intro ends
  engine::Ref<engine::SceneObject> CareerCompleteText;          // on the claim screen once the last level is won
  engine::Ref<engine::SceneObject> MobileUI;                    // the on-screen controls
  // No level intro (free mode, and every scene without a career level): the controls show at once.
  // The career scene turns it off; its intro shows them.
  bool isFreeMode = true;

  // MobileUI, or else the on-screen controls the player object brought (made after the screen, so
  // looked up when asked). None on a desktop without them.
  engine::SceneObject* MobileUIObject();
  // Shows or hides the on-screen controls, now or as soon as they exist.
  void SetMobileUIVisible(bool visible);
  bool MobileUIWanted() const { return mobileUIWanted_; }

  // Shows `screen` and hides what covers play (the controls, the pause screen, the slow-motion
  // badge): the fail and claim screens open this way.
  void ShowEndScreen(engine::SceneObject* screen);

  void OnStart() override;
  void OnFrame() override;

 private:
  bool mobileUIWanted_ = true;
  bool mobileUIApplied_ = false;  // the wanted state has reached the controls
  int lookupsLeft_ = 5;           // frames that still look for controls made after the screen
};

// Shows or hides an optional widget.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);

}  // namespace game
