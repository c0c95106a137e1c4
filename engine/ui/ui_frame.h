#pragma once
// A laid-out UI node: its rect in its own space (origin at its pivot, unrotated) and the map from
// that space to the screen (px, origin bottom-left, y up; canvas units for world-space canvases).
#include <array>

#include "engine/core/rect.h"
#include "engine/ui/ui_affine.h"

namespace engine {

struct UiFrame {
  Rect rect;
  UiAffine toScreen;

  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vector2, 4> Corners() const {
    return {toScreen.Apply({rect.xMin(), rect.yMin()}), toScreen.Apply({rect.xMin(), rect.yMax()}),
            toScreen.Apply({rect.xMax(), rect.yMax()}), toScreen.Apply({rect.xMax(), rect.yMin()})};
  }
  // Screen point into own space; false when the frame is collapsed (zero scale).
  bool ScreenToLocal(const Vector2& screen, Vector2& local) const {
    UiAffine inv;
    if (!toScreen.TryInverse(inv)) return false;
    local = inv.Apply(screen);
    return true;
  }
  // Edges inclusive, so a point on the border of a button hits it.
  bool Contains(const Vector2& screen) const {
    Vector2 p;
    if (!ScreenToLocal(screen, p)) return false;
    return p.x >= rect.xMin() && p.x <= rect.xMax() && p.y >= rect.yMin() && p.y <= rect.yMax();
  }
};

}  // namespace engine
