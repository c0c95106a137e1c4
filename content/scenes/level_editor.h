#pragma once
// The level editor scene (scene 7, "level-editor").
namespace engine {
class Scene;
}

namespace content {

struct LevelEditorLayout {
  static constexpr int kBuildIndex = 7;
  static constexpr const char* kName = "level-editor";
  static constexpr float kGridStep = 1.0f;  // m
};

void BuildLevelEditor(engine::Scene& scene);

}  // namespace content
