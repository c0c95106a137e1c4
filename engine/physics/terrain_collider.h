#pragma once
// Terrain: a height field with texture-layer weight maps.
//
// Terrain space: x and z run from the terrain's corner (`origin`), y is up; terrains are never
// rotated or scaled. The corner's world position is the collider object's position plus
// TerrainData::origin (so with the object at the world origin, `origin` is the corner's world
// position).
#include <memory>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/physics/collider.h"

namespace engine {

struct TerrainData {
  Vector3 origin;        // corner (smallest x and z) relative to the object's position (m)
  float sizeX = 100.0f;  // extent along x (m)
  float sizeZ = 100.0f;  // extent along z (m)
  // Height samples: `resolution` x `resolution` on a regular grid spanning the size, row by row along
  // z: heights[z * resolution + x], in m above origin.y. Resolution is at least 2.
  int resolution = 0;
  std::vector<float> heights;
  // Texture-layer weights: alphaWidth (along x) by alphaHeight (along z) cells, `layerCount` weights
  // per cell: alphaWeights[(z * alphaWidth + x) * layerCount + layer].
  int alphaWidth = 0;
  int alphaHeight = 0;
  int layerCount = 0;
  std::vector<float> alphaWeights;

  // Fills a flat terrain of the given resolution at height `h`.
  void SetFlat(int resolution, float h);
  // Sample (x, z) of the grid (clamped).
  float HeightSample(int x, int z) const;
  // Surface height (m above origin.y) at terrain-space point (x, z) measured from the corner,
  // interpolated over the same two triangles per grid cell that physics collides with; points outside
  // are clamped to the edge.
  float HeightAt(float x, float z) const;
  // The weight cell under terrain-space point (x, z) from the corner: cell index = truncation toward
  // zero of x / sizeX * alphaWidth (likewise z), clamped to the map.
  int AlphaCellX(float x) const;
  int AlphaCellZ(float z) const;
  std::vector<float> LayerWeightsAtCell(int cellX, int cellZ) const;
  // Checks sizes and counts; logs what is wrong.
  bool IsValid() const;
  float minHeight() const;
  float maxHeight() const;
};

class TerrainCollider : public Collider {
 public:
  // Takes a copy; the shape is rebuilt at the next step.
  void SetData(std::shared_ptr<const TerrainData> data);
  const std::shared_ptr<const TerrainData>& data() const { return data_; }

  // World height of the surface under (worldX, worldZ): the terrain's world corner height plus the
  // interpolated sample. 0 without data.
  float SampleHeight(float worldX, float worldZ) const;
  // Weights of the texture layers in the cell under (worldX, worldZ); empty without a weight map.
  std::vector<float> LayerWeightsAt(float worldX, float worldZ) const;
  // World position of the corner.
  Vector3 worldOrigin() const;

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeOffset() const override;
  bool axisAligned() const override { return true; }

  std::shared_ptr<const TerrainData> data_;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
