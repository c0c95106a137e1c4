/*
 * Answers what surface settings apply to a ground type and which ground entity an object carries.
 * AwakeSingleton indexes the configs by type and picks the default, which the static lookups then
 * reach through the runtime's single instance. Without an instance they log an error and fall back
 * to a blank config or null.
 */
#include "game/vehicle/ground_detection.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/vehicle/ground_entity.h"

namespace game {

const GroundConfig& GroundDetection::BlankConfig() {
  // Static, so the references and the pointer handed out stay valid.
  static const GroundConfig blank;
  return blank;
}

void GroundDetection::AwakeSingleton() {
  configsDict_.clear();
  for (const GroundConfig& config : Configs) {
    // The first config of a type wins; later duplicates are logged and dropped.
    if (configsDict_.count(config.GroundType)) {
      engine::Log::Error("Has duplicate type configs");
      continue;
    }
    configsDict_.emplace(config.GroundType, config);
  }
  auto it = configsDict_.find(DefaultGroundType);
  if (it != configsDict_.end()) {
    // Points into configsDict_, so it has to be set after the dictionary is filled and again
    // whenever that is cleared.
    defaultGroundConfig_ = &it->second;
  } else {
    engine::Log::Error("[{0}] GroundDetection without a config for its default type {1}", object().name(),
                       DefaultGroundType);
    defaultGroundConfig_ = &BlankConfig();
  }
}

const GroundConfig& GroundDetection::GetDefaultGroundConfig(engine::Scene& scene) {
  engine::Runtime& runtime = scene.runtime();
  if (!Instance(runtime)) {
    const engine::Template& tmpl = B::ResourcesSettings(runtime).DefaultGroundDetection;
    if (tmpl) {
      scene.Instantiate(tmpl);
      engine::Log::Info("GroundDetection has been created");
    }
    // Asked again because the template may be unset or may not have brought up an instance.
    if (!Instance(runtime)) {
      engine::Log::Error("Scene without GroundDetection");
      return BlankConfig();
    }
  }
  return Instance(runtime)->DefaultGroundConfig();
}

const GroundConfig& GroundDetection::GetGroundConfig(engine::Scene& scene, game::GroundType type) {
  GroundDetection* self = Instance(scene.runtime());
  if (!self) {
    engine::Log::Error("Scene without GroundDetection");
    return BlankConfig();
  }
  auto it = self->configsDict_.find(type);
  return it != self->configsDict_.end() ? it->second : *self->defaultGroundConfig_;
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::SceneObject& object) {
  GroundDetection* self = Instance(object.scene().runtime());
  if (!self) {
    engine::Log::Error("Scene without GroundDetection");
    return nullptr;
  }
  auto it = self->groundsDictionary_.find(&object);
  // An address can be reused by a later object, so an entry counts only if its stored handle still
  // leads to this one.
  if (it != self->groundsDictionary_.end() && it->second.object.get() == &object) return it->second.entity.get();
  CachedEntity entry{&object, object.GetComponent<IGroundEntity>()};
  IGroundEntity* entity = entry.entity.get();
  // Null results are stored too, which spares objects without a ground entity a repeated component
  // search.
  self->groundsDictionary_[&object] = std::move(entry);
  return entity;
}

}  // namespace game
