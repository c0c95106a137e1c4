#pragma once
// The root of a UI tree. An overlay canvas covers the screen and is drawn after the 3D scene;
// a world-space canvas is a rect placed in the world by its object's Transform (labels over cars).
// Overlay canvases draw in ascending sort order, equal orders in hierarchy order; inside a canvas,
// later objects in hierarchy order draw on top. A Canvas below another canvas is laid out and drawn
// as an ordinary node of the outer one (its own settings are not used).
#include <vector>

#include "engine/core/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/ui_frame.h"

namespace engine {

class Selectable;

enum class CanvasRenderMode { kScreenSpaceOverlay, kWorldSpace };
enum class CanvasScaleMode {
  kConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
  kScaleWithScreenSize,  // the reference resolution is stretched to the screen
};

// Screen size used when no UiSystem is running (headless tests of layout).
inline constexpr Vector2 kDefaultUiScreenSize{1280, 720};

class Canvas final : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::kScreenSpaceOverlay;
  int sortOrder = 0;  // higher draws on top (overlay)
  CanvasScaleMode scaleMode = CanvasScaleMode::kConstantPixelSize;
  float scaleFactor = 1;                    // px per canvas unit, constant pixel size
  Vector2 referenceResolution{1920, 1080};  // canvas units the screen is scaled from
  // Scale with screen size: 0 follows the width ratio, 1 the height ratio, between blends the two
  // logarithmically (0.5 keeps the area ratio).
  float matchWidthOrHeight = 0;
  // World space: glyph raster pixels per canvas unit; raise it for text seen up close.
  float dynamicPixelsPerUnit = 1;
  // A dialog (an advert, a purchase confirmation) owns the keys while it is up: the focus stays on
  // its own widgets even when none can take it yet, and cancel (Escape, B) presses `cancel` when that
  // can be pressed instead of reaching the menu underneath.
  bool dialog = false;
  Ref<Selectable> cancel;

  // Screen size in pixels (the UiSystem's, else kDefaultUiScreenSize).
  Vector2 screenSize() const;
  // Pixels per canvas unit for overlay canvases; 1 in world space.
  float scale() const;
  // Canvas size in canvas units: the screen over the scale (overlay), the RectTransform's sizeDelta
  // (world space).
  Vector2 size() const;
  // Frame of the canvas object itself, from which its UI tree is laid out.
  UiFrame rootFrame() const;
  bool isRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

  // The topmost canvas on or above the object; none outside canvases.
  static Canvas* RootOf(const SceneObject& object);
  // Enabled root canvases of a runtime, overlay ones by sort order then hierarchy order, then the
  // world-space ones in hierarchy order. Only live ones (enabled, on active objects).
  static std::vector<Canvas*> LiveRootCanvases(Runtime& runtime);
};

}  // namespace engine
