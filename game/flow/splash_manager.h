#pragma once
// The boot scene's components. SplashManager sets the frame rate. SplashManagerScript asks the
// advertising-consent question on the first launch (its panel waits for Continue or Quit) and moves
// on by itself once an answer is stored; either way the advertising object comes on only after an
// answer exists, and the next scene loads after two steps of 1 s:
//
//   answer (or start, when already answered) -> 1 s -> LoadNextScene -> 1 s -> LatePass loads NextSceneValue
//
// SplashToggleController is the consent panel's agree toggle: on shows Continue, off only Quit.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class SplashManager : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 60;  // frames per second
  void OnCreate() override;
};

class SplashManagerScript : public engine::Component {
 public:
  int NextSceneValue = 1;                         // build index loaded after the consent answer
  engine::Ref<engine::SceneObject> AndroidPanel;  // the consent panel
  engine::Ref<engine::SceneObject> iosAttPanel;   // a tracking-permission panel; hidden, never shown here
  engine::Ref<engine::SceneObject> AdsManager;    // the advertising component's object; on once answered

  // The consent panel's Continue: stores "True" or "False", switches the adverts on, moves on.
  // Further presses while the scene is leaving do nothing.
  void EntryButton(bool use);
  // Ends the application without storing an answer: the question returns on the next launch.
  void ExitButton();
  void LoadNextScene();  // LatePass in 1 s
  bool answered() const { return answered_; }

  void OnCreate() override;

 private:
  void LatePass();
  void SwitchAdvertsOn();
  bool answered_ = false;
};

class SplashToggleController : public engine::Component {
 public:
  engine::Ref<engine::Text> AgreeText;
  engine::Ref<engine::SceneObject> ContinueButton;
  engine::Ref<engine::SceneObject> QuitButton;

  // The agree toggle's change handler.
  void OnToggle(bool on);
  void QuitGame();
};

}  // namespace game
