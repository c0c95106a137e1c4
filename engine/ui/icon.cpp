/*
 * Describes icons as lists of simple shapes, paints them into textures from their signed distances
 * and draws the result as one quad. Build makes the lists, IconShapes keeps them, and
 * RasterizeIcon samples them at pixel centres. Icon::Populate picks a texture size and rasterises
 * only when the runtime's cache has no entry for that kind and size. The order of a list matters:
 * a cut removes only what was painted before it, and neighbours with the same shade and cut flag
 * are merged.
 */
#include "engine/ui/icon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>

#include "engine/core/math.h"
#include "engine/render/quad_shape.h"
#include "engine/render/texture.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

using Type = IconShape::Type;

IconShape Circle(Vector2 c, float r, float shade = 1) {
  IconShape s;
  s.type = Type::kCircle, s.a = c, s.radius = r, s.shade = shade;
  return s;
}
IconShape Arc(Vector2 c, float r, float width, float from, float to, float shade = 1) {
  IconShape s;
  s.type = Type::kArc, s.a = c, s.radius = r, s.width = width, s.from = from, s.to = to, s.shade = shade;
  return s;
}
IconShape Box(Vector2 c, Vector2 half, float corner, float angle = 0, float shade = 1) {
  IconShape s;
  s.type = Type::kBox, s.a = c, s.b = half, s.radius = corner, s.angle = angle, s.shade = shade;
  return s;
}
IconShape Segment(Vector2 from, Vector2 to, float width, float shade = 1) {
  IconShape s;
  s.type = Type::kSegment, s.a = from, s.b = to, s.width = width, s.shade = shade;
  return s;
}
IconShape Polygon(std::vector<Vector2> points, float shade = 1) {
  IconShape s;
  s.type = Type::kPolygon, s.points = std::move(points), s.shade = shade;
  return s;
}
IconShape Cut(IconShape s) {
  s.cut = true;
  return s;
}

