#include "engine/ui/ui_system.h"

#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

void Walk(SceneObject& o, const UiFrame& frame, Canvas* canvas, std::vector<UiGraphicEntry>& out) {
  for (Graphic* g : o.GetComponents<Graphic>())
    if (g->IsLive()) out.push_back({g, canvas, frame});
  for (Transform* child : o.transform().children()) {
    SceneObject& c = child->object();
    if (!c.IsAlive() || !c.activeInHierarchy()) continue;
    const RectTransform* rt = c.GetComponent<RectTransform>();
    Walk(c, rt ? rt->ChildFrame(frame) : frame, canvas, out);
  }
}

}  // namespace

std::vector<UiGraphicEntry> UiSystem::CollectGraphics(Runtime& runtime, bool includeWorld) {
  std::vector<UiGraphicEntry> out;
  for (Canvas* c : Canvas::LiveRootCanvases(runtime)) {
    if (!includeWorld && c->renderMode == CanvasRenderMode::kWorldSpace) continue;
    Walk(c->object(), c->rootFrame(), c, out);
  }
  return out;
}

std::vector<Graphic*> UiSystem::RaycastAll(Runtime& runtime, const Vector2& screen) const {
  std::vector<Graphic*> hits;
  const auto entries = CollectGraphics(runtime, false);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->graphic->raycastTarget && it->frame.Contains(screen)) hits.push_back(it->graphic);
  return hits;
}

Graphic* UiSystem::Raycast(Runtime& runtime, const Vector2& screen) const {
  const auto entries = CollectGraphics(runtime, false);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->graphic->raycastTarget && it->frame.Contains(screen)) return it->graphic;
  return nullptr;
}

void UiSystem::ProcessPointers(Runtime& runtime, const PointerInput& input) {
  // Pressing with the mouse or a finger means the player is not navigating with keys now.
  for (const PointerSample& p : input.pointers)
    if (p.pressed) focus_.SetFocus(nullptr);
  // One layout for the whole pass; what handlers move shows in the next frame's hits.
  const auto entries = CollectGraphics(runtime, false);
  dispatcher_.Process(input, [&](const Vector2& p) -> SceneObject* {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->graphic->IsLive() && it->graphic->raycastTarget && it->frame.Contains(p)) return &it->graphic->object();
    return nullptr;
  });
}

const UiDrawList& UiSystem::BuildDrawList(Runtime& runtime) {
  // A glyph atlas that overflows while the list is built is cleared, which leaves the quads made
  // before it pointing at old texels: build once more from the fresh atlas.
  const std::vector<UiGraphicEntry> entries = CollectGraphics(runtime, true);
  auto resets = [&entries] {
    std::uint64_t sum = 0;
    for (const UiGraphicEntry& e : entries) sum += e.graphic->AtlasResets();
    return sum;
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t resetsBefore = resets();
    drawList_.Clear();
    drawList_.screenSize = screenSize;
    Canvas* current = nullptr;
    for (const UiGraphicEntry& e : entries) {
      if (e.canvas->renderMode == CanvasRenderMode::kWorldSpace) {
        if (e.canvas != current) {
          const Transform& t = e.canvas->transform();
          drawList_.world.push_back(
              {Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()), e.canvas->sortOrder, {}});
          current = e.canvas;
        }
        e.graphic->Populate(e.frame, e.canvas->dynamicPixelsPerUnit, drawList_.world.back().quads);
      } else {
        e.graphic->Populate(e.frame, e.canvas->scale(), drawList_.quads);
      }
    }
    if (resets() == resetsBefore) break;
  }
  return drawList_;
}

void UiSystem::OnBeginFrame(Runtime& runtime) {
  // The screen the UI lays out on is the renderer's target, when there is one.
  if (auto* render = runtime.GetSystem<RenderSystem>()) {
    const Vector2Int size = render->screenSize();
    if (size.x > 0 && size.y > 0) screenSize = Vector2(static_cast<float>(size.x), static_cast<float>(size.y));
  }
  if (source_) ProcessPointers(runtime, source_());
  if (navigationSource_) ProcessNavigation(runtime, navigationSource_());
}

void UiSystem::ProcessNavigation(Runtime& runtime, const NavigationInput& input) {
  focus_.Process(runtime, input);
  if (input.cancel) onBack.SafeInvoke();
}

void UiSystem::OnRender(Runtime& runtime) {
  if (!buildDrawList) return;
  const UiDrawList& list = BuildDrawList(runtime);
  // Overlay canvases go to the renderer's 2D pass, which draws after every camera.
  if (auto* render = runtime.GetSystem<RenderSystem>())
    for (const UiQuad& q : list.quads) render->DrawQuad({q.position, q.uv, q.texture, q.color, q.shape});
}

}  // namespace engine
