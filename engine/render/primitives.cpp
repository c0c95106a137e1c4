/*
 * Generates simple meshes with positions, normals, texture coordinates and triangle indices. Most
 * shapes fill a Builder and end with Finish, which moves the arrays into a shared Mesh;
 * MakeGridBox fills its own arrays and has the mesh work out the normals. Front faces follow
 * Cross(u, v) in Face, while Triangle corrects the corner order from the normals already stored.
 * The shapes are centred on the origin, except the ramp, whose base lies at y = 0.
 */
#include "engine/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// The position, normal and uv arrays grow together, so one index is valid in all three. Finish
// moves everything out, so a Builder makes one mesh.
struct Builder {
  std::vector<Vector3> p, n;
  std::vector<Vector2> uv;
  std::vector<int> tri;

  int Vertex(const Vector3& pos, const Vector3& normal, const Vector2& t) {
    p.push_back(pos), n.push_back(normal), uv.push_back(t);
    return static_cast<int>(p.size()) - 1;
  }
  // Quad with corners c -u -v, c +u -v, c +u +v, c -u +v; its front faces Cross(u, v). Seen from the
  // front, -u points right (left-handed), so texture u runs along -u and nothing reads mirrored.
  void Face(const Vector3& c, const Vector3& u, const Vector3& v) {
    const Vector3 normal = Vector3::Cross(u, v).normalized();
    const int a = Vertex(c - u - v, normal, {1, 0}), b = Vertex(c + u - v, normal, {0, 0});
    const int d = Vertex(c + u + v, normal, {0, 1}), e = Vertex(c - u + v, normal, {1, 1});
    tri.insert(tri.end(), {a, b, d, a, d, e});
  }
  // Adds a triangle turned so its front faces the vertex normals.
  void Triangle(int a, int b, int c) {
    const Vector3 face = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
    // Callers may list corners in either order, but their normals must be set first. A triangle
    // without area gives 0 and keeps its order.
    if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    tri.insert(tri.end(), {a, b, c});
  }
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>(std::move(p), std::move(tri));
    m->name = name;
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->RecalculateBounds();
    return m;
  }
};
}  // namespace

std::shared_ptr<Mesh> MakeBox(const Vector3& size) {
  // Face reaches one u and one v to each side of its centre, so it needs half sizes: a width of 2
  // gives h.x = 1 and spans -1 to 1.
  const Vector3 h = size * 0.5f;
  Builder b;
  // Cross(u, v) is the outward normal (left-handed: Cross(Right, Up) == Forward).
  b.Face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});    // +z
  b.Face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});  // -z
  b.Face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});   // +x
  b.Face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});   // -x
  b.Face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});   // +y
  b.Face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});   // -y
  return b.Finish("Box");
}

