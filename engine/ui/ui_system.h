#pragma once
// The UI's place in the loop. OnBeginFrame (after the input system, so add it after Input) runs the
// pointer event pass, so components see this frame's clicks and drags in their OnStep / OnFrame.
// OnRender lays out every live canvas, builds the draw list and queues the overlay quads on the render
// system's 2D pass, so add it before the render system. Everything but glyph rasterising also runs
// headless.
#include <functional>
#include <vector>

#include "engine/run/event.h"
#include "engine/run/system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/navigation.h"
#include "engine/ui/pointer_dispatcher.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class Graphic;

// A graphic of a live canvas, laid out, in draw order.
struct UiGraphicEntry {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  UiFrame frame;
};

class UiSystem final : public System {
 public:
  Vector2 screenSize = kDefaultUiScreenSize;  // px; follows the render system's target when there is one
  bool buildDrawList = true;                  // off: OnRender skips the draw list (headless runs)

  // Cancel (Escape, the pad's B): the menu on screen subscribes and goes back. Raised with or
  // without a focus.
  Event<> onBack;

  // Where OnBeginFrame gets the frame's pointers from (the Input system, a script).
  void SetPointerSource(std::function<PointerInput()> source) { source_ = std::move(source); }
  void SetDragThreshold(float px) { dispatcher_.dragThreshold = px; }
  // Where OnBeginFrame gets the frame's menu moves, submit and cancel from (see navigation.h).
  void SetNavigationSource(std::function<NavigationInput()> source) { navigationSource_ = std::move(source); }

  // The event pass over one frame of pointers; OnBeginFrame calls it with the source's input.
  void ProcessPointers(Runtime& runtime, const PointerInput& input);
  // The navigation pass over one frame; OnBeginFrame calls it after the pointers.
  void ProcessNavigation(Runtime& runtime, const NavigationInput& input);
  // The selectable holding the keyboard / game-pad focus; none while nothing does.
  Selectable* focused() const { return focus_.focused(); }
  void SetFocus(Selectable* selectable) { focus_.SetFocus(selectable); }
  FocusNavigator& focus() { return focus_; }

  // Topmost raycast target of the overlay canvases at a screen point; none when nothing is hit.
  Graphic* Raycast(Runtime& runtime, const Vector2& screen) const;
  // Every raycast target at the point, topmost first.
  std::vector<Graphic*> RaycastAll(Runtime& runtime, const Vector2& screen) const;
  // The pointer was over a raycast target at the last event pass (lets game code ignore touches
  // that belong to the UI). Mouse by default; fingers by id.
  bool IsPointerOverUI(int pointerId = kMousePointerId) const { return dispatcher_.IsOver(pointerId); }

  // Lays out and fills the draw list now (OnRender calls it).
  const UiDrawList& BuildDrawList(Runtime& runtime);
  const UiDrawList& drawList() const { return drawList_; }

  // Live graphics of the live root canvases in draw order (world-space ones only when asked).
  static std::vector<UiGraphicEntry> CollectGraphics(Runtime& runtime, bool includeWorld);

  void OnBeginFrame(Runtime& runtime) override;
  void OnRender(Runtime& runtime) override;

 private:
  std::function<PointerInput()> source_;
  std::function<NavigationInput()> navigationSource_;
  PointerDispatcher dispatcher_;
  FocusNavigator focus_;
  UiDrawList drawList_;
};

}  // namespace engine
