#pragma once
// The scene's ground registry: one surface record per ground type, and a cache of which ground
// objects carry an IGroundEntity. Wheels ask it for the surface under them every physics step.
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "game/core/singleton.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class IGroundEntity;

class GroundDetection : public Singleton<GroundDetection> {
 public:
  game::GroundType DefaultGroundType = game::GroundType::Asphalt;  // surface where nothing else applies
  std::vector<GroundConfig> Configs;  // the scene's surface records; one per type, the first one counts

  // The default surface. A scene without a registry gets one made from the vehicle settings'
  // DefaultGroundDetection template (into `scene`) on first request.
  static const GroundConfig& GetDefaultGroundConfig(engine::Scene& scene);
  // The record for `type`, or the default one when the scene has none for it. Without a registry:
  // an error and a blank record (stiffness 0).
  static const GroundConfig& GetGroundConfig(engine::Scene& scene, game::GroundType type);
  // The object's ground entity (asked of its runtime's registry), or none; the answer is remembered
  // per object.
  static IGroundEntity* GetGroundEntity(engine::SceneObject& object);

  // Blank record handed out when there is nothing better.
  static const GroundConfig& BlankConfig();

  const GroundConfig& DefaultGroundConfig() const { return *defaultGroundConfig_; }

 protected:
  void AwakeSingleton() override;

 private:
  struct CachedEntity {
    engine::Ref<engine::SceneObject> object;  // tells a reused address from the object we saw
    engine::Ref<IGroundEntity> entity;
  };

  std::map<game::GroundType, GroundConfig> configsDict_;  // node-based: records keep their address
  const GroundConfig* defaultGroundConfig_ = &BlankConfig();
  std::unordered_map<const engine::SceneObject*, CachedEntity> groundsDictionary_;
};

}  // namespace game
