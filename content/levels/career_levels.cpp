/*
 * Turns career level files into templates that can be instantiated, and reads a level's start pose
 * and texts without building it. CareerConfig maps the piece ids used in the files to builder
 * templates and is made once per runtime, then kept in its resources. CareerLevels registers one
 * template per level; instantiating it runs BuildLevel, whose loader creates the pieces through
 * that config. The level triggers must be registered before the first call, because their
 * templates are looked up while the config is being built. Indices here count from 0, while the
 * level reader and loader count from 1.
 */
#include "content/levels/career_levels.h"

#include <string>

#include "content/kit/level_triggers.h"
#include "content/kit/mesh_kit.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"
#include "game/flow/level_finish_controller.h"
#include "game/flow/level_start_controller.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_forge_config.h"
#include "game/vehicle/ground_entity.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using kit::Lit;
using kit::MaterialPtr;
using kit::Visual;

// The key under which the runtime's resources keep the finished config.
constexpr const char* kConfigName = "CareerLevelsConfig";
constexpr float kRoadTop = 0.03f;  // above the grass, so wheels read asphalt

// One set of materials for all career pieces. The builders share it through a pointer, so a
// material changed at run time changes on each piece that uses it.
struct Looks {
  MaterialPtr asphalt = Lit({0.24f, 0.25f, 0.27f, 1}, "Asphalt", 0.2f);
  MaterialPtr stripe = Lit({0.95f, 0.92f, 0.75f, 1}, "RoadStripe", 0.3f);
  MaterialPtr dirt = Lit({0.50f, 0.37f, 0.22f, 1}, "Dirt");
  MaterialPtr concrete = Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f);
  MaterialPtr ramp = Lit({0.86f, 0.52f, 0.16f, 1}, "RampPaint", 0.25f);
  MaterialPtr finish = Lit({0.95f, 0.95f, 0.95f, 1}, "FinishWhite", 0.3f);
  MaterialPtr chequer = Lit({0.08f, 0.08f, 0.09f, 1}, "FinishBlack", 0.3f);
  MaterialPtr bark = Lit({0.36f, 0.24f, 0.14f, 1}, "Bark");
  MaterialPtr leaves = Lit({0.22f, 0.48f, 0.2f, 1}, "Leaves");
  MaterialPtr needles = Lit({0.12f, 0.34f, 0.2f, 1}, "Needles");
  MaterialPtr stone = Lit({0.5f, 0.49f, 0.46f, 1}, "Boulder");
  MaterialPtr wall = Lit({0.86f, 0.8f, 0.68f, 1}, "HouseWall");
  MaterialPtr roof = Lit({0.62f, 0.22f, 0.16f, 1}, "HouseRoof");
  MaterialPtr wood = Lit({0.55f, 0.4f, 0.24f, 1}, "FenceWood");
  MaterialPtr sign = Lit({0.15f, 0.35f, 0.75f, 1}, "SignBoard", 0.3f);
  MaterialPtr cone = Lit({0.95f, 0.45f, 0.08f, 1}, "Cone");
  MaterialPtr hill = Lit({0.3f, 0.47f, 0.22f, 1}, "Hillside");
};

// Marks what the wheels are driving on. Callers pass the object that carries the collider, so
// surface type, layer and shape stay together.
void Ground(SceneObject& root, GroundType type, int layer) {
  root.AddComponent<game::ObjectGroundEntity>().GroundType = type;
  root.SetLayer(layer);
}

// A slab whose top lies `top` above the piece's origin.
void Slab(SceneObject& root, const Vector3& size, float top, const MaterialPtr& material, GroundType type) {
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = size;
  // The box is centred half its height below the wanted top: a 0.3 m road with its top at 0.03 has
  // its centre at -0.12 and reaches down to -0.27.
  box.center = {0, top - size.y * 0.5f, 0};
  Visual(root, "Slab", engine::MakeBox(size), material, box.center);
  Ground(root, type, kit::kCarFloorLayer);
}

void BuildRoad(SceneObject& root, const Looks& l) {
  Slab(root, {12, 0.3f, 20}, kRoadTop, l.asphalt, GroundType::Asphalt);
  // Lies 5 mm above the asphalt, since two faces at the same height would flicker. On 20 m pieces
  // laid end to end, the 6 m stripes leave gaps of 14 m.
  Visual(root, "Stripe", engine::MakePlane(0.25f, 6), l.stripe, {0, kRoadTop + 0.005f, 0});
}

void BuildDirtPad(SceneObject& root, const Looks& l) {
  // The top is 1 cm lower than the road's, so asphalt shows where the two overlap.
  Slab(root, {30, 0.3f, 30}, 0.02f, l.dirt, GroundType::Dirt);
}

