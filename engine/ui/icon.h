#pragma once
// The game's icons, drawn from vector shapes (discs, arcs, capsules, rounded boxes, convex polygons)
// rather than image files. Each kind is rasterised on first use at the power-of-two size nearest
// above what the screen shows, antialiased from the shapes' distance fields, and kept by the runtime.
// White shapes (grey where a kind shades itself, as the coin's rim) on clear: the Graphic's colour
// tints them. The icon keeps its square aspect, centred in its rect.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/ui/graphic.h"

namespace engine {

class Texture;

enum class IconKind {
  kGas,
  kBrake,
  kCamera,
  kRepair,
  kReset,
  kCoin,
  kDiamond,
  kLock,
  kArrowLeft,
  kArrowRight,
  kArrowUp,
  kArrowDown,
  kBack,
  kSettings,
  kPause,
  kPlay,
  kClose,
  kCheck,
  kMenu,
  kCount
};

std::string_view IconName(IconKind kind);

// One shape of an icon, in icon units: a 100 x 100 box centred on the origin, y up.
struct IconShape {
  enum class Type { kCircle, kArc, kBox, kSegment, kPolygon };
  Type type = Type::kCircle;
  Vector2 a;                    // centre (circle, arc, box) or start (segment)
  Vector2 b;                    // segment end; box half size
  float radius = 0;             // circle and arc radius; box corner radius
  float width = 0;              // arc and segment thickness
  float from = 0, to = 360;     // arc, degrees counter-clockwise from +x, from < to
  float angle = 0;              // box rotation, degrees counter-clockwise
  std::vector<Vector2> points;  // polygon, convex, either winding
  float shade = 1;              // grey level painted
  bool cut = false;             // removes what lies under it instead of painting

  // Signed distance to the shape's edge, icon units, negative inside.
  float Distance(const Vector2& p) const;
};

// The shapes of a kind, painted in order.
const std::vector<IconShape>& IconShapes(IconKind kind);
// The kind drawn into a `pixels` x `pixels` texture (straight alpha).
std::shared_ptr<Texture> RasterizeIcon(IconKind kind, int pixels);

class Icon final : public Graphic {
 public:
  IconKind kind = IconKind::kPlay;

  Icon() { raycastTarget = false; }
  void Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) override;
};

}  // namespace engine
