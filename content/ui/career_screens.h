#pragma once
// The screens of a career level over the gameplay UI: the intro's title and skip button, "GO!", the
// fail screen (restart, main menu) and the claim screen (claim the doubled reward with an advert,
// next level, replay, main menu). They register on the scene's UiManagerGame; their buttons call
// the scene's LevelControllerScript. Return presses the main one of each (skip, restart, next level).
#include <string>

namespace engine {
class Scene;
}
namespace game {
class LevelControllerScript;
class UiManagerGame;
}  // namespace game

namespace content {

struct CareerScreenText {
  std::string title;  // the intro's caption ("Level 1: First drive")
  std::string hint;   // a line under it for the first seconds of play; empty: none
};

void AddCareerScreens(engine::Scene& scene, game::UiManagerGame& ui, game::LevelControllerScript& controller,
                      const CareerScreenText& text);

}  // namespace content
