#pragma once
// Builds a level from the level files into the running scene: one instance of the configured
// template per object entry, placed under its parent, children recursively, each entry's pairs on a
// JSONExtraInfo of its instance, the level's own pairs on the loader's. One loader per scene.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/event.h"
#include "engine/scene/ref.h"
#include "game/core/singleton.h"
#include "game/levels/level_forge_config.h"
#include "game/levels/level_json.h"

namespace game {

class JSONExtraInfo;

class JSONLevelLoader : public Singleton<JSONLevelLoader> {
 public:
  std::shared_ptr<LevelForgeConfig> config;  // its folder, when empty, is <text resources>/LevelForge
  bool loadLevelOnPlay = false;              // load "CurrentLevel" + 1 when created ...
  int currLevel = 0;                         // ... and this is above 0

  void OnCreate() override;

  // Adds level n to the scene (nothing already there is removed). A missing level or an invalid
  // configuration logs one error and changes nothing.
  void LoadLevel(int levelNumber);
  // Adds a level record to the scene the way LoadLevel adds one it read (the editor's test drive
  // builds the edit in hand, saved or not). An invalid configuration logs one error and changes
  // nothing.
  void BuildLevel(LevelJSON level);

  // Called after every completed load; at once as well when a level is already loaded.
  template <typename Owner>
  engine::SubscriptionId SubscribeLoadedEvent(const Owner* owner, std::function<void()> callback) {
    engine::SubscriptionId id = loaded_.Subscribe(owner, callback);
    if (isLoaded_) callback();
    return id;
  }
  engine::SubscriptionId SubscribeLoadedEvent(std::function<void()> callback);
  void UnsubscribeLoadedEvent(engine::SubscriptionId id) { loaded_.Unsubscribe(id); }

  const std::vector<engine::Ref<engine::Transform>>& GetLoadedObjects() const { return loadedObjects_; }
  // The configuration, its folder filled in.
  const LevelForgeConfig* GetConfig();
  bool IsLoaded() const { return isLoaded_; }
  const std::optional<LevelJSON>& currLevelJSON() const { return currLevelJSON_; }

  // The level's pairs; none (or empty) while no loaded level had any.
  std::vector<LevelJSONExtraInfo> GetAllExtraInfo() const;
  std::optional<LevelJSONExtraInfo> GetExtraInfo(std::string_view extraInfoID) const;
  std::optional<int> GetInt(std::string_view extraInfoID) const;
  std::optional<double> GetDouble(std::string_view extraInfoID) const;
  std::optional<float> GetFloat(std::string_view extraInfoID) const;
  std::optional<std::string> GetString(std::string_view extraInfoID) const;

 protected:
  void AwakeSingleton() override;

 private:
  void Place(const LevelJSONGameObject& entry, engine::Transform& parent, std::vector<std::string>& notPlaced);

  std::optional<LevelJSON> currLevelJSON_;
  std::vector<engine::Ref<engine::Transform>> loadedObjects_;  // creation order, parents first
  engine::Event<> loaded_;
  engine::Ref<JSONExtraInfo> extraInfoCntrl_;
  bool isLoaded_ = false;
};

}  // namespace game
