/*
 * Works out how large a canvas is, how its units map to screen pixels and in what order root
 * canvases are drawn. rootFrame joins size and scale into the frame from which a UI tree is laid
 * out. OnEnable and OnDisable keep the runtime's list of canvases up to date, and LiveRootCanvases
 * filters and sorts that list on every call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Position in the runtime's hierarchy order: scene (persistent first), root index, sibling indices.
std::vector<int> HierarchyKey(Runtime& runtime, const SceneObject& object) {
  // The path is gathered from the object upward and reversed at the end, so keys compare from the
  // scene down. An object that is child 2 of root 1 in a non-persistent scene gets {1, 1, 2}.
  std::vector<int> path;
  const SceneObject* top = &object;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    top = &t->object();
    if (t->parent()) path.push_back(t->GetSiblingIndex());
  }
  const std::vector<SceneObject*> roots = top->scene().roots();
  const auto it = std::find(roots.begin(), roots.end(), top);
  path.push_back(static_cast<int>(it - roots.begin()));
  path.push_back(&top->scene() == &runtime.persistentScene() ? 0 : 1);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

Vector2 Canvas::screenSize() const {
  if (const UiSystem* ui = runtime().GetSystem<UiSystem>()) return ui->screenSize;
  return kDefaultUiScreenSize;
}

float Canvas::scale() const {
  if (renderMode == CanvasRenderMode::kWorldSpace) return 1;
  // A factor of zero or less counts as 1, since size() divides by the result.
  if (scaleMode == CanvasScaleMode::kConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  const Vector2 screen = screenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending logarithms treats doubling and halving alike. A 3840x1080 screen with a 1920x1080
  // reference gives logs 1 and 0; a match of 0.5 yields 2^0.5, about 1.41.
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(math::LerpUnclamped(logW, logH, math::Clamp01(matchWidthOrHeight)));
}

Vector2 Canvas::size() const {
  if (renderMode == CanvasRenderMode::kWorldSpace) {
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt ? rt->sizeDelta : Vector2(100, 100);
  }
  return screenSize() / scale();
}

UiFrame Canvas::rootFrame() const {
  UiFrame f;
  const Vector2 sz = size();
  if (renderMode == CanvasRenderMode::kWorldSpace) {
    const RectTransform* rt = GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
    // Puts the frame's origin on the pivot: a size of 100x50 with pivot (0.5, 0) starts at (-50,
    // 0).
    f.rect = Rect(-Vector2::Scale(sz, pivot), sz);
    return f;
  }
  f.rect = Rect(sz * -0.5f, sz);
  const float s = scale();
  // The rect is centred on the origin and measures the screen over the scale, so scaling by s and
  // shifting by half the screen covers the screen exactly.
  f.toScreen = UiAffine::Translate(screenSize() * 0.5f) * UiAffine::Scale({s, s});
  return f;
}

bool Canvas::isRootCanvas() const {
  return RootOf(object()) == this;
}

// The runtime's list of enabled canvases, rather than a scene query each frame, keeps big scenes
// (cars of a thousand parts) cheap.
void Canvas::OnEnable() {
  runtime().Enabled<Canvas>().push_back(this);
}
void Canvas::OnDisable() {
  std::erase(runtime().Enabled<Canvas>(), this);
}

Canvas* Canvas::RootOf(const SceneObject& object) {
  Canvas* found = nullptr;
  // Later matches overwrite earlier ones on the way up, so the outermost canvas wins.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->object().GetComponent<Canvas>()) found = c;
  return found;
}

std::vector<Canvas*> Canvas::LiveRootCanvases(Runtime& runtime) {
  struct Entry {
    Canvas* canvas;
    std::vector<int> key;
  };
  // Keys are built once per canvas before sorting, because each one walks the hierarchy and copies
  // the scene's root list.
  std::vector<Entry> entries;
  for (Canvas* c : runtime.Enabled<Canvas>())
    if (c->IsLive() && c->isRootCanvas()) entries.push_back({c, HierarchyKey(runtime, c->object())});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const bool aw = a.canvas->renderMode == CanvasRenderMode::kWorldSpace;
    const bool bw = b.canvas->renderMode == CanvasRenderMode::kWorldSpace;
    // When just one is world-space, the overlay goes first. Two world-space canvases skip the sort
    // order and compare by hierarchy alone.
    if (aw != bw) return bw;
    if (!aw && a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
    return a.key < b.key;
  });
  std::vector<Canvas*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.canvas);
  return out;
}

}  // namespace engine
