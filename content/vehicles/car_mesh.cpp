/*
 * Computes vertex positions and triangle indices for a rounded, optionally tapered box and for a
 * tyre ring, and returns each as a new shared mesh. The two functions are independent and keep no
 * state between calls. Both lay their vertices out as regular grids, find neighbours by index
 * arithmetic and then move the buffers into the mesh, so the buffers must not be read after that.
 */
#include "content/vehicles/car_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math.h"

namespace content {

using engine::Vector3;

std::shared_ptr<engine::Mesh> MakeRoundedBox(const Vector3& size, float radius, int cells, float topTaperX,
                                             float topTaperZ) {
  cells = std::max(1, cells);
  const Vector3 h = size * 0.5f;
  // Staying under 95% of the smallest half extent keeps `inner` positive on each axis, so the
  // clamps to +-inner below have a valid range. A box 0.2 m high allows at most 0.095 m.
  radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}) * 0.95f);
  const Vector3 inner{h.x - radius, h.y - radius, h.z - radius};

  // Six faces of a cube [-1, 1]^3: normal axis, u axis, v axis (u x v = outward normal, so the
  // triangles wind clockwise seen from outside in the left-handed world).
  struct Face {
    Vector3 n, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<engine::Vector2> uvs;
  std::vector<int> triangles;
  const int n = cells + 1;
  positions.reserve(static_cast<size_t>(6 * n * n));
  for (const Face& f : faces) {
    // Each face starts its own block of vertices, so neighbouring faces repeat the ones along
    // their common edge.
    const int base = static_cast<int>(positions.size());
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const float a = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(cells);
        const float b = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(cells);
        const Vector3 c = f.n + f.u * a + f.v * b;  // on the cube
        const Vector3 onBox{c.x * h.x, c.y * h.y, c.z * h.z};
        // The nearest point of the inner box; pushing out from it by `radius` leaves the sides
        // flat and rounds the edges. With h = 1 and radius 0.2 the corner (1, 1, 1) has its core
        // at 0.8 and lands at about 0.915 on each axis, while a face centre stays put.
        const Vector3 core{std::clamp(onBox.x, -inner.x, inner.x), std::clamp(onBox.y, -inner.y, inner.y),
                           std::clamp(onBox.z, -inner.z, inner.z)};
        Vector3 d = onBox - core;
        const float len = d.magnitude();
        // With radius 0 the core equals onBox and there is no direction to normalise; the face
        // normal then gives a sharp box.
        const Vector3 normal = len > 1e-6f ? d / len : f.n;
        Vector3 p = core + normal * radius;
        // Taper: the top shrinks, blended up the height.
        const float up = (p.y + h.y) / size.y;
        p.x *= 1.0f - topTaperX * up;
        p.z *= 1.0f - topTaperZ * up;
        positions.push_back(p);
        normals.push_back(normal);
        uvs.emplace_back((a + 1.0f) * 0.5f, (b + 1.0f) * 0.5f);
      }
    }
    for (int j = 0; j < cells; ++j) {
      for (int i = 0; i < cells; ++i) {
        const int p00 = base + j * n + i, p10 = p00 + 1, p01 = p00 + n, p11 = p01 + 1;
        triangles.insert(triangles.end(), {p00, p01, p10, p10, p01, p11});
      }
    }
  }
  auto mesh = std::make_shared<engine::Mesh>(std::move(positions), std::move(triangles));
  mesh->SetUVs(std::move(uvs));
  // The taper leans the sides after their normals were worked out, so they are rebuilt from the
  // triangles.
  if (topTaperX > 0.0f || topTaperZ > 0.0f)
    mesh->RecalculateNormals();
  else
    mesh->SetNormals(std::move(normals));
  return mesh;
}

std::shared_ptr<engine::Mesh> MakeTyre(float radius, float width, int segments) {
  // Profile in (radial, axial): tread, shoulders and side walls down to the rim.
  const float hw = width * 0.5f;
  // Capped at 40% of the half width so some flat tread remains: width 0.15 gives a shoulder of
  // 0.03 and a tread of 0.09.
  const float shoulder = std::min(0.04f, hw * 0.4f);
  const float rim = radius * 0.62f;
  const std::vector<std::pair<float, float>> profile = {
      {rim, -hw},
      {radius - shoulder, -hw},
      {radius - shoulder * 0.3f, -hw + shoulder * 0.3f},
      {radius, -hw + shoulder},
      {radius, hw - shoulder},
      {radius - shoulder * 0.3f, hw - shoulder * 0.3f},
      {radius - shoulder, hw},
      {rim, hw},
  };
  std::vector<Vector3> positions;
  std::vector<int> triangles;
  const int rings = static_cast<int>(profile.size());
  // One ring more than `segments`: the last repeats the first after a full turn, so the indices
  // need no wrap-around. `segments` must be at least 1, as it divides the angle.
  for (int s = 0; s <= segments; ++s) {
    const float angle = 2.0f * engine::math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float cy = std::cos(angle), cz = std::sin(angle);
    for (const auto& [r, x] : profile) positions.push_back({x, r * cy, r * cz});
  }
  // The profile's last point is not joined back to its first, which leaves the ring open at the
  // rim.
  for (int s = 0; s < segments; ++s)
    for (int k = 0; k + 1 < rings; ++k) {
      const int a = s * rings + k, b = a + 1, c = a + rings, d = c + 1;
      triangles.insert(triangles.end(), {a, b, c, b, d, c});
    }
  auto mesh = std::make_shared<engine::Mesh>(std::move(positions), std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace content
