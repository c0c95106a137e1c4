#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.
#include <string>
#include <vector>

#include "engine/run/runtime.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class Probe : public Component {
 public:
  Journal* journal = nullptr;
  std::string label;

  void OnCreate() override { Note("create"); }
  void OnStart() override { Note("start"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnFrame() override { Note("frame"); }
  void OnStep() override { Note("step"); }
  void OnLateFrame() override { Note("late"); }

  void Note(const char* what) {
    if (journal) journal->push_back(label + ":" + what);
  }
};

// Adds a probe before the object becomes live, so even its creation hook is journaled.
inline Probe& AddProbe(SceneObject& o, Journal& j, std::string label) {
  Scene::CreationBatch batch(o.scene());
  Probe& p = o.AddComponent<Probe>();
  p.journal = &j;
  p.label = std::move(label);
  return p;
}

// Only the entries of one hook kind, in order.
inline Journal Only(const Journal& j, const std::string& what) {
  Journal out;
  for (auto& e : j)
    if (e.size() > what.size() && e.compare(e.size() - what.size(), what.size(), what) == 0 &&
        e[e.size() - what.size() - 1] == ':')
      out.push_back(e);
  return out;
}

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace engine::testing
