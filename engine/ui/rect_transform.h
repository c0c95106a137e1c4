#pragma once
// Layout of a UI node inside its parent's rect. UI objects keep their ordinary Transform for the
// hierarchy (and, on a world-space canvas root, for placement in the world), but UI layout, drawing
// and hit testing read only the RectTransform: its position, scale and rotation are its own, not the
// Transform's. An object under a canvas without a RectTransform takes its parent's rect as it is.
//
// Units are canvas units (pixels of the canvas's reference resolution when it scales with the
// screen). The screen is in pixels with the origin at the bottom-left corner and y up.
#include <array>

#include "engine/core/rect.h"
#include "engine/core/vector2.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_frame.h"

namespace engine {

class Canvas;

enum class AnchorPreset {
  kTopLeft,
  kTopCenter,
  kTopRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kBottomLeft,
  kBottomCenter,
  kBottomRight,
  // Full width, at the top, middle or bottom.
  kStretchTop,
  kStretchMiddle,
  kStretchBottom,
  // Full height, at the left, centre or right.
  kStretchLeft,
  kStretchCenter,
  kStretchRight,
  kStretchAll,
};

class RectTransform final : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // lower-left anchor, fraction of the parent rect
  Vector2 anchorMax{0.5f, 0.5f};  // upper-right anchor, fraction of the parent rect
  Vector2 pivot{0.5f, 0.5f};      // fraction of the own rect that position, rotation and scale refer to
  Vector2 anchoredPosition;       // pivot relative to the anchors' reference point (canvas units)
  Vector2 sizeDelta{100, 100};    // own size minus the anchors' span (canvas units)
  Vector2 localScale{1, 1};       // about the pivot; children scale along
  float localRotation = 0;        // degrees about the screen's forward axis, counter-clockwise, about the pivot

  void SetAnchoredX(float x) { anchoredPosition.x = x; }
  void SetAnchoredY(float y) { anchoredPosition.y = y; }
  void SetAnchors(const Vector2& min, const Vector2& max) { anchorMin = min, anchorMax = max; }
  // Anchors (and the pivot with them) of a preset; position and size stay.
  void ApplyPreset(AnchorPreset preset, bool setPivot = true);
  // Fills the parent exactly.
  void Stretch();
  // Sets sizeDelta so the laid-out size becomes `size` with the current anchors and parent.
  void SetWidth(float width);
  void SetHeight(float height);
  void SetSize(const Vector2& size);

  // ---- Computed from the hierarchy up to the root canvas (a walk up the parents per call) ----
  // Own rect with the origin at the pivot (canvas units).
  Rect rect() const { return frame().rect; }
  // Own rect in the parent's space, before own rotation and scale.
  Rect layoutRect() const;
  UiFrame frame() const;
  // Bottom-left, top-left, top-right, bottom-right on the screen (px).
  std::array<Vector2, 4> screenCorners() const { return frame().Corners(); }
  // Axis-aligned bounds of the screen corners (px); the exact rect when nothing is rotated.
  Rect screenRect() const;
  Vector2 screenPivot() const;
  Vector2 screenCenter() const;
  bool ContainsScreenPoint(const Vector2& screen) const { return frame().Contains(screen); }
  // Screen point into own space (origin at the pivot); false when collapsed.
  bool ScreenToLocal(const Vector2& screen, Vector2& local) const { return frame().ScreenToLocal(screen, local); }
  // The root canvas above (or on) this object; none outside a canvas.
  Canvas* canvas() const;

  // Own frame inside a parent frame; also the step of the top-down layout walk.
  UiFrame ChildFrame(const UiFrame& parent) const;
  // Pivot position and size inside a parent rect.
  void Layout(const Rect& parentRect, Vector2& pivotPosition, Vector2& size) const;
};

// The frame of any object: its RectTransform's frame, else its parent's (a screen-sized root frame
// outside canvases).
UiFrame UiFrameOf(const SceneObject& object);

}  // namespace engine