Vector2 Rotated(const Vector2& p, float degrees) {
  const float r = degrees * math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float SegmentDistance(const Vector2& p, const Vector2& a, const Vector2& b) {
  const Vector2 ab = b - a, ap = p - a;
  const float len2 = Vector2::Dot(ab, ab);
  // Clamping t keeps the nearest point between the ends, which gives segments their round caps.
  // With both ends in one place t is 0 and the distance is that to the point.
  const float t = len2 > 0 ? math::Clamp01(Vector2::Dot(ap, ab) / len2) : 0;
  return (ap - ab * t).magnitude();
}

// A chevron pointing along `degrees` (0: right), its tip `reach` from the centre.
void Chevron(std::vector<IconShape>& out, float degrees, float reach, float arm, float width, Vector2 shift = {}) {
  // The arms run back and sideways by the same amount, so they stand at 45 degrees to the axis.
  // Reach 24 and arm 26 at 0 degrees give a tip at (24, 0) and ends at (-2, 26) and (-2, -26).
  const Vector2 tip = shift + Rotated({reach, 0}, degrees);
  out.push_back(Segment(tip, shift + Rotated({reach - arm, arm}, degrees), width));
  out.push_back(Segment(tip, shift + Rotated({reach - arm, -arm}, degrees), width));
}

// A pedal plate with grip ribs cut across it.
std::vector<IconShape> Pedal(Vector2 half, int ribs) {
  std::vector<IconShape> s{Box({0, 4}, half, 9)};
  // One more gap than ribs, so they spread evenly over the plate. For half height 36 and 4 ribs
  // the pitch is 14.4, and the ribs sit at -17.6, -3.2, 11.2 and 25.6.
  const float pitch = 2 * half.y / static_cast<float>(ribs + 1);
  for (int i = 1; i <= ribs; ++i)
    s.push_back(Cut(Box({0, 4 - half.y + pitch * static_cast<float>(i)}, {half.x - 9, 3}, 3)));
  s.push_back(Box({0, -half.y - 6}, {half.x * 0.55f, 4}, 3));  // the hinge bar
  return s;
}

std::vector<IconShape> Build(IconKind kind) {
  std::vector<IconShape> s;
  switch (kind) {
    case IconKind::kGas:
      return Pedal({22, 36}, 4);
    case IconKind::kBrake:
      return Pedal({38, 24}, 3);
    case IconKind::kCamera:
      // The cut of radius 19 followed by the disc of radius 12 leaves a clear ring 7 units wide
      // round the lens. The last box has its own shade, so it is painted over the body instead of
      // merging with it.
      s = {Box({0, -6}, {42, 28}, 9), Box({-16, 24}, {14, 8}, 4), Cut(Circle({2, -6}, 19)), Circle({2, -6}, 12),
           Box({28, 12}, {5, 4}, 2, 0, 0.6f)};
      return s;
    case IconKind::kRepair:
      // A wrench lying from bottom-left to top-right, its open jaw at the top.
      s = {Segment({-30, -30}, {14, 14}, 16), Circle({22, 22}, 21), Cut(Circle({32, 32}, 12)),
           Cut(Box({36, 36}, {8, 18}, 0, 45))};
      return s;
    case IconKind::kReset: {
      // Three quarters of a turn, clockwise, with the arrow head at its end.
      constexpr float r = 30, width = 12, end = 45;
      s.push_back(Arc({0, 0}, r, width, end, 315));
      const float e = end * math::kDeg2Rad;
      const Vector2 at{r * std::cos(e), r * std::sin(e)};
      const Vector2 radial{std::cos(e), std::sin(e)}, along{std::sin(e), -std::cos(e)};  // clockwise tangent
      // The head straddles the arc's 45 degree end at about (21.2, 21.2), 34 units wide, and its
      // tip lands near (35.4, 7.1), inside the gap that the arc leaves on the right.
      s.push_back(Polygon({at + radial * 17, at - radial * 17, at + along * 20}));
      return s;
    }
    case IconKind::kCoin: {
      // A rim and a star struck into the face.
      s = {Circle({0, 0}, 44), Arc({0, 0}, 34, 5, 0, 360, 0.7f)};
      constexpr float outer = 21, inner = 8.5f;
      std::vector<Vector2> pentagon;
      // Polygon distances hold only for convex outlines and a star is not one, so it is put
      // together from five points and a pentagon. All have the rim's shade and paint as one union.
      for (int k = 0; k < 5; ++k) {
        const float tip = 90.0f + 72.0f * static_cast<float>(k);
        // Each point's base reaches into the pentagon, so the pieces overlap instead of only touching.
        const Vector2 left = Rotated({inner, 0}, tip - 36), right = Rotated({inner, 0}, tip + 36);
        s.push_back(Polygon({left * 0.5f, left, Rotated({outer, 0}, tip), right, right * 0.5f}, 0.7f));
        pentagon.push_back(Rotated({inner, 0}, tip + 36));
      }
      s.push_back(Polygon(std::move(pentagon), 0.7f));
      return s;
    }
    case IconKind::kDiamond:
      // Adjacent entries differ in shade, so none of them merge and the later facets paint over
      // the earlier ones.
      s = {Polygon({{-44, 12}, {-24, 34}, {24, 34}, {44, 12}}, 0.85f), Polygon({{-44, 12}, {0, -42}, {44, 12}}),
           Polygon({{-16, 12}, {0, -34}, {16, 12}}, 0.78f), Polygon({{-12, 12}, {-4, 34}, {4, 34}, {12, 12}}, 1)};
      return s;
    case IconKind::kLock:
      // The straight legs carry on from the arc's ends at the same width and stop at -4, below the
      // body's top edge at 4, so no gap shows. The two cuts come last and merge into one keyhole.
      s = {Arc({0, 10}, 20, 10, 0, 180), Segment({-20, 10}, {-20, -4}, 10), Segment({20, 10}, {20, -4}, 10),
           Box({0, -20}, {32, 24}, 7),   Cut(Circle({0, -15}, 7)),          Cut(Box({0, -26}, {3.5f, 9}, 2))};
      return s;
    case IconKind::kArrowRight:
      Chevron(s, 0, 24, 26, 13);
      return s;
    case IconKind::kArrowUp:
      Chevron(s, 90, 24, 26, 13);
      return s;
    case IconKind::kArrowLeft:
      Chevron(s, 180, 24, 26, 13);
      return s;
    case IconKind::kArrowDown:
      Chevron(s, 270, 24, 26, 13);
      return s;
    case IconKind::kBack:
      s.push_back(Segment({-32, 0}, {32, 0}, 12));
      Chevron(s, 180, 32, 26, 12);
      return s;
    case IconKind::kSettings:
      // The teeth reach from 25 to 43 units out and the disc to 31, so they overlap by 6. The hole
      // must stay last to cut through the finished union.
      for (int i = 0; i < 8; ++i) s.push_back(Box(Rotated({34, 0}, 45.0f * i), {9, 9}, 2, 45.0f * i));
      s.push_back(Circle({0, 0}, 31));
      s.push_back(Cut(Circle({0, 0}, 12)));
      return s;
    case IconKind::kPause:
      s = {Box({-15, 0}, {9, 32}, 4), Box({15, 0}, {9, 32}, 4)};
      return s;
    case IconKind::kPlay:
      s = {Polygon({{-24, -34}, {34, 0}, {-24, 34}})};
      return s;
    case IconKind::kClose:
      s = {Segment({-28, -28}, {28, 28}, 13), Segment({-28, 28}, {28, -28}, 13)};
      return s;
    case IconKind::kCheck:
      // Both strokes share the point (-10, -22), where their round caps fill the outside of the
      // bend.
      s = {Segment({-32, 2}, {-10, -22}, 13), Segment({-10, -22}, {34, 26}, 13)};
      return s;
    case IconKind::kMenu:
      s = {Box({0, 24}, {36, 6}, 6), Box({0, 0}, {36, 6}, 6), Box({0, -24}, {36, 6}, 6)};
      return s;
    case IconKind::kCount:
      break;
  }
  return s;
}

struct IconCache {
  std::map<std::pair<IconKind, int>, std::shared_ptr<const Texture>> textures;
};

}  // namespace