void BuildBumps(SceneObject& root, const Looks& l) {
  Slab(root, {12, 0.3f, 12}, kRoadTop, l.dirt, GroundType::Dirt);
  // Ridges across the way, 1.5 m apart: a car that takes them fast bounces and loses grip.
  for (int i = 0; i < 8; ++i) {
    // Eight ridges run from -5.25 to 5.25 m, evenly about the middle of the 12 m slab. Each is
    // centred 0.07 m up and 0.14 m high, so 0.11 m stands above the dirt.
    const float z = -5.25f + 1.5f * static_cast<float>(i);
    SceneObject& ridge =
        Visual(root, "Ridge", engine::MakeBox({12, 0.14f, 0.35f}), l.concrete, {0, kRoadTop + 0.04f, z});
    // Each ridge is a child with a collider and ground type of its own; without them wheels would
    // pass through it and meet only the flat slab.
    ridge.AddComponent<engine::BoxCollider>().size = {12, 0.14f, 0.35f};
    Ground(ridge, GroundType::Dirt, kit::kCarFloorLayer);
  }
}

// Kickers and landings share this wedge; a landing is turned half round so that it slopes down
// along the way. A landing has the same rise as its kicker over a longer run: 1.4 m over 10 m is
// about 8 degrees up, and over 14 m about 6 degrees down.
void BuildRamp(SceneObject& root, const Looks& l, float rise, float length, bool falling) {
  auto mesh = engine::MakeRamp(6, rise, length);
  const Quaternion turn = falling ? Quaternion::AngleAxis(180, Vector3::Up()) : Quaternion::Identity();
  SceneObject& body = Visual(root, "Ramp", mesh, l.ramp, {0, kRoadTop, 0}, turn);
  // The collider uses the very mesh that is drawn and sits on the turned child, so shape and
  // picture agree in both directions.
  body.AddComponent<engine::MeshCollider>().SetMesh(mesh);
  Ground(body, GroundType::Asphalt, kit::kRampsLayer);
}

void BuildFinish(SceneObject& root, const Looks& l) {
  auto& trigger = root.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  // At 16 m the trigger is wider than the gate, whose posts stand at -7 and 7 m, so a car that
  // just clips the edge still finishes. Posts and banner have no colliders.
  trigger.size = {16, 5, 2};
  trigger.center = {0, 2.5f, 0};
  root.AddComponent<game::LevelFinishController>();
  for (float x : {-7.0f, 7.0f}) Visual(root, "Post", engine::MakeBox({0.4f, 5.5f, 0.4f}), l.finish, {x, 2.75f, 0});
  // A chequered banner: alternate squares over a white bar.
  Visual(root, "Banner", engine::MakeBox({14, 1.2f, 0.2f}), l.finish, {0, 5.0f, 0});
  // Fourteen 1 m squares fill the 14 m bar. Even ones are centred at 4.7 m and odd ones at 5.3 m,
  // which covers its lower and upper half in turn; they are 0.02 m deeper than the bar, so they
  // show on both faces.
  for (int i = 0; i < 14; ++i)
    Visual(root, "Chequer", engine::MakeBox({1, 0.6f, 0.22f}), l.chequer,
           {-6.5f + static_cast<float>(i), 4.7f + (i % 2 ? 0.6f : 0.0f), 0});
}

void BuildStartCam(SceneObject& root) {
  // The name comes from the start controller's own constant, so a rename there carries over here.
  root.SetName(game::LevelStartController::kStartCamName);
  auto& camera = root.AddComponent<engine::Camera>();
  camera.depth = 20;  // over the player's camera until the intro ends
  camera.nearClipPlane = 0.1f;
  camera.fieldOfView = 50;
}

void BuildTree(SceneObject& root, const Looks& l, bool pine) {
  Visual(root, "Trunk", engine::MakeCylinder(0.25f, 0.2f, 3), l.bark, {0, 1.5f, 0});
  if (pine) {
    // A top radius of 0 makes the cylinder a cone, reaching from 2 to 7 m.
    Visual(root, "Crown", engine::MakeCylinder(1.8f, 0, 5, 10), l.needles, {0, 4.5f, 0});
  } else {
    Visual(root, "Crown", engine::MakeSphere(1.7f, 12, 8), l.leaves, {0, 4.0f, 0});
  }
  auto& box = root.AddComponent<engine::BoxCollider>();
  // Only the trunk is solid; a car can pass under and through the crown.
  box.size = {0.5f, 3, 0.5f};
  box.center = {0, 1.5f, 0};
}

void BuildBoulder(SceneObject& root, const Looks& l) {
  SceneObject& stone = Visual(root, "Stone", engine::MakeSphere(1.2f, 9, 6), l.stone, {0, 0.4f, 0});
  stone.transform().SetLocalScale({1.3f, 0.8f, 1.0f});
  // The sphere sits on the root, away from the stone's uneven scale, and only approximates it: the
  // stone reaches 1.56 m along x and 1.2 m along z, against a radius of 1 m.
  auto& sphere = root.AddComponent<engine::SphereCollider>();
  sphere.radius = 1.0f;
  sphere.center = {0, 0.4f, 0};
}

