#include "engine/core/mesh.h"

#include "engine/core/log.h"

namespace engine {

void Mesh::RecalculateBounds() const {
  if (positions_.empty()) {
    bounds_ = {};
  } else {
    Vector3 lo = positions_[0], hi = positions_[0];
    for (const Vector3& p : positions_) lo = Vector3::Min(lo, p), hi = Vector3::Max(hi, p);
    bounds_ = Bounds::FromMinMax(lo, hi);
  }
  boundsVersion_ = version_ + 1;
}

void Mesh::MarkRange(std::uint32_t streams, int begin, int end) {
  if (dirty_.layout) return;
  if (dirty_.streams & ~kMeshTriangles) {
    dirty_.vertexBegin = begin < dirty_.vertexBegin ? begin : dirty_.vertexBegin;
    dirty_.vertexEnd = end > dirty_.vertexEnd ? end : dirty_.vertexEnd;
  } else {
    dirty_.vertexBegin = begin;
    dirty_.vertexEnd = end;
  }
  dirty_.streams |= streams;
}

template <typename T>
bool Mesh::SetStream(std::vector<T>& stream, std::vector<T>&& values, std::uint32_t bit, const char* what) {
  if (!values.empty() && values.size() != positions_.size()) {
    Log::Error("mesh {0}: {1} {2} for {3} vertices; kept the old ones", name, values.size(), what, positions_.size());
    return false;
  }
  const bool sameShape = stream.size() == values.size();
  stream = std::move(values);
  if (sameShape && !stream.empty())
    MarkRange(bit, 0, vertexCount());
  else if (!sameShape)
    MarkLayout();
  ++version_;
  return true;
}

template <typename T>
bool Mesh::SetStreamRange(std::vector<T>& stream, int start, std::span<const T> values, std::uint32_t bit,
                          const char* what) {
  const size_t end = static_cast<size_t>(start) + values.size();
  if (start < 0 || end > stream.size()) {
    Log::Error("mesh {0}: {1} {2} from vertex {3} do not fit its {4}", name, values.size(), what, start, stream.size());
    return false;
  }
  std::copy(values.begin(), values.end(), stream.begin() + start);
  MarkRange(bit, start, static_cast<int>(end));
  ++version_;
  return true;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  SetStream(normals_, std::move(normals), kMeshNormals, "normals");
}
void Mesh::SetUVs(std::vector<Vector2> uvs) {
  SetStream(uvs_, std::move(uvs), kMeshUVs, "uvs");
}
void Mesh::SetColors(std::vector<Color> colors) {
  SetStream(colors_, std::move(colors), kMeshColors, "colours");
}

void Mesh::SetPositions(int start, std::span<const Vector3> positions) {
  SetStreamRange(positions_, start, positions, kMeshPositions, "positions");
}
void Mesh::SetNormals(int start, std::span<const Vector3> normals) {
  SetStreamRange(normals_, start, normals, kMeshNormals, "normals");
}
void Mesh::SetColors(int start, std::span<const Color> colors) {
  SetStreamRange(colors_, start, colors, kMeshColors, "colours");
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(positions_.size());
  const int count = vertexCount();
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int idx[3] = {triangles_[t], triangles_[t + 1], triangles_[t + 2]};
    if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0 || idx[0] >= count || idx[1] >= count || idx[2] >= count) continue;
    const Vector3 &a = positions_[idx[0]], &b = positions_[idx[1]], &c = positions_[idx[2]];
    // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
    const Vector3 face = Vector3::Cross(b - a, c - a).normalized();
    // Weighted by the triangle's angle at each corner, so how a face happens to be split into
    // triangles does not tilt the result.
    const Vector3* p[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      const Vector3 e1 = *p[(k + 1) % 3] - *p[k], e2 = *p[(k + 2) % 3] - *p[k];
      n[idx[k]] += face * (Vector3::Angle(e1, e2) * math::kDeg2Rad);
    }
  }
  for (Vector3& v : n) v = v.normalized();
  SetStream(normals_, std::move(n), kMeshNormals, "normals");
}

}  // namespace engine
