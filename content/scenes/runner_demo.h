#pragma once
// The runner demo scene (scene 9, "runner-demo"): what tests and tools need to know of its layout.
namespace engine {
class Scene;
}

namespace content {

struct RunnerDemoLayout {
  static constexpr int kBuildIndex = 9;
  static constexpr const char* kName = "runner-demo";
  static constexpr const char* kRunnerName = "PlayerRunner";
  static constexpr const char* kModelName = "Model";  // the runner's animated child
  static constexpr float kSideSpeed = 4.0f;           // m/s of the steering keys
};

void BuildRunnerDemo(engine::Scene& scene);

}  // namespace content