void BuildHouse(SceneObject& root, const Looks& l) {
  Visual(root, "Walls", engine::MakeBox({8, 5, 7}), l.wall, {0, 2.5f, 0});
  // Two slabs tilted 35 degrees in opposite senses. Each covers about 1.97 m to either side of its
  // centre at 1.7 m, so they cross slightly at the ridge and overhang the walls by about 0.17 m.
  for (float side : {-1.0f, 1.0f})
    Visual(root, "Roof", engine::MakeBox({8.4f, 0.25f, 4.8f}), l.roof, {0, 6.2f, side * 1.7f},
           Quaternion::AngleAxis(side * 35, Vector3::Right()));
  auto& box = root.AddComponent<engine::BoxCollider>();
  // Covers the walls only; the roof above 5 m is not solid.
  box.size = {8, 5, 7};
  box.center = {0, 2.5f, 0};
}

void BuildFence(SceneObject& root, const Looks& l) {
  // Six posts for five gaps of 2 m, from -5 to 5 m, hence the `<=`.
  for (int i = 0; i <= 5; ++i)
    Visual(root, "Post", engine::MakeBox({0.15f, 1.1f, 0.15f}), l.wood, {-5 + 2.0f * static_cast<float>(i), 0.55f, 0});
  for (float y : {0.45f, 0.9f}) Visual(root, "Rail", engine::MakeBox({10, 0.12f, 0.06f}), l.wood, {0, y, 0});
  auto& box = root.AddComponent<engine::BoxCollider>();
  // A single box spans posts and rails, so nothing slips between them.
  box.size = {10, 1.1f, 0.2f};
  box.center = {0, 0.55f, 0};
}

void BuildSign(SceneObject& root, const Looks& l) {
  Visual(root, "Post", engine::MakeBox({0.12f, 2.4f, 0.12f}), l.concrete, {0, 1.2f, 0});
  Visual(root, "Board", engine::MakeBox({1.6f, 1.0f, 0.06f}), l.sign, {0, 2.3f, 0});
  auto& box = root.AddComponent<engine::BoxCollider>();
  // Just the post stops a car, with a little margin around its 0.12 m; the board has no collider.
  box.size = {0.2f, 2.4f, 0.2f};
  box.center = {0, 1.2f, 0};
}

void BuildCone(SceneObject& root, const Looks& l) {
  Visual(root, "Cone", engine::MakeCylinder(0.25f, 0.05f, 0.7f, 12), l.cone, {0, 0.37f, 0});
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {0.5f, 0.7f, 0.5f};
  box.center = {0, 0.37f, 0};
  // The rigid body lets a car knock the cone away, whereas the other roadside props have none and
  // stay put.
  root.AddComponent<engine::RigidBody>().mass = 4.0f;
}

// Far scenery: a grassy mound with no collider, to close the horizon.
void BuildHill(SceneObject& root, const Looks& l) {
  SceneObject& mound = Visual(root, "Mound", engine::MakeSphere(1, 16, 8), l.hill, {});
  // Scales a sphere of radius 1 to a mound 80 m across. Its centre is at the origin, so the lower
  // half is buried and 12 m show.
  mound.transform().SetLocalScale({40, 12, 40});
}

// A level: its intro on the root, its pieces from its file under it.
void BuildLevel(SceneObject& root, int index, const std::shared_ptr<game::LevelForgeConfig>& config) {
  // Shown numbers start at 1, so index 0 becomes "CareerLevel1", although its template is
  // registered as "CareerLevel0".
  root.SetName(engine::Format("CareerLevel{0}", index + 1));
  root.AddComponent<game::LevelStartController>();
  auto& loader = root.scene().CreateObject("Pieces", &root.transform()).AddComponent<game::JSONLevelLoader>();
  // Must be set before LoadLevel, which has no other source here for the file and the pieces.
  loader.config = config;
  loader.LoadLevel(index + 1);
}

}  // namespace

