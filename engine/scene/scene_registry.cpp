/*
 * Keeps scene definitions sorted by build index and finds them by linear scan.
 */
#include "engine/scene/scene_registry.h"

#include <algorithm>

#include "engine/core/number_text.h"

namespace engine {

void SceneRegistry::Add(int buildIndex, std::string name, std::function<void(Scene&)> build) {
  // Can drop two entries: with (1, a) and (2, b) stored, adding (2, a) removes both.
  std::erase_if(scenes_, [&](const SceneDef& d) { return d.buildIndex == buildIndex || d.name == name; });
  scenes_.push_back({buildIndex, std::move(name), std::move(build)});
  std::sort(scenes_.begin(), scenes_.end(), [](auto& a, auto& b) { return a.buildIndex < b.buildIndex; });
}

const SceneDef* SceneRegistry::Find(int buildIndex) const {
  for (auto& d : scenes_)
    if (d.buildIndex == buildIndex) return &d;
  return nullptr;
}

const SceneDef* SceneRegistry::Find(std::string_view name) const {
  for (auto& d : scenes_)
    if (d.name == name) return &d;
  return nullptr;
}

const SceneDef* SceneRegistry::FindByIndexOrName(std::string_view key) const {
  // A key that parses as a number never falls back to names, so a scene named "7" is not found by
  // that name here.
  if (auto index = ParseInt(key)) return Find(*index);
  return Find(key);
}

}  // namespace engine
