#pragma once
// Scene 12, "career": the gameplay scene of the career. It builds the level of the saved
// "CurrentLevel" (a level file, content/levels/career_levels.h) on a meadow under that level's sky,
// puts the garage's car on the level's start point and runs the level flow: the intro, the
// failure by standing still, the finish and the claim and fail screens.
//
// Free mode is the same machinery with level spawning and failure off; AddCareerFlow gives it to
// any driving scene.
namespace engine {
class Scene;
}

namespace content {

struct CareerLayout {
  static constexpr int kBuildIndex = 12;
  static constexpr const char* kName = "career";
};

void BuildCareer(engine::Scene& scene);

// The level flow in a scene that AddPlay has furnished. In free mode (`isFree`) no level is spawned,
// nothing fails and the free-mode attribution milestone is reported; otherwise the career's levels
// are listed and the one of "CurrentLevel" spawned, with the intro and end screens.
void AddCareerFlow(engine::Scene& scene, bool isFree);

}  // namespace content