std::string_view IconName(IconKind kind) {
  // Must follow the order of IconKind. A missing name at the end still compiles and leaves an
  // empty string.
  static constexpr std::array<std::string_view, static_cast<size_t>(IconKind::kCount)> kNames = {
      "gas",      "brake",      "camera", "repair",   "reset", "coin", "diamond", "lock",  "arrow left", "arrow right",
      "arrow up", "arrow down", "back",   "settings", "pause", "play", "close",   "check", "menu"};
  const auto i = static_cast<size_t>(kind);
  return i < kNames.size() ? kNames[i] : "none";
}

float IconShape::Distance(const Vector2& p) const {
  switch (type) {
    case Type::kCircle:
      return (p - a).magnitude() - radius;
    case Type::kArc: {
      const Vector2 d = p - a;
      // atan2 gives -180 to 180, and the loop below lifts that to `from` or above. For an arc from
      // 45 to 315, straight down is -90 and becomes 270, on the arc; 0 becomes 360, past the end.
      // Angles are only raised, so `from` must not lie below -180.
      float deg = std::atan2(d.y, d.x) * math::kRad2Deg;
      while (deg < from) deg += 360;
      if (deg <= to) return std::fabs(d.magnitude() - radius) - width * 0.5f;
      // Past the ends: round caps.
      auto endAt = [&](float degrees) {
        const float r = degrees * math::kDeg2Rad;
        return a + Vector2(std::cos(r), std::sin(r)) * radius;
      };
      return std::min((p - endAt(from)).magnitude(), (p - endAt(to)).magnitude()) - width * 0.5f;
    }
    case Type::kBox:
      // Turns the point back instead of turning the box, so the distance is taken along the box's
      // own axes.
      return QuadShape::Distance(Rotated(p - a, -angle), b, radius);
    case Type::kSegment:
      return SegmentDistance(p, a, b) - width * 0.5f;
    case Type::kPolygon: {
      // Largest distance outside any edge: exact inside and along the edges, which is all the
      // antialiasing needs. Either winding.
      float area = 0;
      for (size_t i = 0; i < points.size(); ++i) {
        const Vector2 e0 = points[i], e1 = points[(i + 1) % points.size()];
        // Sums to twice the signed area, positive for counter-clockwise points; the sign then
        // turns the edge normals outward for either winding.
        area += e0.x * e1.y - e1.x * e0.y;
      }
      const float winding = area < 0 ? -1.0f : 1.0f;
      float d = -1e9f;
      for (size_t i = 0; i < points.size(); ++i) {
        const Vector2 e0 = points[i], e1 = points[(i + 1) % points.size()];
        const Vector2 edge = e1 - e0;
        const float len = edge.magnitude();
        // A repeated point makes an edge without length, which has no normal and would divide by
        // zero.
        if (len <= 0) continue;
        const Vector2 outward = Vector2(edge.y / len, -edge.x / len) * winding;  // right of a counter-clockwise edge
        d = std::max(d, Vector2::Dot(p - e0, outward));
      }
      return d;
    }
  }
  // Reached only by a type outside the enum; so large a distance paints nothing.
  return 1e9f;
}

