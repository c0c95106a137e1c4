#pragma once
// What a ground object tells a wheel about its surface: one type for a whole object, or, on a
// terrain, the surface of the painted texture layer that dominates the cell under the wheel.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class TerrainCollider;
struct TerrainData;
}  // namespace engine

namespace game {

class IGroundEntity : public engine::Component {
 public:
  // The surface at a world position.
  virtual const GroundConfig& GetGroundConfig(const engine::Vector3& position) = 0;
};

class ObjectGroundEntity : public IGroundEntity {
 public:
  game::GroundType GroundType = game::GroundType::Default;  // the whole object is this surface

  const GroundConfig& GetGroundConfig(const engine::Vector3& position) override;
};

struct TerrainGroundConfig {
  std::string Caption;            // label for editing
  std::uint8_t TextureIndex = 0;  // texture layer of the terrain
  game::GroundType GroundType = game::GroundType::Default;
};

class TerrainGroundEntity : public IGroundEntity {
 public:
  game::GroundType DefaultType = game::GroundType::Default;  // surface of layers without an entry
  std::vector<TerrainGroundConfig> GroundConfigs;            // texture layer -> surface; the first entry counts

  // Built ahead of play by CacheDominantTextures and stored with the entity: the dominant texture
  // layer of every cell of the weight grid, x-major (index = AlphaMapHeight * x + z).
  std::vector<std::uint8_t> DominateTextures;
  float StepX = 0.0f;      // world size of one cell along x (m)
  float StepZ = 0.0f;      // world size of one cell along z (m)
  int AlphaMapWidth = 0;   // cells along x
  int AlphaMapHeight = 0;  // cells along z

  void OnCreate() override;

  // Off the grid (or with no table) the scene's default surface.
  const GroundConfig& GetGroundConfig(const engine::Vector3& position) override;

  // Authoring step: fills the table from the terrain's weight map.
  void CacheDominantTextures();

  engine::TerrainCollider* Terrain() const { return terrain_.get(); }
  engine::Vector3 TerrainPos() const { return terrainPos_; }

 private:
  std::map<std::uint8_t, game::GroundType> groundConfigsDictionary_;
  engine::Ref<engine::TerrainCollider> terrain_;
  std::shared_ptr<const engine::TerrainData> terrainData_;
  engine::Vector3 terrainPos_;
};

}  // namespace game
