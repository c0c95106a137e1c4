#pragma once
// What the UI hands to the renderer each frame: textured, tinted quads, back to front.
//
// Overlay canvases give quads in screen pixels (origin bottom-left, y up), to be drawn after the 3D
// scene in list order with straight-alpha blending (src alpha, one minus src alpha), no depth test
// and no face culling (filled and rotated quads may wind either way). World-space canvases give
// their quads in canvas units on the canvas plane (z = 0) plus the canvas's local-to-world matrix;
// the renderer projects them with the camera like any transparent geometry.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/core/vector2.h"
#include "engine/render/quad_shape.h"
#include "engine/render/texture.h"

namespace engine {

struct UiQuad {
  // Corners in the order bottom-left, top-left, top-right, bottom-right of the unrotated rect. Two
  // corners may coincide (a triangle of a radial fill).
  std::array<Vector2, 4> position;
  // Texture coordinates per corner, (0, 0) at the texture's bottom-left as for every Texture.
  std::array<Vector2, 4> uv;
  Color color = Color::White();            // multiplies the texture; straight alpha
  std::shared_ptr<const Texture> texture;  // none: a solid quad of `color`
  QuadShape shape;                         // inactive: the whole quad

  // Axis-aligned bounds of the corners, and of their texture coordinates: together the whole quad
  // when it is an unrotated rect.
  Rect bounds() const { return Bounds(position); }
  Rect uvBounds() const { return Bounds(uv); }
  static Rect Bounds(const std::array<Vector2, 4>& points) {
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) lo = Vector2::Min(lo, p), hi = Vector2::Max(hi, p);
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
  }
};

struct UiWorldCanvas {
  Matrix4x4 localToWorld;  // the canvas object's transform
  int sortOrder = 0;
  std::vector<UiQuad> quads;  // canvas units, on the canvas plane
};

struct UiDrawList {
  Vector2 screenSize;                // px
  std::vector<UiQuad> quads;         // overlay canvases by sort order, each in hierarchy order
  std::vector<UiWorldCanvas> world;  // world-space canvases in hierarchy order
  void Clear() {
    quads.clear();
    world.clear();
  }
};

}  // namespace engine
