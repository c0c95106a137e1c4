#pragma once
// Small static helpers every vehicle, damage and menu component calls. The class names keep the
// spelling the rest of the game's code uses (MathExtentions, VectorExtentions, ...).
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/run/event.h"
#include "engine/scene/scene_object.h"

namespace engine {
class RectTransform;
}

namespace game {

// The design's name for raising an event. Our own code calls the event's SafeInvoke directly
// (docs/conventions.md); this stays for the design's callers.
struct ActionExtentions {
  // Raises the event; nothing happens when it has no subscribers.
  template <typename... EventArgs, typename... Args>
  static void SafeInvoke(engine::Event<EventArgs...>& action, Args&&... args) {
    action.SafeInvoke(std::forward<Args>(args)...);
  }
};

struct MathExtentions {
  static float Abs(float x) { return engine::math::Abs(x); }
  static int Abs(int x) { return engine::math::Abs(x); }
  static float Clamp(float x) { return engine::math::Clamp01(x); }
  static float Clamp(float x, float min, float max) { return engine::math::Clamp(x, min, max); }
  static float AbsClamp(float x) { return engine::math::Min(engine::math::Abs(x), 1.0f); }
  static float AbsClamp(float x, float min, float max) { return engine::math::Clamp(engine::math::Abs(x), min, max); }
  // Wraps value into the inclusive range [min, max]: 3 in [0, 2] gives 0, -1 gives 2. An empty range
  // (max < min) gives min.
  static int Repeat(int value, int min, int max) { return engine::math::RepeatInt(value, min, max); }
  // Nearest integer; an exact half goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static int ToInt(float x) { return engine::math::RoundToInt(x); }
};

struct VectorExtentions {
  static engine::Vector3 ZeroHeight(const engine::Vector3& v) { return {v.x, 0.0f, v.z}; }
};

struct MaskExtentions {
  static bool LayerInMask(engine::LayerMask mask, int layer) { return mask.Contains(layer); }
};

struct OtherExtentions {
  // Activates or deactivates the component's scene object.
  static void SetActive(engine::Component& component, bool value) { component.object().SetActive(value); }
  // The object and, depth first, every descendant.
  static void SetLayerRecursively(engine::SceneObject& object, int layer);
};

struct ArrayExtentions {
  // A new array one longer with the item appended; the input is left alone.
  template <typename T>
  static std::vector<T> Add(const std::vector<T>& array, T item) {
    std::vector<T> out;
    out.reserve(array.size() + 1);
    out.insert(out.end(), array.begin(), array.end());
    out.push_back(std::move(item));
    return out;
  }
};

struct TransformExtensions {
  // Sets the y of a user-interface element's anchored position; x is left alone.
  static void SetAnchoredY(engine::RectTransform& rect, float y);
  // True when `parent` is a strict ancestor of `transform`.
  static bool CheckParent(const engine::Transform& transform, const engine::Transform& parent) {
    return transform.IsDescendantOf(parent);
  }
  // The T on the highest ancestor that has one (the transform itself is not searched); null when
  // no ancestor has one.
  template <typename T>
  static T* GetTopmostParentComponent(const engine::Transform& transform) {
    T* found = nullptr;
    for (engine::Transform* t = transform.parent(); t; t = t->parent())
      if (T* c = t->object().GetComponent<T>()) found = c;
    return found;
  }
};

}  // namespace game
