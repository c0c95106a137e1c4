/*
 * Stores terrain as a square grid of heights plus layer weights, answers height and weight queries
 * on it, and hands the same samples to Bullet as a height field. SetData() checks and copies the
 * data and raises the revision, which changes the shape key; CreateShape() then builds a shape
 * that shares that copy. World-space queries subtract worldOrigin() and continue in
 * corner-relative coordinates. Height queries split each cell along the same diagonal as Bullet,
 * so they agree with what bodies touch.
 */
#include "engine/physics/terrain_collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/scene/scene_object.h"

namespace engine {

// ---- TerrainData ----

void TerrainData::SetFlat(int res, float h) {
  // Two samples a side is the least that forms a cell.
  resolution = std::max(res, 2);
  heights.assign(static_cast<size_t>(resolution) * static_cast<size_t>(resolution), h);
}

bool TerrainData::IsValid() const {
  if (resolution < 2) {
    Log::Error("terrain resolution {0} is below 2", resolution);
    return false;
  }
  // Bullet reads resolution x resolution samples straight from this vector's memory, so a short
  // one would be read past its end.
  if (heights.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution)) {
    Log::Error("terrain has {0} height samples, expected {1}", heights.size(), resolution * resolution);
    return false;
  }
  // Written as a negated comparison so that NaN is rejected too.
  if (!(sizeX > 0) || !(sizeZ > 0)) {
    Log::Error("terrain size {0} x {1} is not positive", sizeX, sizeZ);
    return false;
  }
  if (layerCount > 0 && alphaWeights.size() != static_cast<size_t>(alphaWidth) * static_cast<size_t>(alphaHeight) *
                                                   static_cast<size_t>(layerCount)) {
    Log::Error("terrain weight map has {0} values, expected {1}", alphaWeights.size(),
               alphaWidth * alphaHeight * layerCount);
    return false;
  }
  return true;
}

float TerrainData::HeightSample(int x, int z) const {
  if (resolution < 2 || heights.empty()) return 0;
  x = std::clamp(x, 0, resolution - 1);
  z = std::clamp(z, 0, resolution - 1);
  const size_t i = static_cast<size_t>(z) * static_cast<size_t>(resolution) + static_cast<size_t>(x);
  // Covers data that has not been through IsValid() and has fewer samples than its resolution
  // implies.
  return i < heights.size() ? heights[i] : 0.0f;
}

float TerrainData::HeightAt(float x, float z) const {
  if (resolution < 2 || !(sizeX > 0) || !(sizeZ > 0)) return 0;
  const float cells = static_cast<float>(resolution - 1);
  const float gx = std::clamp(x / sizeX * cells, 0.0f, cells);
  const float gz = std::clamp(z / sizeZ * cells, 0.0f, cells);
  // Resolution 5 over 100 m puts x = 30 at gx 1.2, so cell 1 with u 0.2. At the far edge gx is 4
  // but the cell stays 3 with u 1, keeping ix + 1 on the grid.
  const int ix = std::min(static_cast<int>(gx), resolution - 2);
  const int iz = std::min(static_cast<int>(gz), resolution - 2);
  const float u = gx - static_cast<float>(ix), v = gz - static_cast<float>(iz);
  const float h00 = HeightSample(ix, iz), h10 = HeightSample(ix + 1, iz);
  const float h01 = HeightSample(ix, iz + 1), h11 = HeightSample(ix + 1, iz + 1);
  // Bullet splits each cell along the diagonal from (x+1, z) to (x, z+1).
  if (u + v <= 1.0f) return h00 + u * (h10 - h00) + v * (h01 - h00);
  // The far triangle is measured back from h11. For u 0.75, v 0.5 the weights are 0.25 h11, 0.25
  // h01 and 0.5 h10; on the diagonal both formulas agree, so there is no seam.
  return h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
}

int TerrainData::AlphaCellX(float x) const {
  if (alphaWidth <= 0 || !(sizeX > 0)) return 0;
  const float f = x / sizeX * static_cast<float>(alphaWidth);
  // Converting a float outside int's range is undefined, hence the clamp before the cast. With 4
  // cells over 100 m, x = 60 gives 2.4 and cell 2; x = 100 gives 4, limited to 3 below.
  const int cell = std::isfinite(f) ? static_cast<int>(std::clamp(f, -1e9f, 1e9f)) : 0;
  return std::clamp(cell, 0, alphaWidth - 1);
}

int TerrainData::AlphaCellZ(float z) const {
  if (alphaHeight <= 0 || !(sizeZ > 0)) return 0;
  const float f = z / sizeZ * static_cast<float>(alphaHeight);
  const int cell = std::isfinite(f) ? static_cast<int>(std::clamp(f, -1e9f, 1e9f)) : 0;
  return std::clamp(cell, 0, alphaHeight - 1);
}

