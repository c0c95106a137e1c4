/*
 * Applies edits to a mesh's vertex streams and derives its bounds, vertex-to-triangle adjacency
 * and smooth normals. Stream edits are checked first, then stored, recorded in dirty_ for the GPU
 * copy and counted in version_. Bounds and adjacency are built on demand and cached in mutable
 * members, so const calls can write to the object. A full normal recompute can keep the cross
 * product of each triangle; the partial one then refreshes those around moved vertices and re-sums
 * the normals they feed.
 */
#include "engine/core/mesh.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void Mesh::RecalculateBounds() const {
  if (positions_.empty()) {
    bounds_ = {};
  } else {
    // Seeded from the first vertex rather than zero, so the origin is not pulled into the box.
    Vector3 lo = positions_[0], hi = positions_[0];
    for (const Vector3& p : positions_) lo = Vector3::Min(lo, p), hi = Vector3::Max(hi, p);
    bounds_ = Bounds::FromMinMax(lo, hi);
  }
  // The offset of one makes the initial boundsVersion_ of 0 count as stale on a new mesh, whose
  // version_ is also 0.
  boundsVersion_ = version_ + 1;
}

void Mesh::MarkRange(std::uint32_t streams, int begin, int end) {
  // A layout change already uploads everything again, so a range would add nothing.
  if (dirty_.layout) return;
  // The stored range means something only once a vertex stream is marked; SetTriangles sets its
  // bit without one. All edited streams share a single range: positions [10, 20) and then normals
  // [50, 60) leave [10, 60) for both.
  if (dirty_.streams & ~kMeshTriangles) {
    dirty_.vertexBegin = begin < dirty_.vertexBegin ? begin : dirty_.vertexBegin;
    dirty_.vertexEnd = end > dirty_.vertexEnd ? end : dirty_.vertexEnd;
  } else {
    dirty_.vertexBegin = begin;
    dirty_.vertexEnd = end;
  }
  dirty_.streams |= streams;
}

// Replaces a whole stream. An empty vector is accepted and removes the stream; a wrong length is
// refused before anything changes.
template <typename T>
bool Mesh::SetStream(std::vector<T>& stream, std::vector<T>&& values, std::uint32_t bit, const char* what) {
  if (!values.empty() && values.size() != positions_.size()) {
    Log::Error("mesh {0}: {1} {2} for {3} vertices; kept the old ones", name, values.size(), what, positions_.size());
    return false;
  }
  // Must be read before the move replaces the old contents. Equal lengths are an in-place edit of
  // the full range, while a change between empty and filled alters the set of streams and so the
  // layout.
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
  // A negative start wraps here: -1 with 3 values gives 2, which could pass the size test, hence
  // the separate check on start.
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
  // Normals set by hand no longer match the kept face results, so the next partial recompute must
  // start over.
  if (SetStream(normals_, std::move(normals), kMeshNormals, "normals")) normalsCurrent_ = false;
}
void Mesh::SetUVs(std::vector<Vector2> uvs) {
  SetStream(uvs_, std::move(uvs), kMeshUVs, "uvs");
}
void Mesh::SetColors(std::vector<Color> colors) {
  SetStream(colors_, std::move(colors), kMeshColors, "colours");
}

// Leaves normalsCurrent_ alone, unlike replacing the positions whole. The caller can then pass
// these vertices to RecalculateNormals(moved).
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

// Unit length, or zero when too short to have a direction (as Vector3::normalized), with one division.
inline Vector3 Unit(const Vector3& v) {
  const float m = v.magnitude();
  // A NaN length fails the comparison and gives zero too.
  return m > Vector3::kNormalizeEpsilon ? v * (1.0f / m) : Vector3::Zero();
}

}  // namespace

// Indices are not checked when triangles are set, so code walking the triangle list must ask this
// before using them on a vertex array.
bool Mesh::ValidTriangle(size_t t) const {
  const int count = vertexCount();
  const int a = triangles_[3 * t], b = triangles_[3 * t + 1], c = triangles_[3 * t + 2];
  return a >= 0 && b >= 0 && c >= 0 && a < count && b < count && c < count;
}

// Reads the indices unchecked; the triangle must have passed ValidTriangle. A degenerate triangle
// gives zero and so adds nothing to a normal.
Vector3 Mesh::FaceCross(size_t t) const {
  const Vector3& a = positions_[static_cast<size_t>(triangles_[3 * t])];
  const Vector3& b = positions_[static_cast<size_t>(triangles_[3 * t + 1])];
  const Vector3& c = positions_[static_cast<size_t>(triangles_[3 * t + 2])];
  // Plain floats: this runs for every triangle around a dent, every step.
  const float abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
  const float acx = c.x - a.x, acy = c.y - a.y, acz = c.z - a.z;
  // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front, and its
  // length is twice the area, which is the weight.
  return Vector3(aby * acz - abz * acy, abz * acx - abx * acz, abx * acy - aby * acx);
}