std::shared_ptr<Mesh> MakePlane(float width, float depth, int subdivisions) {
  // At least one cell is made, so zero or negative input still gives a plane and never divides by
  // zero.
  const int s = std::max(1, subdivisions);
  Builder b;
  for (int j = 0; j <= s; ++j)
    for (int i = 0; i <= s; ++i) {
      const float u = i / float(s), v = j / float(s);
      b.Vertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::Up(), {u, v});
    }
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      // Each row holds s + 1 vertices. With s = 2, cell i = 0, j = 1 has a = 3, c = 4 and, one row
      // on, d = 6, e = 7.
      const int a = j * (s + 1) + i, c = a + 1, d = a + s + 1, e = d + 1;
      b.Triangle(a, c, e);
      b.Triangle(a, e, d);
    }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeSphere(float radius, int segments, int rings) {
  // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
  const int sg = std::max(3, segments), rg = std::max(2, rings);
  Builder b;
  for (int r = 0; r <= rg; ++r) {
    const float v = r / float(rg), theta = v * math::kPi;  // from the bottom pole
    // The last column repeats the first position with u = 1; sharing vertices there would squeeze
    // the whole texture backwards into one segment.
    for (int s = 0; s <= sg; ++s) {
      const float u = s / float(sg), phi = u * 2 * math::kPi;
      const Vector3 n(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
      b.Vertex(n * radius, n, {u, v});
    }
  }
  for (int r = 0; r < rg; ++r)
    for (int s = 0; s < sg; ++s) {
      const int a = r * (sg + 1) + s, c = a + 1, d = a + sg + 1, e = d + 1;
      // At a pole one edge of the cell shrinks to a point, so only one of its two triangles has
      // area. With 3 segments and 2 rings this leaves 3 triangles per ring, 6 in all.
      if (r > 0) b.Triangle(a, c, e);
      if (r < rg - 1) b.Triangle(a, e, d);
    }
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCylinder(float radiusBottom, float radiusTop, float height, int segments) {
  const int sg = std::max(3, segments);
  const float y0 = -height * 0.5f, y1 = height * 0.5f;
  Builder b;
  for (int s = 0; s <= sg; ++s) {
    const float u = s / float(sg), phi = u * 2 * math::kPi;
    const Vector3 radial(std::cos(phi), 0, std::sin(phi));
    // Perpendicular to the side line, so it leans up when the bottom is wider: radii 1 and 0 with
    // height 1 tilt it 45 degrees, while equal radii leave it purely radial.
    const Vector3 n = (radial * height + Vector3::Up() * (radiusBottom - radiusTop)).normalized();
    b.Vertex(radial * radiusBottom + Vector3(0, y0, 0), n, {u, 0});
    b.Vertex(radial * radiusTop + Vector3(0, y1, 0), n, {u, 1});
  }
  for (int s = 0; s < sg; ++s) {
    // Vertices alternate bottom and top, so the next column is two further on: s = 1 uses 2, 3, 4
    // and 5.
    const int a = 2 * s, top = a + 1, a2 = a + 2, top2 = a + 3;
    if (radiusTop > 0) b.Triangle(a, top, top2);  // a cone's tip would make these slivers of no area
    if (radiusBottom > 0) b.Triangle(a, top2, a2);
  }
  // Caps get vertices of their own because their normals point straight up or down, unlike the
  // side's. An end with no radius gets no cap.
  for (int cap = 0; cap < 2; ++cap) {
    const float r = cap ? radiusTop : radiusBottom, y = cap ? y1 : y0;
    if (r <= 0) continue;
    const Vector3 n = cap ? Vector3::Up() : Vector3::Down();
    const int center = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= sg; ++s) {
      const float phi = s / float(sg) * 2 * math::kPi;
      b.Vertex({std::cos(phi) * r, y, std::sin(phi) * r}, n,
               {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    // Both caps use the same fan order; Triangle turns the bottom one over to match its downward
    // normal.
    for (int s = 0; s < sg; ++s) b.Triangle(center, center + 1 + s, center + 2 + s);
  }
  return b.Finish(radiusTop <= 0 ? "Cone" : "Cylinder");
}

std::shared_ptr<Mesh> MakeRamp(float width, float height, float length) {
  const float x = width * 0.5f, z = length * 0.5f;
  const Vector3 bl(-x, 0, -z), br(x, 0, -z), fl(-x, 0, z), fr(x, 0, z), tl(-x, height, z), tr(x, height, z);
  Builder b;
  // At right angles to the climb (0, height, length): height 3 and length 4 give (0, 0.8, -0.6),
  // facing up and back towards the low edge.
  const Vector3 slope = Vector3(0, length, -height).normalized();
  // Corners must run around the outline, since the split is along the diagonal from a to d. Fresh
  // vertices per call keep the edges between faces hard.
  auto quad = [&](Vector3 a, Vector3 c, Vector3 d, Vector3 e, Vector3 n) {
    const int i0 = b.Vertex(a, n, {0, 0}), i1 = b.Vertex(c, n, {1, 0}), i2 = b.Vertex(d, n, {1, 1}),
              i3 = b.Vertex(e, n, {0, 1});
    b.Triangle(i0, i1, i2);
    b.Triangle(i0, i2, i3);
  };
  quad(bl, br, tr, tl, slope);               // driving surface
  quad(fl, fr, tr, tl, Vector3::Forward());  // back wall
  quad(bl, br, fr, fl, Vector3::Down());     // base
  for (int side = 0; side < 2; ++side) {
    const Vector3 n = side ? Vector3::Right() : Vector3::Left();
    const Vector3 a = side ? br : bl, c = side ? fr : fl, d = side ? tr : tl;
    // C++ leaves the order of these Vertex calls open. That only changes the numbering, as each
    // returns its own index and Triangle settles the facing.
    b.Triangle(b.Vertex(a, n, {0, 0}), b.Vertex(c, n, {1, 0}), b.Vertex(d, n, {1, 1}));
  }
  return b.Finish("Ramp");
}

std::shared_ptr<Mesh> MakeQuad(float width, float height) {
  Builder b;
  // The negative u makes Cross(u, v) point along -z, so the front is seen from the negative z
  // side.
  b.Face({0, 0, 0}, {-width * 0.5f, 0, 0}, {0, height * 0.5f, 0});
  return b.Finish("Quad");
}

std::shared_ptr<Mesh> MakeGridBox(const Vector3& size, int cells) {
  const int n = std::max(1, cells);
  std::vector<Vector3> p;
  std::vector<Vector2> uv;
  std::vector<int> t;
  const Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // Cyclic order makes ua cross va point along +axis: axis 1 pairs 2 with 0. That is why the
      // negative faces below need the reverse winding.
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      // Each face starts its own vertex block and shares none with its neighbours. With 2 cells
      // that is 9 vertices a face, 54 in all, and 48 triangles.
      const int base = static_cast<int>(p.size());
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
          const float u = static_cast<float>(i) / static_cast<float>(n),
                      w = static_cast<float>(j) / static_cast<float>(n);
          Vector3 v;
          v[axis] = sign * h[axis];
          v[ua] = -h[ua] + 2.0f * h[ua] * u;
          v[va] = -h[va] + 2.0f * h[va] * w;
          p.push_back(v);
          uv.push_back({u, w});
        }
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const int a = base + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
          if (sign > 0)
            t.insert(t.end(), {a, b, c, b, d, c});
          else
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    }
  auto mesh = std::make_shared<Mesh>(std::move(p), std::move(t));
  mesh->name = "GridBox";
  mesh->SetUVs(std::move(uv));
  // The normals are derived from the triangles here, so the winding chosen above decides which way
  // they point.
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace engine
