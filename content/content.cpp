#include "content/content.h"

#include "content/ai/ai_configs.h"
#include "content/camera/camera_rig.h"
#include "content/effects/vehicle_effects.h"
#include "content/hud/dashboard.h"
#include "content/hud/mobile_controls.h"
#include "content/kit/level_triggers.h"
#include "content/player/player_templates.h"
#include "content/scenes/scene_kit.h"
#include "content/scenes/scenes.h"
#include "content/vehicles/bike_template.h"
#include "content/vehicles/car_template.h"
#include "content/vehicles/trailer_template.h"
#include "engine/audio/audio_system.h"
#include "engine/run/runtime.h"

namespace content {

const char* ContentDir() {
  return CRUMPLE_CONTENT_DIR;
}

void Register(engine::Runtime& runtime) {
  runtime.resources().SetTextRoot(std::filesystem::path(ContentDir()) / "resources");
  // A hard crash on top of the engine and the tyres must not clip the output.
  if (auto* audio = runtime.GetSystem<engine::AudioSystem>()) audio->mixer().limitMaster = true;
  // One layer table: the computer drivers' sight layers, then the stunt scorers' floor and ramps.
  RegisterAILayers(runtime);
  kit::NameLayers(runtime);
  RegisterVehicleEffects(runtime);
  RegisterLevelTriggers(runtime);
  RegisterCars(runtime);
  RegisterTrailers(runtime);
  RegisterBikes(runtime);
  // The player's parts first: the player templates take in whichever of them are registered.
  RegisterCameraRig(runtime);
  RegisterDashboard(runtime);
  RegisterMobileControls(runtime);
  RegisterPlayerTemplates(runtime);
  RegisterScenes(runtime.scenes());
}

}  // namespace content