std::shared_ptr<game::LevelForgeConfig> CareerConfig(engine::Runtime& runtime) {
  engine::Resources& resources = runtime.resources();
  // Later calls return the stored config, which also keeps the piece templates from being
  // registered twice. If the name holds no config of this type, one is built as on the first call.
  if (resources.Has(kConfigName))
    if (auto config = resources.Get<game::LevelForgeConfig>(kConfigName)) return config;
  auto looks = std::make_shared<Looks>();
  auto config = std::make_shared<game::LevelForgeConfig>();
  config->fileName = kCareerFileName;
  config->levelsPerFile = 1;  // adding a level is adding a file
  config->folder = resources.textRoot() / game::LevelForgeConfig::kFolderName;
  engine::TemplateRegistry& templates = runtime.templates();
  // Level files use the plain id, while the template gets a prefix: "Road" is registered as
  // "CareerRoad", which keeps such common words apart from other templates. The builders capture
  // `looks` by value, so the materials live as long as the templates do.
  auto piece = [&](const char* id, std::function<void(SceneObject&)> build) {
    config->prefabs.push_back({id, templates.Register(std::string("Career") + id, std::move(build))});
  };
  // An empty marker. Files list it as "StartPoint", the id that ReadCareerLevelInfo searches for,
  // but the object made from it is called "LevelStartPoint".
  piece("StartPoint", [](SceneObject& root) { root.SetName("LevelStartPoint"); });
  piece("LevelStartCam", BuildStartCam);
  piece("Finish", [looks](SceneObject& root) { BuildFinish(root, *looks); });
  piece("Road", [looks](SceneObject& root) { BuildRoad(root, *looks); });
  piece("DirtPad", [looks](SceneObject& root) { BuildDirtPad(root, *looks); });
  piece("Bumps", [looks](SceneObject& root) { BuildBumps(root, *looks); });
  piece("Kicker", [looks](SceneObject& root) { BuildRamp(root, *looks, 1.4f, 10, false); });
  piece("BigKicker", [looks](SceneObject& root) { BuildRamp(root, *looks, 2.6f, 12, false); });
  piece("Landing", [looks](SceneObject& root) { BuildRamp(root, *looks, 1.4f, 14, true); });
  piece("BigLanding", [looks](SceneObject& root) { BuildRamp(root, *looks, 2.6f, 18, true); });
  piece("Tree", [looks](SceneObject& root) { BuildTree(root, *looks, false); });
  piece("Pine", [looks](SceneObject& root) { BuildTree(root, *looks, true); });
  piece("Boulder", [looks](SceneObject& root) { BuildBoulder(root, *looks); });
  piece("House", [looks](SceneObject& root) { BuildHouse(root, *looks); });
  piece("Fence", [looks](SceneObject& root) { BuildFence(root, *looks); });
  piece("Sign", [looks](SceneObject& root) { BuildSign(root, *looks); });
  piece("Cone", [looks](SceneObject& root) { BuildCone(root, *looks); });
  piece("Hill", [looks](SceneObject& root) { BuildHill(root, *looks); });
  // The level triggers keep their own templates.
  for (const char* id :
       {triggers::kCoin, triggers::kSlowMotionZone, triggers::kRockSpawner, triggers::kCutZone, triggers::kWaterZone})
    config->prefabs.push_back({id, templates.Get(id)});
  // Stored only once the list of pieces is complete, so a later caller gets the full set.
  resources.Add(kConfigName, config);
  return config;
}

std::vector<engine::Template> CareerLevels(engine::Runtime& runtime) {
  std::shared_ptr<game::LevelForgeConfig> config = CareerConfig(runtime);
  const int count = game::JSONLevelReader::GetLevelCount(*config);
  std::vector<engine::Template> levels;
  engine::TemplateRegistry& templates = runtime.templates();
  for (int i = 0; i < count; ++i) {
    const std::string name = engine::Format("CareerLevel{0}", i);
    // A name already registered is reused, so calling this again is harmless. A new template
    // captures its index and the shared config; its pieces are loaded only when it is
    // instantiated.
    levels.push_back(templates.Has(name)
                         ? templates.Get(name)
                         : templates.Register(name, [i, config](SceneObject& root) { BuildLevel(root, i, config); }));
  }
  return levels;
}

// Takes an index from 0 and gives nullopt when the level can't be read. It creates no scene
// objects, though the first call may build the config.
std::optional<CareerLevelInfo> ReadCareerLevelInfo(engine::Runtime& runtime, int index) {
  std::optional<game::LevelJSON> level = game::JSONLevelReader::ReadLevel(*CareerConfig(runtime), index + 1);
  if (!level) return std::nullopt;
  CareerLevelInfo info;
  // The first start point wins; without one, the pose keeps its defaults.
  for (const game::LevelJSONGameObject& entry : level->objects)
    if (entry.n == "StartPoint") {
      info.start = game::HelperExtensions::ToVector3(entry.pos);
      info.facing = game::HelperExtensions::ToQuaternion(entry.rot);
      break;
    }
  // Unknown ids are ignored and absent ones leave their defaults; if an id occurs twice, the last
  // value stands.
  for (const game::LevelJSONExtraInfo& pair : level->ex) {
    if (pair.id == "title") info.title = pair.val;
    if (pair.id == "hint") info.hint = pair.val;
    if (pair.id == "sky") info.sky = pair.val;
  }
  return info;
}

}  // namespace content
