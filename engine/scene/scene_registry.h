#pragma once
// The scenes of the build, by index and by name. A scene is a builder that fills an empty Scene;
// content registers them at start-up (index 0 is the boot scene).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

struct SceneDef {
  int buildIndex = -1;
  std::string name;
  std::function<void(Scene&)> build;
};

class SceneRegistry {
 public:
  // Replaces a scene with the same index or name.
  void Add(int buildIndex, std::string name, std::function<void(Scene&)> build);
  const SceneDef* Find(int buildIndex) const;
  const SceneDef* Find(std::string_view name) const;
  // A number finds by index, anything else by name ("2" and "proving-ground" both work).
  const SceneDef* FindByIndexOrName(std::string_view key) const;
  const std::vector<SceneDef>& all() const { return scenes_; }

 private:
  std::vector<SceneDef> scenes_;
};

}  // namespace engine
