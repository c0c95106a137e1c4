/*
 * Answers which surface lies at a world position, with one type for a whole object or a lookup in
 * a grid of dominant texture layers. CacheDominantTextures fills that grid ahead of play, and
 * OnCreate builds the layer-to-type map and takes the grid's origin. A terrain query then goes
 * from position to cell, layer and type, and GroundDetection turns the type into a record.
 */
#include "game/vehicle/ground_entity.h"

#include "engine/core/log.h"
#include "engine/physics/terrain_collider.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/ground_detection.h"

namespace game {

const GroundConfig& ObjectGroundEntity::GetGroundConfig(const engine::Vector3&) {
  return GroundDetection::GetGroundConfig(scene(), GroundType);
}

void TerrainGroundEntity::OnCreate() {
  groundConfigsDictionary_.clear();
  for (const TerrainGroundConfig& entry : GroundConfigs) {
    // The first entry for a layer wins; later ones are reported and skipped.
    if (groundConfigsDictionary_.count(entry.TextureIndex)) {
      engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                         static_cast<int>(entry.TextureIndex));
      continue;
    }
    groundConfigsDictionary_.emplace(entry.TextureIndex, entry.GroundType);
  }
  terrain_ = GetComponent<engine::TerrainCollider>();
  if (!terrain_) {
    engine::Log::Error("[{0}] TerrainGroundEntity without TerrainCollider", object().name());
    // Queries use only the stored grid and this origin, so they still work without a collider.
    terrainPos_ = transform().position();
    return;
  }
  terrainData_ = terrain_->data();
  terrainPos_ = terrain_->worldOrigin();
}

const GroundConfig& TerrainGroundEntity::GetGroundConfig(const engine::Vector3& position) {
  const size_t cells = static_cast<size_t>(AlphaMapWidth > 0 ? AlphaMapWidth : 0) *
                       static_cast<size_t>(AlphaMapHeight > 0 ? AlphaMapHeight : 0);
  // Keeps the divisions below off zero and the index inside the table; a table shorter than the
  // grid counts as none.
  if (StepX <= 0.0f || StepZ <= 0.0f || cells == 0 || DominateTextures.size() < cells)
    return GroundDetection::GetDefaultGroundConfig(scene());
  // Tested as floats, before truncation, so the strip just outside the near edges stays off the grid.
  const float fx = (position.x - terrainPos_.x) / StepX;
  const float fz = (position.z - terrainPos_.z) / StepZ;
  // Written as a negated test so that a NaN coordinate also fails and never reaches the integer
  // casts.
  if (!(fx >= 0.0f && fx < static_cast<float>(AlphaMapWidth) && fz >= 0.0f && fz < static_cast<float>(AlphaMapHeight)))
    return GroundDetection::GetDefaultGroundConfig(scene());
  const int ix = static_cast<int>(fx);
  const int iz = static_cast<int>(fz);
  // Must match the layout written by CacheDominantTextures: with AlphaMapHeight 4, cell x 2, z 1
  // is entry 4 * 2 + 1 = 9.
  const std::uint8_t layer = DominateTextures[static_cast<size_t>(AlphaMapHeight) * ix + iz];
  auto it = groundConfigsDictionary_.find(layer);
  return GroundDetection::GetGroundConfig(scene(), it != groundConfigsDictionary_.end() ? it->second : DefaultType);
}

void TerrainGroundEntity::CacheDominantTextures() {
  // terrain_ is empty until OnCreate has run, so the collider is looked up directly then.
  engine::TerrainCollider* terrain = terrain_ ? terrain_.get() : GetComponent<engine::TerrainCollider>();
  const engine::TerrainData* data = terrain && terrain->data() ? terrain->data().get() : nullptr;
  // Returns before any field is written, so a failed run leaves the previous table as it was.
  if (!data || data->alphaWidth <= 0 || data->alphaHeight <= 0) {
    engine::Log::Error("[{0}] TerrainGroundEntity: no terrain weight map to cache", object().name());
    return;
  }
  AlphaMapWidth = data->alphaWidth;
  AlphaMapHeight = data->alphaHeight;
  StepX = data->sizeX / static_cast<float>(AlphaMapWidth);
  StepZ = data->sizeZ / static_cast<float>(AlphaMapHeight);
  DominateTextures.assign(static_cast<size_t>(AlphaMapWidth) * static_cast<size_t>(AlphaMapHeight), 0);
  for (int x = 0; x < AlphaMapWidth; ++x) {
    for (int z = 0; z < AlphaMapHeight; ++z) {
      const std::vector<float> weights = data->LayerWeightsAtCell(x, z);
      // Strictly greater: ties, and a cell with no weight at all, keep the lower layer.
      int dominant = 0;
      // Weights 0.2, 0.5, 0.5 give layer 1.
      for (int layer = 1; layer < static_cast<int>(weights.size()); ++layer)
        if (weights[static_cast<size_t>(layer)] > weights[static_cast<size_t>(dominant)]) dominant = layer;
      DominateTextures[static_cast<size_t>(AlphaMapHeight) * x + z] = static_cast<std::uint8_t>(dominant);
    }
  }
  engine::Log::Info("Dominant textures cached");
}

}  // namespace game
