#pragma once
// The vehicle settings assets, loaded once from the application's resources under the name
// "Settings" and shared by every vehicle, and `B`, the static way to them.
//
// A missing asset is a content error: B logs it once and hands out default settings, so callers
// never test for none.
#include <memory>
#include <vector>

#include "engine/scene/resources.h"
#include "engine/scene/template.h"
#include "game/core/layer.h"
#include "game/core/measurement_system.h"

namespace engine {
class Runtime;
}

namespace game {

class GameSettings : public engine::DataAsset {
 public:
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;  // unit of SpeedInHour and the dashboard
  Layer LayerForAiDetection;                                        // layer of every vehicle's AI-detection trigger
  std::vector<engine::Template> AvailableVehicles;                  // vehicle templates the game controller may spawn

  // True on phones and tablets (and on a desktop run as if on one). False without an input service.
  static bool IsMobilePlatform(engine::Runtime& runtime);
};

class ResourcesSettings : public engine::DataAsset {
 public:
  engine::Template PlayerControllerPrefab;            // player object on desktop and console
  engine::Template PlayerControllerPrefab_ForMobile;  // player object on phones
  engine::Template VeloMainCamera;                    // made when a scene has no main camera
  engine::Template DefaultGroundDetection;            // made when a wheel finds no ground registry
};

class Settings : public engine::DataAsset {
 public:
  std::shared_ptr<game::GameSettings> GameSettings;
  std::shared_ptr<game::ResourcesSettings> ResourcesSettings;
};

struct B {
  static constexpr const char* kSettingsName = "Settings";

  // The "Settings" asset of the runtime's resources, cached per runtime; looked up again when the
  // cached one is gone.
  static const game::Settings& Settings(engine::Runtime& runtime);
  static const game::GameSettings& GameSettings(engine::Runtime& runtime);
  static const game::ResourcesSettings& ResourcesSettings(engine::Runtime& runtime);
};

}  // namespace game
