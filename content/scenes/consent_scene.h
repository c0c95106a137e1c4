#pragma once
// The consent scene "GDPRYan" (build index 13) and the small loader scene "loader" (14).
namespace engine {
class Scene;
}

namespace content {

struct ConsentSceneLayout {
  static constexpr int kBuildIndex = 13;
  static constexpr const char* kName = "GDPRYan";
};
struct LoaderSceneLayout {
  static constexpr int kBuildIndex = 14;
  static constexpr const char* kName = "loader";
};

void BuildConsentScene(engine::Scene& scene);
void BuildLoaderScene(engine::Scene& scene);

}  // namespace content