const std::vector<IconShape>& IconShapes(IconKind kind) {
  // Built on the first call and never changed afterwards, so the returned references stay good. A
  // kind outside the range, kCount included, gets the empty list.
  static const auto kAll = [] {
    std::array<std::vector<IconShape>, static_cast<size_t>(IconKind::kCount)> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = Build(static_cast<IconKind>(i));
    return all;
  }();
  static const std::vector<IconShape> kNone;
  const auto i = static_cast<size_t>(kind);
  return i < kAll.size() ? kAll[i] : kNone;
}

namespace {

// A circle round a shape, to skip it for pixels it cannot reach.
struct Reach {
  Vector2 centre;
  float radius = 0;
};

// The circle may be larger than the shape but never smaller, or pixels the shape touches would be
// skipped. A box uses its half diagonal, which covers it at any angle: half size (9, 9) gives
// about 12.7.
Reach ReachOf(const IconShape& s) {
  switch (s.type) {
    case Type::kCircle:
      return {s.a, s.radius};
    case Type::kArc:
      return {s.a, s.radius + s.width * 0.5f};
    case Type::kBox:
      return {s.a, s.b.magnitude()};
    case Type::kSegment:
      return {(s.a + s.b) * 0.5f, (s.b - s.a).magnitude() * 0.5f + s.width * 0.5f};
    case Type::kPolygon: {
      Vector2 c;
      for (const Vector2& p : s.points) c = c + p;
      // The maximum with 1 avoids dividing by zero for a polygon without points.
      c = c * (1.0f / static_cast<float>(std::max<size_t>(s.points.size(), 1)));
      float r = 0;
      for (const Vector2& p : s.points) r = std::max(r, (p - c).magnitude());
      return {c, r};
    }
  }
  return {{}, 1e9f};
}

}  // namespace

