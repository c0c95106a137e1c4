#include "engine/core/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"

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
  if (SetStream(normals_, std::move(normals), kMeshNormals, "normals")) normalsCurrent_ = false;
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
  if (SetStreamRange(normals_, start, normals, kMeshNormals, "normals")) normalsCurrent_ = false;
}
void Mesh::SetColors(int start, std::span<const Color> colors) {
  SetStreamRange(colors_, start, colors, kMeshColors, "colours");
}

namespace {

// atan2(y, x) for y >= 0, in [0, pi], within 1e-5 rad: the angle at a triangle corner from twice the
// triangle's area (|e1 x e2|, the same for all three corners) and the dot of the corner's edges. One
// division instead of a sqrt and an acos.
inline float CornerAngle(float y, float x) {
  const float ax = std::fabs(x);
  const float hi = ax > y ? ax : y, lo = ax > y ? y : ax;
  if (!(hi > 0.0f)) return 0.0f;  // an edge of zero length
  const float z = lo / hi, z2 = z * z, z4 = z2 * z2;
  // atan(z) on [0, 1], the polynomial evaluated in two halves to shorten the chain.
  const float r = z * ((0.9998660f - 0.3302995f * z2) + z4 * ((0.1801410f - 0.0851330f * z2) + z4 * 0.0208351f));
  const float q = y > ax ? 0.5f * math::kPi - r : r;
  return x < 0.0f ? math::kPi - q : q;
}

// Unit length, or zero when too short to have a direction (as Vector3::normalized), with one division.
inline Vector3 Unit(const Vector3& v) {
  const float m = v.magnitude();
  return m > Vector3::kNormalizeEpsilon ? v * (1.0f / m) : Vector3::Zero();
}

}  // namespace

bool Mesh::ValidTriangle(size_t t) const {
  const int count = vertexCount();
  const int a = triangles_[3 * t], b = triangles_[3 * t + 1], c = triangles_[3 * t + 2];
  return a >= 0 && b >= 0 && c >= 0 && a < count && b < count && c < count;
}

void Mesh::MeasureTriangle(size_t t, Vector3 weighted[3]) const {
  const Vector3& a = positions_[static_cast<size_t>(triangles_[3 * t])];
  const Vector3& b = positions_[static_cast<size_t>(triangles_[3 * t + 1])];
  const Vector3& c = positions_[static_cast<size_t>(triangles_[3 * t + 2])];
  // Plain floats: this runs for every triangle around a dent, every step.
  const float abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
  const float bcx = c.x - b.x, bcy = c.y - b.y, bcz = c.z - b.z;
  const float acx = c.x - a.x, acy = c.y - a.y, acz = c.z - a.z;
  // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
  const float nx = aby * acz - abz * acy, ny = abz * acx - abx * acz, nz = abx * acy - aby * acx;
  const float area2 = std::sqrt(nx * nx + ny * ny + nz * nz);
  const float inv = area2 > Vector3::kNormalizeEpsilon ? 1.0f / area2 : 0.0f;
  const float fx = nx * inv, fy = ny * inv, fz = nz * inv;
  // Weighted by the triangle's angle at each corner, so how a face happens to be split into
  // triangles does not tilt the result.
  const float angle[3] = {
      CornerAngle(area2, abx * acx + aby * acy + abz * acz),
      CornerAngle(area2, -(abx * bcx + aby * bcy + abz * bcz)),
      CornerAngle(area2, acx * bcx + acy * bcy + acz * bcz),
  };
  for (int k = 0; k < 3; ++k) weighted[k] = Vector3(fx * angle[k], fy * angle[k], fz * angle[k]);
}

void Mesh::BuildTopology() const {
  const size_t count = positions_.size();
  const size_t triangles = triangles_.size() / 3;
  cornerStart_.assign(count + 1, 0);
  for (size_t t = 0; t < triangles; ++t)
    if (ValidTriangle(t))
      for (size_t k = 0; k < 3; ++k) ++cornerStart_[static_cast<size_t>(triangles_[3 * t + k]) + 1];
  for (size_t v = 0; v < count; ++v) cornerStart_[v + 1] += cornerStart_[v];
  corners_.assign(static_cast<size_t>(cornerStart_.back()), 0);
  std::vector<int> fill(cornerStart_.begin(), cornerStart_.end() - 1);
  // Triangles in order, so each vertex's corners come out ascending.
  for (size_t t = 0; t < triangles; ++t)
    if (ValidTriangle(t))
      for (size_t k = 0; k < 3; ++k)
        corners_[static_cast<size_t>(fill[static_cast<size_t>(triangles_[3 * t + k])]++)] = static_cast<int>(3 * t + k);
}