void Mesh::BuildTopology() const {
  const size_t count = positions_.size();
  const size_t triangles = triangles_.size() / 3;
  // Counts go one slot late so that the running sum turns them into start offsets. Triangles (0,
  // 1, 2) and (2, 1, 3) give starts 0, 1, 3, 5, 6 and corners 0, 1, 4, 2, 3, 5.
  cornerStart_.assign(count + 1, 0);
  for (size_t t = 0; t < triangles; ++t)
    if (ValidTriangle(t))
      for (size_t k = 0; k < 3; ++k) ++cornerStart_[static_cast<size_t>(triangles_[3 * t + k]) + 1];
  for (size_t v = 0; v < count; ++v) cornerStart_[v + 1] += cornerStart_[v];
  corners_.assign(static_cast<size_t>(cornerStart_.back()), 0);
  // Write cursor per vertex, copied so that cornerStart_ keeps the starts.
  std::vector<int> fill(cornerStart_.begin(), cornerStart_.end() - 1);
  // Triangles in order, so each vertex's corners come out ascending.
  for (size_t t = 0; t < triangles; ++t)
    if (ValidTriangle(t))
      for (size_t k = 0; k < 3; ++k)
        corners_[static_cast<size_t>(fill[static_cast<size_t>(triangles_[3 * t + k])]++)] = static_cast<int>(3 * t + k);
}

const std::vector<int>& Mesh::vertexCornerStart() const {
  // A built table has one entry more than there are vertices, even for an empty mesh, so a cleared
  // one fails this test and is rebuilt.
  if (cornerStart_.size() != positions_.size() + 1) BuildTopology();
  return cornerStart_;
}

const std::vector<int>& Mesh::vertexCorners() const {
  // Tests cornerStart_ because corners_ can rightly be empty after a build.
  if (cornerStart_.size() != positions_.size() + 1) BuildTopology();
  return corners_;
}

void Mesh::RecalculateAllNormals(bool keepFaces) {
  const size_t count = positions_.size();
  const size_t triangles = triangles_.size() / 3;
  // Summed in place when the stream already has the right length: no new buffer per recompute.
  const bool inPlace = normals_.size() == count && count > 0;
  std::vector<Vector3> fresh;
  if (inPlace)
    std::fill(normals_.begin(), normals_.end(), Vector3::Zero());
  else
    fresh.assign(count, Vector3::Zero());
  Vector3* n = inPlace ? normals_.data() : fresh.data();
  // Skipped triangles keep a zero entry, so indices still line up with triangles_.
  if (keepFaces) faceCross_.assign(triangles, Vector3::Zero());
  // Summed per vertex in triangle order; the partial recompute gathers in the same order, so both
  // give the same bits.
  for (size_t t = 0; t < triangles; ++t) {
    if (!ValidTriangle(t)) continue;
    const Vector3 f = FaceCross(t);
    if (keepFaces) faceCross_[t] = f;
    n[triangles_[3 * t]] += f;
    n[triangles_[3 * t + 1]] += f;
    n[triangles_[3 * t + 2]] += f;
  }
  // A vertex that no valid triangle uses ends with a zero normal.
  for (size_t v = 0; v < count; ++v) n[v] = Unit(n[v]);
  if (inPlace) {
    // The sums were written straight into the stream, bypassing SetStream, so the range and
    // version are updated here.
    MarkRange(kMeshNormals, 0, vertexCount());
    ++version_;
  } else {
    SetStream(normals_, std::move(fresh), kMeshNormals, "normals");
  }
  // Partial recomputes may build on this result only if the face products were stored with it.
  normalsCurrent_ = keepFaces;
}

void Mesh::RecalculateNormals() {
  // Face products exist only after a partial recompute was requested, so other meshes do not pay
  // for the memory.
  RecalculateAllNormals(!faceCross_.empty());
}

void Mesh::RecalculateNormals(std::span<const int> moved) {
  const int count = vertexCount();
  const size_t triangles = triangles_.size() / 3;
  // Falls back to a full pass when kept results are unusable or more than half the vertices moved:
  // of 100, 50 stay partial and 51 do not. Vertices moved but missing from `moved` would keep
  // stale faces.
  if (!normalsCurrent_ || faceCross_.size() != triangles || normals_.size() != positions_.size() ||
      2 * moved.size() > positions_.size()) {
    RecalculateAllNormals(true);
    return;
  }
  // This call also makes sure corners_ is built, which the loops below read directly.
  const std::vector<int>& start = vertexCornerStart();
  if (triangleStamp_.size() != triangles) triangleStamp_.assign(triangles, 0);
  if (vertexStamp_.size() != positions_.size()) vertexStamp_.assign(positions_.size(), 0);
  // Raising one number unmarks all entries without clearing the arrays. Zero means not visited, so
  // when the counter wraps both are wiped and it restarts at 1.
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
      // Corner numbers are triangle * 3 + corner, so corner 4 belongs to triangle 1.
      const size_t t = static_cast<size_t>(corners_[static_cast<size_t>(c)]) / 3;
      if (triangleStamp_[t] == stamp_) continue;
      triangleStamp_[t] = stamp_;
      // Needs no validity check, since the adjacency leaves out triangles with bad indices.
      faceCross_[t] = FaceCross(t);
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
  // Runs after all face products are refreshed, because a vertex may share several changed
  // triangles. Summing afresh, not adjusting the old normal, avoids rounding drift and matches the
  // full pass.
  for (int v : touched_) {
    Vector3 sum;
    for (int c = start[static_cast<size_t>(v)]; c < start[static_cast<size_t>(v) + 1]; ++c)
      sum += faceCross_[static_cast<size_t>(corners_[static_cast<size_t>(c)]) / 3];
    normals_[static_cast<size_t>(v)] = Unit(sum);
    lo = std::min(lo, v);
    hi = std::max(hi, v + 1);
  }
  // False when nothing was touched, which leaves version_ as it was. Otherwise one range spans the
  // lot: vertices 3 and 40 mark [3, 41).
  if (hi > lo) {
    MarkRange(kMeshNormals, lo, hi);
    ++version_;
  }
}

}  // namespace engine
