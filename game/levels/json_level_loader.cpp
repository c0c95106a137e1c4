/*
 * Turns level records into scene objects. LoadLevel reads a numbered level and passes it to
 * BuildLevel, which checks the configuration, stores the record, lets Place create the object
 * tree, attaches the level's pairs and then tells the subscribers. Place relies on that
 * configuration check. References to the created objects add up in loadedObjects_ over successive
 * loads.
 */
#include "game/levels/json_level_loader.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/flow/player_data.h"
#include "game/levels/game_utils.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_extra_info.h"
#include "game/levels/json_level_reader.h"

namespace game {

namespace {
void LogConfigError() {
  engine::Log::Error(
      "LevelForge Error: Please check the config file. You have to specify not null prefabs with a valid ID. The "
      "prefabs count must be greater than 0");
}
}  // namespace

void JSONLevelLoader::OnCreate() {
  // A second loader takes its whole object with it, not just itself.
  if (JSONLevelLoader* first = Instance(runtime()); first && first != this) {
    scene().Destroy(object());
    // Leaves before the base OnCreate, so the extra loader does not go through the singleton's
    // set-up.
    return;
  }
  Singleton<JSONLevelLoader>::OnCreate();
}

void JSONLevelLoader::AwakeSingleton() {
  // The stored number counts from 0, so a stored 0 loads level 1. currLevel only switches the load
  // on; its value does not choose the level.
  if (loadLevelOnPlay && currLevel > 0) LoadLevel(Read(runtime().store(), keys::kCurrentLevel) + 1);
}

engine::SubscriptionId JSONLevelLoader::SubscribeLoadedEvent(std::function<void()> callback) {
  engine::SubscriptionId id = loaded_.Subscribe(callback);
  if (isLoaded_) callback();
  return id;
}

const LevelForgeConfig* JSONLevelLoader::GetConfig() {
  // Filled in on first use and then kept; a folder set beforehand wins.
  if (config && config->folder.empty())
    config->folder = runtime().resources().textRoot() / LevelForgeConfig::kFolderName;
  return config.get();
}

void JSONLevelLoader::LoadLevel(int levelNumber) {
  const LevelForgeConfig* cfg = GetConfig();
  if (!cfg) return LogConfigError();  // without one there are no files to read either
  std::optional<LevelJSON> level = JSONLevelReader::ReadLevel(*cfg, levelNumber);
  if (!level) {
    engine::Log::Error("LevelForge Error: Level {0} not found", levelNumber);
    return;
  }
  BuildLevel(std::move(*level));
}

void JSONLevelLoader::BuildLevel(LevelJSON level) {
  const LevelForgeConfig* cfg = GetConfig();
  // Checked before anything is stored, so a refused level leaves currLevelJSON_ as it was.
  if (!GameUtils::ArePrefabsValidInJSONConfig(cfg)) return LogConfigError();
  currLevelJSON_ = std::move(level);
  std::vector<std::string> notPlaced;
  {
    // The instances' creation hooks run once the whole tree stands, each seeing its final pose.
    engine::Scene::CreationBatch batch(scene());
    // The batch lasts to the end of this block, so the instances' hooks run before the level's own
    // pairs are attached below.
    for (const LevelJSONGameObject& entry : currLevelJSON_->objects) Place(entry, transform(), notPlaced);
  }
  if (!notPlaced.empty()) {
    std::string ids;
    for (const std::string& id : notPlaced) ids += (ids.empty() ? "" : ", ") + id;
    engine::Log::Error(
        "LevelForge Error: Some objects were not instantiated because they were not in the config prefab list.Objects "
        "in error: {0}",
        ids);
  }
  if (!currLevelJSON_->ex.empty()) {
    // One holder serves all loads: a later level's pairs replace the earlier ones, and a level
    // without pairs leaves the holder as it is.
    JSONExtraInfo* holder = object().GetComponent<JSONExtraInfo>();
    if (!holder) holder = &object().AddComponent<JSONExtraInfo>();
    holder->InitExtraInfo(currLevelJSON_->ex);
    extraInfoCntrl_ = holder;
  }
  // IsLoaded() is still false during the first load's callbacks, so a subscriber added from inside
  // one is not called by SubscribeLoadedEvent itself.
  loaded_.SafeInvoke();
  isLoaded_ = true;
}

void JSONLevelLoader::Place(const LevelJSONGameObject& entry, engine::Transform& parent,
                            std::vector<std::string>& notPlaced) {
  const BuilderConfigPrefab* prefab = nullptr;
  // If two templates share an id, the first one is used.
  for (const BuilderConfigPrefab& p : config->prefabs)
    if (p.id == entry.n) {
      prefab = &p;
      break;
    }
  if (!prefab) {
    bool named = false;
    for (const std::string& id : notPlaced) named = named || id == entry.n;
    // An unknown id is listed once however many entries use it. Returning here skips the entry's
    // children too, as they would have no parent.
    if (!named) notPlaced.push_back(entry.n);
    return;
  }
  engine::SceneObject* instance = scene().Instantiate(prefab->prefab, &parent);
  if (!instance) return;
  engine::Transform& t = instance->transform();
  t.SetLocalPosition(HelperExtensions::ToVector3(entry.pos));
  t.SetLocalRotation(HelperExtensions::ToQuaternion(entry.rot));
  // A file that leaves the scale out means an unscaled object, not a flat one.
  t.SetLocalScale(HelperExtensions::ToVector3(entry.sc, engine::Vector3::One()));
  // Recorded before the recursion below, which is what puts parents ahead of their children.
  loadedObjects_.push_back(&t);
  if (!entry.ex.empty()) instance->AddComponent<JSONExtraInfo>().InitExtraInfo(entry.ex);
  for (const LevelJSONGameObject& child : entry.c) Place(child, t, notPlaced);
}

// extraInfoCntrl_ stays empty until a level with pairs has been built; this query and the ones
// below then return an empty result.
std::vector<LevelJSONExtraInfo> JSONLevelLoader::GetAllExtraInfo() const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetAllExtraInfo() : std::vector<LevelJSONExtraInfo>{};
}
std::optional<LevelJSONExtraInfo> JSONLevelLoader::GetExtraInfo(std::string_view id) const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetExtraInfo(id) : std::nullopt;
}
std::optional<int> JSONLevelLoader::GetInt(std::string_view id) const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetInt(id) : std::nullopt;
}
std::optional<double> JSONLevelLoader::GetDouble(std::string_view id) const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetDouble(id) : std::nullopt;
}
std::optional<float> JSONLevelLoader::GetFloat(std::string_view id) const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetFloat(id) : std::nullopt;
}
std::optional<std::string> JSONLevelLoader::GetString(std::string_view id) const {
  return extraInfoCntrl_ ? extraInfoCntrl_->GetString(id) : std::nullopt;
}

}  // namespace game
