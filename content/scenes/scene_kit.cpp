/*
 * Builds the common parts of a drivable scene: ground and barriers with matching colliders, sky
 * and sun, the surface registry, the player's car and the objects a play session needs. Solid
 * shapes start as a mesh kit Visual, and the physics and game components are added to the object
 * it returns. A car goes from PlaceChosenCar, which gathers the candidates, through
 * ChosenCarIndex, which picks one from the stored choice, to an instance whose controller can be
 * handed to AddPlay. No state is kept here between calls; results go into the scene, its runtime
 * or the caller's list.
 */
#include "content/scenes/scene_kit.h"

#include <cmath>

#include "content/effects/vehicle_effects.h"
#include "content/scenes/proving_ground.h"
#include "content/ui/dev_overlay.h"
#include "content/ui/gameplay_ui.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/storage/key_value_store.h"
#include "game/core/settings.h"
#include "game/flow/player_data.h"
#include "game/garage/garage_catalogue.h"
#include "game/player/game_controller.h"
#include "game/services/analytics_event_trigger.h"
#include "game/services/attribution_events.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/ground_entity.h"
#include "game/vehicle/scene_bounds.h"

namespace content::kit {

engine::SceneObject& Slab(engine::Scene& s, const std::string& name, const engine::Vector3& centre,
                          const engine::Vector3& size, float topY, game::GroundType type, MaterialPtr material,
                          const engine::Quaternion& rotation) {
  // The box hangs below topY and centre.y is ignored: with topY 2.5 and a thickness of 2.5 its
  // centre lies at 1.25 and it fills y 0 to 2.5. A rotation turns it about that centre, so topY is
  // exact only for a level slab.
  engine::SceneObject& o =
      Visual(s, name, engine::MakeBox(size), std::move(material), {centre.x, topY - size.y * 0.5f, centre.z}, rotation);
  o.AddComponent<engine::BoxCollider>().size = size;
  o.AddComponent<game::ObjectGroundEntity>().GroundType = type;
  o.SetLayer(kCarFloorLayer);
  return o;
}

void NameLayers(engine::Runtime& runtime) {
  engine::Layers& layers = engine::Layers::Of(runtime);
  layers.SetLayerName(kCarFloorLayer, "CarFloor");
  layers.SetLayerName(kRampsLayer, "Ramps");
}

void ApplyLook(engine::Scene& s, const Look& look) {
  engine::RenderSystem* render = s.runtime().GetSystem<engine::RenderSystem>();
  // Without a render system there is nothing to set, and the scene is built all the same.
  if (!render) return;
  engine::RenderSettings& r = render->settings;
  r.skyTopColor = look.skyTop;
  r.skyHorizonColor = look.skyHorizon;
  r.skyBottomColor = look.skyBottom;
  r.skyHorizonSharpness = 4.0f;
  r.ambientSkyColor = look.ambientSky;
  r.ambientEquatorColor = look.ambientEquator;
  r.ambientGroundColor = look.ambientGround;
  r.fog = true;
  r.fogMode = engine::FogMode::Exponential;
  // Fog shares the horizon's colour so that distant ground fades into the sky without a visible
  // edge.
  r.fogColor = look.skyHorizon;
  r.fogDensity = look.fogDensity;
}

void AddSun(engine::Scene& s, const engine::Vector3& eulerDegrees, const engine::Color& color, float intensity) {
  engine::SceneObject& sun = s.CreateObject("Sun");
  // A directional light has a direction but no place, so the object is turned and never
  // positioned.
  sun.transform().SetRotation(engine::Quaternion::Euler(eulerDegrees));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::Directional;
  light.color = color;
  light.intensity = intensity;
  light.shadows = engine::LightShadows::Soft;
}

void Barrier(engine::Scene& s, const engine::Vector3& from, const engine::Vector3& to, const MaterialPtr& material,
             float height) {
  constexpr float kThickness = 0.6f;  // m
  const float kHeight = height;
  const engine::Vector3 along = to - from;
  // Length is measured on the ground only: a run of 3 in x and 4 in z gives 5 whatever the two
  // heights are.
  const float length = std::sqrt(along.x * along.x + along.z * along.z);
  // Ends closer than 1 cm make no barrier, which avoids a box with no depth.
  if (length < 0.01f) return;
  // The box is long in z, so the heading is measured from +z, hence atan2(x, z). A run along +x
  // gives atan2(+, 0) = 90 degrees, which lays the long side along x.
  const float heading = std::atan2(along.x, along.z) * engine::math::kRad2Deg;
  const engine::Vector3 size{kThickness, kHeight, length};
  // Visual places the box by its centre, so the midpoint is lifted by half the height to stand the
  // foot on the ground.
  engine::SceneObject& o = Visual(s, "Barrier", engine::MakeBox(size), material,
                                  (from + to) * 0.5f + engine::Vector3::Up() * (kHeight * 0.5f),
                                  engine::Quaternion::AngleAxis(heading, engine::Vector3::Up()));
  o.AddComponent<engine::BoxCollider>().size = size;
}

void Fence(engine::Scene& s, const engine::Vector3& min, const engine::Vector3& max, const MaterialPtr& material,
           float height) {
  const engine::Vector3 corners[] = {{min.x, 0, min.z}, {max.x, 0, min.z}, {max.x, 0, max.z}, {min.x, 0, max.z}};
  // The corners go round in order and the modulo closes the loop: i = 3 joins corner 3 back to
  // corner 0.
  for (int i = 0; i < 4; ++i) Barrier(s, corners[i], corners[(i + 1) % 4], material, height);
}

void AddPlay(engine::Scene& s, const engine::Vector3& start, const engine::Quaternion& facing, game::CarController* car,
             std::span<const engine::Bounds> areas) {
  engine::SceneObject& respawn = s.CreateObject("StartPoint");
  respawn.SetTag("Respawn");
  respawn.transform().SetPositionAndRotation(start, facing);
  auto& bounds = s.CreateObject("SceneBounds").AddComponent<game::SceneBounds>();
  // The areas are copied, so the caller's span may point at a local variable.
  bounds.Areas.assign(areas.begin(), areas.end());
  auto& controller = s.CreateObject("GameController").AddComponent<game::GameController>();
  controller.StartPositions.push_back(&respawn.transform());
  if (car) controller.SetPlayerCar1(car);
  s.CreateObject("AnalyticsEventTrigger").AddComponent<game::AnalyticsEventTrigger>();
  s.CreateObject("AttributionEvents").AddComponent<game::AttributionEvents>();
  AddGameplayUi(s);
  AddDevOverlay(s);
}

int ChosenCarIndex(engine::Runtime& runtime, std::vector<engine::Template>& cars, const char* who) {
  if (cars.empty()) {
    engine::Log::Error("{0}: no cars to choose from", who);
    return -1;
  }
  const game::GarageCatalogue* garage = game::GarageCatalogueOf(runtime);
  // Returning 0 means the first entry of `cars`, which is not the same as garage car 0.
  if (!garage || garage->cars.empty()) return 0;
  const engine::KeyValueStore& store = runtime.store();
  if (!game::Has(store, game::keys::kCarId)) return 0;  // never chosen: the scene's own first car
  int chosen = game::ReadIndex(store, game::keys::kCarId, static_cast<int>(garage->cars.size()));
  // Garage car 0 is the fallback and skips the ownership check, so a player who owns nothing still
  // gets a car.
  if (chosen != 0 && !game::IsOwned(store, game::CarIdKey(chosen))) {
    engine::Log::Warning("{0}: the chosen car {1} is not owned; driving car 0", who, chosen);
    chosen = 0;
  }
  // Garage indices and indices into `cars` are separate numberings, joined by template name:
  // garage car 3 may well be cars[1], and then 1 is returned.
  const std::string& name = garage->cars[static_cast<size_t>(chosen)].car;
  for (size_t i = 0; i < cars.size(); ++i)
    if (cars[i] && cars[i].name() == name) return static_cast<int>(i);
  // Inserting at the front moves every other entry up by one, so indices into `cars` taken before
  // this call no longer hold.
  if (runtime.templates().Has(name)) {
    cars.insert(cars.begin(), runtime.templates().Get(name));
    return 0;
  }
  engine::Log::Warning("{0}: the chosen car {1} ({2}) has no template; driving the scene's first", who, chosen, name);
  return 0;
}

game::CarController* PlaceChosenCar(engine::Scene& s, std::string_view firstCar, const engine::Vector3& at,
                                    const engine::Quaternion& facing, const char* who) {
  engine::Runtime& runtime = s.runtime();
  std::vector<engine::Template> cars;
  // The car named `firstCar` goes to the front and the others keep their order: A, B, C with B
  // first becomes B, A, C. If it is not in the list, the first available vehicle leads.
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles)
    if (t) cars.insert(t.name() == firstCar ? cars.begin() : cars.end(), t);
  const int chosen = ChosenCarIndex(runtime, cars, who);
  if (chosen < 0) return nullptr;
  // Index the list only after ChosenCarIndex has run, as that call may have added the chosen car
  // to it.
  engine::Template car = cars[static_cast<size_t>(chosen)];
  // A car named for the run overrides the garage's choice; if its name yields no template, the
  // chosen car stays.
  if (runtime.resources().Has(ProvingGroundSetup::kName))
    if (auto setup = runtime.resources().Get<ProvingGroundSetup>(ProvingGroundSetup::kName); setup && setup->CarGiven)
      if (engine::Template given = runtime.templates().Get(setup->Car)) car = given;
  engine::SceneObject* made = s.Instantiate(car, at, facing);
  return made ? made->GetComponent<game::CarController>() : nullptr;
}

void AddGroundDetection(engine::Scene& s, game::GroundType defaultType, std::span<const Surface> surfaces) {
  auto& ground = s.CreateObject("GroundDetection").AddComponent<game::GroundDetection>();
  ground.DefaultGroundType = defaultType;
  for (const Surface& surface : surfaces) {
    game::GroundConfig c;
    c.Caption = surface.caption;
    c.GroundType = surface.type;
    c.WheelStiffness = surface.stiffness;
    c.RollingResistance = surface.rollingResistance;
    // The effects must be filled in before the push, because Configs receives a copy of `c`.
    FillGroundEffects(s.runtime(), c);
    ground.Configs.push_back(c);
  }
}

}  // namespace content::kit
