#pragma once
// The main menu's settings panel: one button per graphics quality level, the sound and music volume
// sliders, and the advertising consent. Every choice is stored at once and applied again each time
// the menu starts. The volumes go to the mixer's sound and music groups, so every sound of the game
// follows them, in the menu and in play.
//
// The quality level chosen here is stored twice: "QualityLevel" for this panel and "Quality", the
// level a run starts at, so the next launch opens at it instead of switching when the menu comes up.
// A new install starts at level 1, except where the player already chose a level (--quality).
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class Runtime;
class SceneObject;
class Slider;
class Toggle;
}  // namespace engine

namespace game {

class MenuSettings : public engine::Component {
 public:
  engine::Ref<engine::Slider> Sound;                        // 0..1
  engine::Ref<engine::Slider> Music;                        // 0..1
  std::vector<engine::Ref<engine::Button>> QualityButtons;  // one per engine quality level, by level
  engine::Ref<engine::SceneObject> showGDPRPanel;           // the consent section; shown at start
  engine::Ref<engine::Toggle> ConsentToggle;                // shows the stored answer (may be none)
  float SelectedScale = 1.2f;                               // the chosen quality button's scale (others 1)
  float ScaleTime = 0.5f;                                   // s of real time, so a paused game still animates

  void QualitySetting(int index);
  void setSoundSetting();
  void setMusicSetting();
  // Stores the consent answer; the advert service learns it when it next starts.
  void SetHasUser(const std::string& use);
  void GoLink(const std::string& link);
  void setTimeScale(int i);

  void OnStart() override;
};

// The stored sound and music volumes on the mixer (a run that starts in a gameplay scene hears them
// too); absent ones are left at the mixer's own level.
void ApplyStoredVolumes(engine::Runtime& runtime);

// The debug button of the settings: opens the advertising service's mediation debugger.
class ShowDebug : public engine::Component {
 public:
  engine::Ref<engine::Button> ShowButton;
  void Show();
  void OnStart() override;
};

}  // namespace game
