#pragma once
// The pointer event pass of the UiSystem (see pointer_handlers.h for what is delivered where): one
// state per pointer id with its hover chain, its press and its drag. Plain code over a raycast
// function, so it runs and tests headless.
#include <functional>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/pointer_input.h"

namespace engine {

class SceneObject;

class PointerDispatcher {
 public:
  float dragThreshold = 10;  // px a press moves before a drag begins

  using Raycast = std::function<SceneObject*(const Vector2& screen)>;
  void Process(const PointerInput& input, const Raycast& raycast);
  // A pointer of the last pass was over a raycast target.
  bool IsOver(int pointerId) const;
  // Pointers held down in the last pass.
  int pressedCount() const;
  // Forgets every pointer without sending anything (scene unload).
  void Clear() { states_.clear(); }

 private:
  struct State {
    int id = 0;
    bool seen = false;
    bool down = false;
    bool eligibleForClick = false;
    Vector2 lastPosition;
    Vector2 dragLast;
    std::vector<Ref<SceneObject>> hover;  // the hit object and its ancestors, deepest first
    PointerEventData data;
  };

  void UpdateHover(State& s, SceneObject* hit);
  void Press(State& s, SceneObject* hit);
  void Drag(State& s);
  void Release(State& s, SceneObject* hit, bool click);

  std::vector<State> states_;
};

}  // namespace engine