std::shared_ptr<Texture> RasterizeIcon(IconKind kind, int pixels) {
  pixels = std::max(pixels, 1);
  auto tex = std::make_shared<Texture>(pixels, pixels, Color::Clear());
  tex->name = "Icon " + std::string(IconName(kind));
  tex->wrapMode = WrapMode::Clamp;
  const std::vector<IconShape>& shapes = IconShapes(kind);
  const float unitsPerPixel = 100.0f / static_cast<float>(pixels);
  std::vector<Reach> reach;
  for (const IconShape& s : shapes) reach.push_back(ReachOf(s));
  // Far enough that the pixel is not touched: its distance is what matters only up to here.
  const float far = unitsPerPixel;
  // The distance to the circle is never more than the true distance to the shape. Once it exceeds
  // one pixel the cover is zero anyway, so the exact distance need not be worked out.
  auto distance = [&](size_t i, const Vector2& p) {
    const Reach& r = reach[i];
    const float out = (p - r.centre).magnitude() - r.radius;
    return out > far ? out : shapes[i].Distance(p);
  };
  for (int y = 0; y < pixels; ++y)
    for (int x = 0; x < pixels; ++x) {
      // Samples pixel centres, with row 0 at the bottom. At 100 pixels the first centre is at
      // -49.5 and the last at 49.5.
      const Vector2 p{(static_cast<float>(x) + 0.5f) * unitsPerPixel - 50,
                      (static_cast<float>(y) + 0.5f) * unitsPerPixel - 50};
      float alpha = 0, grey = 0;  // grey premultiplied by alpha while painting
      for (size_t i = 0; i < shapes.size(); ++i) {
        // A run of shapes painted alike is one union, so their shared edges leave no seam.
        const IconShape& s = shapes[i];
        float d = distance(i, p);
        // Moves the outer index along, so the for loop goes on after the run; `s` still refers to
        // the run's first shape, whose shade and cut flag hold for all of it.
        while (i + 1 < shapes.size() && shapes[i + 1].cut == s.cut && shapes[i + 1].shade == s.shade) {
          ++i;
          d = std::min(d, distance(i, p));
        }
        // Turns distance into a ramp one pixel wide: half a pixel inside gives 1, on the edge 0.5,
        // half a pixel outside 0.
        const float cover = math::Clamp01(0.5f - d / unitsPerPixel);
        if (cover <= 0) continue;
        if (s.cut) {
          // Scaling both by the same factor thins the paint without changing its shade.
          alpha *= 1 - cover;
          grey *= 1 - cover;
        } else {
          // Paints over what is there: shade 0.7 at cover 0.5 on solid white gives grey 0.85 and
          // alpha 1.
          grey = s.shade * cover + grey * (1 - cover);
          alpha = cover + alpha * (1 - cover);
        }
      }
      // Back to straight alpha. Untouched pixels become clear white rather than clear black, so
      // filtering does not darken the edges.
      const float g = alpha > 0 ? grey / alpha : 1;
      tex->SetPixel(x, y, {g, g, g, alpha});
    }
  tex->Apply();
  return tex;
}

void Icon::Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) {
  const float side = std::min(frame.rect.width, frame.rect.height);
  if (side <= 0 || kind == IconKind::kCount) return;
  // Overlay frames map to pixels; world-space ones to canvas units rasterised at `pixelsPerUnit`.
  const float onScreen = side * std::max(std::sqrt(std::fabs(frame.toScreen.determinant())), pixelsPerUnit);
  // Drops the fraction, then rounds up to a power of two: 70 gives 128 and 64.9 gives 64. The
  // limits allow five sizes per kind, from 32 to 512.
  const int pixels =
      std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(onScreen, 1.0f)))), 32, 512);
  // Colour is not part of the key, since the quad carries it: icons that differ only in tint share
  // a texture. The slot is a reference into the map, so filling it stores the texture for later
  // frames.
  auto& slot = runtime().Services().Own<IconCache>().textures[{kind, pixels}];
  if (!slot) slot = RasterizeIcon(kind, pixels);
  const Vector2 c = frame.rect.center();
  out.push_back(
      MakeQuad(frame, Rect(c.x - side * 0.5f, c.y - side * 0.5f, side, side), Rect(0, 0, 1, 1), drawColor(), slot));
}

}  // namespace engine
