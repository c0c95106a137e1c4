#pragma once
// Flow of the runner demo: loads the stored demo level, waits for the start button, and offers the
// next level after a win or a restart after a loss. Space or Enter presses whichever button shows.
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class Material;
class Text;
}  // namespace engine

namespace game {

class GameRunnerManager : public engine::Component {
 public:
  static constexpr const char* kWorldName = "World";  // its "Building..." children take the theme
  static constexpr const char* kBuildingPrefix = "Building";

  int currLevel = 1;  // the demo level shown
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> tutorialText;
  engine::Ref<engine::Button> startBtn;
  engine::Ref<engine::Button> nextLevelBtn;
  std::shared_ptr<engine::Material> buildingMatTheme1;
  std::shared_ptr<engine::Material> buildingMatTheme2;

  void OnStart() override;
  void OnFrame() override;

  void OnLevelStart();
  void OnNextLevel();
  void OnLevelWin();
  void OnLevelLose();

 private:
  void OnLoaded();
  int LevelCount();
};

}  // namespace game
