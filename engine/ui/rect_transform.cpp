/*
 * Works out where UI nodes lie by climbing the parents to a root canvas, or to a default screen
 * frame, and applying each RectTransform's layout on the way back down. Nothing is cached, so a
 * query reflects the current anchors, sizes and parents at the cost of a walk per call. Layout
 * does the arithmetic, and ChildFrame adds rotation and scale on top of it.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

struct PresetAnchors {
  Vector2 min, max, pivot;
};

// Point presets have equal anchors, so sizeDelta is then the whole size; stretch presets pull them
// apart along the filled axis. The pivot sits on the same edge as the anchors, so a zero
// anchoredPosition puts the node flush against it.
PresetAnchors AnchorsOf(AnchorPreset p) {
  switch (p) {
    case AnchorPreset::kTopLeft:
      return {{0, 1}, {0, 1}, {0, 1}};
    case AnchorPreset::kTopCenter:
      return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
    case AnchorPreset::kTopRight:
      return {{1, 1}, {1, 1}, {1, 1}};
    case AnchorPreset::kMiddleLeft:
      return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
    case AnchorPreset::kMiddleCenter:
      return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    case AnchorPreset::kMiddleRight:
      return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    case AnchorPreset::kBottomLeft:
      return {{0, 0}, {0, 0}, {0, 0}};
    case AnchorPreset::kBottomCenter:
      return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
    case AnchorPreset::kBottomRight:
      return {{1, 0}, {1, 0}, {1, 0}};
    case AnchorPreset::kStretchTop:
      return {{0, 1}, {1, 1}, {0.5f, 1}};
    case AnchorPreset::kStretchMiddle:
      return {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}};
    case AnchorPreset::kStretchBottom:
      return {{0, 0}, {1, 0}, {0.5f, 0}};
    case AnchorPreset::kStretchLeft:
      return {{0, 0}, {0, 1}, {0, 0.5f}};
    case AnchorPreset::kStretchCenter:
      return {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}};
    case AnchorPreset::kStretchRight:
      return {{1, 0}, {1, 1}, {1, 0.5f}};
    case AnchorPreset::kStretchAll:
      return {{0, 0}, {1, 1}, {0.5f, 0.5f}};
  }
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
}

const SceneObject* ParentObject(const SceneObject& o) {
  const Transform* p = o.transform().parent();
  return p ? &p->object() : nullptr;
}

// Frame a node's parent hands down. Nodes without a RectTransform pass their parent's frame on.
UiFrame ParentFrameOf(const SceneObject& object);

UiFrame OwnFrame(const SceneObject& object) {
  // A root canvas ends the climb, and its own frame wins over a RectTransform on the same object.
  // Other canvases are treated like ordinary nodes.
  if (const Canvas* c = object.GetComponent<Canvas>(); c && c->isRootCanvas()) return c->rootFrame();
  const UiFrame parent = ParentFrameOf(object);
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) return rt->ChildFrame(parent);
  return parent;
}

UiFrame ParentFrameOf(const SceneObject& object) {
  if (const SceneObject* p = ParentObject(object)) return OwnFrame(*p);
  // Outside any canvas: a screen-sized frame at scale 1.
  UiFrame root;
  root.rect = Rect(0, 0, kDefaultUiScreenSize.x, kDefaultUiScreenSize.y);
  return root;
}

}  // namespace

// Since sizeDelta is kept, the size can change: a node 100 wide on point anchors becomes 900 wide
// under kStretchAll in a parent of 800.
void RectTransform::ApplyPreset(AnchorPreset preset, bool setPivot) {
  const PresetAnchors a = AnchorsOf(preset);
  anchorMin = a.min;
  anchorMax = a.max;
  if (setPivot) pivot = a.pivot;
}

// The pivot needs no reset, because with zero offset and sizeDelta the rect matches the parent's
// for any pivot. Rotation and scale are left alone.
void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

void RectTransform::SetWidth(float width) {
  const Rect parent = ParentFrameOf(object()).rect;
  // The anchors' span already supplies part of the width: in a parent 800 wide with anchors at
  // 0.25 and 0.75, a width of 500 stores 100. With anchors apart, a later change of the parent's
  // width changes this one too.
  sizeDelta.x = width - parent.width * (anchorMax.x - anchorMin.x);
}

void RectTransform::SetHeight(float height) {
  const Rect parent = ParentFrameOf(object()).rect;
  sizeDelta.y = height - parent.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetSize(const Vector2& size) {
  SetWidth(size.x);
  SetHeight(size.y);
}

void RectTransform::Layout(const Rect& parentRect, Vector2& pivotPosition, Vector2& size) const {
  const Vector2 lo = parentRect.position() + Vector2::Scale(parentRect.size(), anchorMin);
  const Vector2 hi = parentRect.position() + Vector2::Scale(parentRect.size(), anchorMax);
  // Example on one axis: a parent from 0 to 400, anchors 0 and 1, sizeDelta -20 and pivot 0.5 give
  // size 380 and pivot position 200, so the node runs from 10 to 390.
  size = hi - lo + sizeDelta;
  pivotPosition = lo + Vector2::Scale(hi - lo, pivot) + anchoredPosition;
}

UiFrame RectTransform::ChildFrame(const UiFrame& parent) const {
  Vector2 pivotPosition, size;
  Layout(parent.rect, pivotPosition, size);
  UiFrame f;
  // The pivot is the origin of the node's own space: a size of 100 by 40 with a centred pivot
  // starts at (-50, -20). Scale goes only into the matrix, so the rect stays unscaled.
  f.rect = Rect(-Vector2::Scale(size, pivot), size);
  // The rightmost factor applies first: scale and rotate about the pivot, move it into the
  // parent's space, then follow the parent to the screen. Another order would swing or scale the
  // offset as well.
  f.toScreen = parent.toScreen * UiAffine::Translate(pivotPosition) * UiAffine::Rotate(localRotation) *
               UiAffine::Scale(localScale);
  return f;
}

Rect RectTransform::layoutRect() const {
  Vector2 pivotPosition, size;
  Layout(ParentFrameOf(object()).rect, pivotPosition, size);
  return Rect(pivotPosition - Vector2::Scale(size, pivot), size);
}

UiFrame RectTransform::frame() const {
  return OwnFrame(object());
}

Rect RectTransform::screenRect() const {
  const auto c = screenCorners();
  Vector2 lo = c[0], hi = c[0];
  // Rotation or a negative scale can make any corner the lowest or highest, so all four are
  // compared.
  for (const Vector2& p : c) lo = Vector2::Min(lo, p), hi = Vector2::Max(hi, p);
  return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

Vector2 RectTransform::screenPivot() const {
  return frame().toScreen.Apply({0, 0});
}

Vector2 RectTransform::screenCenter() const {
  const UiFrame f = frame();
  // This differs from screenPivot unless the pivot is in the middle of the rect.
  return f.toScreen.Apply(f.rect.center());
}

Canvas* RectTransform::canvas() const {
  return Canvas::RootOf(object());
}

UiFrame UiFrameOf(const SceneObject& object) {
  return OwnFrame(object);
}

}  // namespace engine