const std::vector<int>& Mesh::vertexCornerStart() const {
  if (cornerStart_.size() != positions_.size() + 1) BuildTopology();
  return cornerStart_;
}

const std::vector<int>& Mesh::vertexCorners() const {
  if (cornerStart_.size() != positions_.size() + 1) BuildTopology();
  return corners_;
}

void Mesh::RecalculateAllNormals(bool keepCorners) {
  std::vector<Vector3> n(positions_.size());
  const size_t triangles = triangles_.size() / 3;
  if (keepCorners) cornerWeighted_.assign(3 * triangles, Vector3::Zero());
  Vector3 local[3];
  // Summed per vertex in corner order; the partial recompute gathers in the same order, so both
  // give the same bits.
  for (size_t t = 0; t < triangles; ++t) {
    if (!ValidTriangle(t)) continue;
    Vector3* w = keepCorners ? &cornerWeighted_[3 * t] : local;
    MeasureTriangle(t, w);
    for (size_t k = 0; k < 3; ++k) n[static_cast<size_t>(triangles_[3 * t + k])] += w[k];
  }
  for (Vector3& v : n) v = Unit(v);
  SetStream(normals_, std::move(n), kMeshNormals, "normals");
  normalsCurrent_ = keepCorners;
}

void Mesh::RecalculateNormals() {
  RecalculateAllNormals(!cornerWeighted_.empty());
}

void Mesh::RecalculateNormals(std::span<const int> moved) {
  const int count = vertexCount();
  const size_t triangles = triangles_.size() / 3;
  if (!normalsCurrent_ || cornerWeighted_.size() != 3 * triangles || normals_.size() != positions_.size() ||
      2 * moved.size() > positions_.size()) {
    RecalculateAllNormals(true);
    return;
  }
  const std::vector<int>& start = vertexCornerStart();
  if (triangleStamp_.size() != triangles) triangleStamp_.assign(triangles, 0);
  if (vertexStamp_.size() != positions_.size()) vertexStamp_.assign(positions_.size(), 0);
  if (++stamp_ == 0) {
    std::fill(triangleStamp_.begin(), triangleStamp_.end(), 0u);
    std::fill(vertexStamp_.begin(), vertexStamp_.end(), 0u);
    stamp_ = 1;
  }
  // Only triangles with a moved corner change; every vertex of one needs its sum again.
  touched_.clear();
  int skipped = 0;
  for (int m : moved) {
    if (m < 0 || m >= count) {
      ++skipped;
      continue;
    }
    for (int c = start[static_cast<size_t>(m)]; c < start[static_cast<size_t>(m) + 1]; ++c) {
      const size_t t = static_cast<size_t>(corners_[static_cast<size_t>(c)]) / 3;
      if (triangleStamp_[t] == stamp_) continue;
      triangleStamp_[t] = stamp_;
      MeasureTriangle(t, &cornerWeighted_[3 * t]);
      for (size_t k = 0; k < 3; ++k) {
        const size_t v = static_cast<size_t>(triangles_[3 * t + k]);
        if (vertexStamp_[v] == stamp_) continue;
        vertexStamp_[v] = stamp_;
        touched_.push_back(static_cast<int>(v));
      }
    }
  }
  if (skipped > 0) Log::Error("mesh {0}: {1} moved vertices out of range of its {2}; skipped", name, skipped, count);
  int lo = count, hi = 0;
  for (int v : touched_) {
    Vector3 sum;
    for (int c = start[static_cast<size_t>(v)]; c < start[static_cast<size_t>(v) + 1]; ++c)
      sum += cornerWeighted_[static_cast<size_t>(corners_[static_cast<size_t>(c)])];
    normals_[static_cast<size_t>(v)] = Unit(sum);
    lo = std::min(lo, v);
    hi = std::max(hi, v + 1);
  }
  if (hi > lo) {
    MarkRange(kMeshNormals, lo, hi);
    ++version_;
  }
}

}  // namespace engine
