#pragma once
// The level editor scene (scene 10, "level-editor").
#include "engine/scene/resources.h"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine

namespace content {

struct LevelEditorLayout {
  static constexpr int kBuildIndex = 10;
  static constexpr const char* kName = "level-editor";
  static constexpr float kGridStep = 1.0f;  // m
};

// What a run asks of the editor (`crumple --edit-level N`), kept in the runtime's resources.
struct LevelEditorSetup : engine::DataAsset {
  static constexpr const char* kName = "LevelEditorSetup";
  int level = 0;  // the level to open; 0: a new one after the last
};
void SetEditLevel(engine::Runtime& runtime, int level);

void BuildLevelEditor(engine::Scene& scene);

}  // namespace content