std::vector<float> TerrainData::LayerWeightsAtCell(int cellX, int cellZ) const {
  if (layerCount <= 0 || alphaWidth <= 0 || alphaHeight <= 0) return {};
  cellX = std::clamp(cellX, 0, alphaWidth - 1);
  cellZ = std::clamp(cellZ, 0, alphaHeight - 1);
  // The weights of one cell lie side by side. With a width of 4 and 3 layers, cell (2, 1) starts
  // at (1 * 4 + 2) * 3 = 18 and takes 18 to 20.
  const size_t first = (static_cast<size_t>(cellZ) * static_cast<size_t>(alphaWidth) + static_cast<size_t>(cellX)) *
                       static_cast<size_t>(layerCount);
  if (first + static_cast<size_t>(layerCount) > alphaWeights.size()) return {};
  return std::vector<float>(
      alphaWeights.begin() + static_cast<std::ptrdiff_t>(first),
      alphaWeights.begin() + static_cast<std::ptrdiff_t>(first + static_cast<size_t>(layerCount)));
}

float TerrainData::minHeight() const {
  return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
}
float TerrainData::maxHeight() const {
  return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
}

// ---- TerrainCollider ----

namespace {

// A height field that keeps its samples alive.
class OwningHeightfield : public btHeightfieldTerrainShape {
 public:
  // The base is built before data_, so it reads the samples before the pointer is moved. The 1
  // makes y the up axis, and false selects the cell diagonal that HeightAt() relies on.
  OwningHeightfield(std::shared_ptr<const TerrainData> data)
      : btHeightfieldTerrainShape(data->resolution, data->resolution, data->heights.data(), data->minHeight(),
                                  data->maxHeight(), 1, false),
        data_(std::move(data)) {}

 private:
  // Bullet keeps only a raw pointer to the heights. This reference holds them for the shape's
  // lifetime, even after SetData() has replaced the collider's data.
  std::shared_ptr<const TerrainData> data_;
};

}  // namespace

void TerrainCollider::SetData(std::shared_ptr<const TerrainData> data) {
  if (data && !data->IsValid()) {
    Log::Error("[{0}] terrain data rejected", object().name());
    data = nullptr;
  }
  // The private copy keeps later edits by the caller from changing samples under a live shape.
  // Rejected data clears the terrain instead of keeping the old one.
  data_ = data ? std::make_shared<const TerrainData>(*data) : nullptr;
  // Raised for null data as well, so the old shape does not stay current.
  ++revision_;
}

Vector3 TerrainCollider::worldOrigin() const {
  // Uses position only; the object's rotation and scale have no effect on terrain.
  return transform().position() + (data_ ? data_->origin : Vector3());
}

float TerrainCollider::SampleHeight(float worldX, float worldZ) const {
  if (!data_) return 0;
  const Vector3 o = worldOrigin();
  return o.y + data_->HeightAt(worldX - o.x, worldZ - o.z);
}

std::vector<float> TerrainCollider::LayerWeightsAt(float worldX, float worldZ) const {
  if (!data_) return {};
  const Vector3 o = worldOrigin();
  return data_->LayerWeightsAtCell(data_->AlphaCellX(worldX - o.x), data_->AlphaCellZ(worldZ - o.z));
}

Vector3 TerrainCollider::shapeOffset() const {
  if (!data_) return {};
  // Bullet centres a height field on the middle of its extents and height range. A 100 x 100 m
  // terrain with heights from 2 to 10 needs an offset of (50, 6, 50) from its corner.
  return data_->origin +
         Vector3(data_->sizeX * 0.5f, (data_->minHeight() + data_->maxHeight()) * 0.5f, data_->sizeZ * 0.5f);
}

detail::ShapeKey TerrainCollider::shapeKey() const {
  detail::ShapeKey k;
  // The scale is left out of the key because CreateShape() ignores it.
  k.revision = revision_;
  return k;
}

btCollisionShape* TerrainCollider::CreateShape(const Vector3&, bool onBody) const {
  if (!data_) return nullptr;
  if (onBody) {
    Log::Error("[{0}] a terrain collider cannot move with a body; it collides with nothing", object().name());
    return nullptr;
  }
  auto* shape = new OwningHeightfield(data_);
  const float cells = static_cast<float>(data_->resolution - 1);
  // Unscaled samples lie 1 unit apart, so 5 samples over 100 m need a scale of 25. Heights are
  // already in metres and keep 1.
  shape->setLocalScaling(btVector3(data_->sizeX / cells, 1.0f, data_->sizeZ / cells));
  return shape;
}

}  // namespace engine
