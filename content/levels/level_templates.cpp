/*
 * Builds the pieces of a runner level out of simple shapes and lists them in one configuration
 * kept among the runtime's resources. LevelConfig pairs each id with a build function and hands
 * the template registry a callback that runs this function on a fresh root. The build functions
 * add colliders, tags and visuals to that root, and the callbacks share one set of materials. The
 * configuration is stored only after its list is full, and a later call finds it there and returns
 * it before doing any of this again.
 */
#include "content/levels/level_templates.h"

#include <string>

#include "content/kit/mesh_kit.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"
#include "game/levels/enemy_controller.h"
#include "game/levels/level_forge_config.h"
#include "game/levels/player_runner_controller.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vector3;
using kit::Lit;
using kit::MaterialPtr;
using kit::Visual;

constexpr const char* kConfigName = "LevelForgeConfig";

// One instance serves the pieces registered by a LevelConfig call. The template callbacks hold it
// by shared pointer, so the materials live as long as a callback that needs them.
struct Looks {
  MaterialPtr road = Lit({0.2f, 0.21f, 0.24f, 1}, "RunnerRoad", 0.25f);
  MaterialPtr stripe = Lit({0.95f, 0.9f, 0.6f, 1}, "RunnerStripe", 0.3f);
  MaterialPtr coin = Lit({1.0f, 0.78f, 0.15f, 1}, "Coin", 0.8f, 0.9f);
  MaterialPtr obstacle = Lit({0.85f, 0.2f, 0.15f, 1}, "Obstacle", 0.3f);
  MaterialPtr enemy = Lit({0.45f, 0.2f, 0.7f, 1}, "Enemy", 0.4f);
  MaterialPtr finish = Lit({0.2f, 0.8f, 0.35f, 1}, "Finish", 0.3f);
  MaterialPtr building = Lit({0.62f, 0.6f, 0.58f, 1}, "BuildingTheme1", 0.2f);
};

// A road piece: 8 m wide, 10 m long, its top at the object's origin.
void BuildRoad(SceneObject& root, const Looks& looks) {
  root.SetLayer(kGroundLayer);
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {8, 1, 10};
  // The box is 1 m high, so a centre at -0.5 puts its top at y = 0 and its underside at -1. The
  // slab below uses the same numbers and must move with it.
  box.center = {0, -0.5f, 0};
  Visual(root, "Slab", engine::MakeBox({8, 1, 10}), looks.road, {0, -0.5f, 0});
  // Raised 5 mm so that stripe and slab don't share a plane and flicker. At 4 m on a 10 m piece,
  // roads laid end to end show a dashed line with 6 m gaps.
  Visual(root, "Stripe", engine::MakePlane(0.2f, 4), looks.stripe, {0, 0.005f, 0});
}

void BuildCoin(SceneObject& root, const Looks& looks) {
  root.SetTag(game::PlayerRunnerController::kCoinTag);
  auto& trigger = root.AddComponent<engine::SphereCollider>();
  trigger.isTrigger = true;
  // Reaches 0.3 m past the disc's 0.4 m rim, so a near miss still touches the coin. It spans
  // heights 0.3 to 1.7 m.
  trigger.radius = 0.7f;
  trigger.center = {0, 1, 0};
  Visual(root, "Disc", engine::MakeCylinder(0.4f, 0.4f, 0.1f), looks.coin, {0, 1, 0},
         engine::Quaternion::Euler(90, 0, 0));
}

void BuildObstacle(SceneObject& root, const Looks& looks) {
  root.SetTag(game::PlayerRunnerController::kObstacleTag);
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {2, 1.5f, 1};
  // Half the height of 1.5 m, which rests the block on its origin.
  box.center = {0, 0.75f, 0};
  Visual(root, "Block", engine::MakeBox({2, 1.5f, 1}), looks.obstacle, {0, 0.75f, 0});
}

void BuildEnemy(SceneObject& root, const Looks& looks) {
  // The same tag as the still obstacle, so a check by tag can't tell the two apart.
  root.SetTag(game::PlayerRunnerController::kObstacleTag);
  root.AddComponent<game::EnemyController>();
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {1, 2, 1};
  box.center = {0, 1, 0};
  Visual(root, "Body", engine::MakeBox({1, 1.4f, 1}), looks.enemy, {0, 0.7f, 0});
  // The head spans 1.35 to 2.05 m: it sinks 5 cm into the body, which ends at 1.4 m, and tops the
  // 2 m collider by 5 cm.
  Visual(root, "Head", engine::MakeSphere(0.35f), looks.enemy, {0, 1.7f, 0});
}

// The finish gate: a trigger across the whole road.
void BuildFinish(SceneObject& root, const Looks& looks) {
  root.SetTag(game::PlayerRunnerController::kLevelEndTag);
  auto& trigger = root.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  // Twice the width of the 8 m road, so it extends 4 m past each edge, well outside the posts at
  // 4.2 m.
  trigger.size = {16, 4, 1};
  trigger.center = {0, 2, 0};
  for (float x : {-4.2f, 4.2f}) Visual(root, "Post", engine::MakeBox({0.3f, 4, 0.3f}), looks.finish, {x, 2, 0});
  // The banner runs to the outer faces of the posts: 2 x 4.2 + 0.3 = 8.7 m. Its top, 3.6 + 0.4 = 4
  // m, is level with theirs.
  Visual(root, "Banner", engine::MakeBox({8.7f, 0.8f, 0.2f}), looks.finish, {0, 3.6f, 0});
}

// A block of flats beside the track, centred on its origin (half of it below the road, down to the
// grass); its renderer sits on the root so the level's theme reaches it.
void BuildBuilding(SceneObject& root, const Looks& looks) {
  root.AddComponent<engine::BoxCollider>().size = {6, 12, 6};
  root.AddComponent<engine::MeshFilter>().mesh = engine::MakeBox({6, 12, 6});
  root.AddComponent<engine::MeshRenderer>().material = looks.building;
  // Six bands, from y = -1.2 to 4.8. They are 5 cm wider than the block, so each stands out 2.5 cm
  // from every wall.
  for (int floor = -1; floor <= 4; ++floor)
    Visual(root, "Band", engine::MakeBox({6.05f, 0.3f, 6.05f}), looks.stripe, {0, 1.2f * static_cast<float>(floor), 0});
}

}  // namespace

std::shared_ptr<game::LevelForgeConfig> LevelConfig(engine::Runtime& runtime) {
  engine::Resources& resources = runtime.resources();
  // An entry that exists but yields no configuration falls through, and a new one is built.
  if (resources.Has(kConfigName))
    if (auto config = resources.Get<game::LevelForgeConfig>(kConfigName)) return config;
  engine::Layers::Of(runtime).SetLayerName(kGroundLayer, kGroundLayerName);
  auto looks = std::make_shared<Looks>();
  auto config = std::make_shared<game::LevelForgeConfig>();
  // Template names of their own (a building's must start with "Building" for the themes); the ids
  // are what level files say.
  struct Entry {
    const char* id;
    const char* templateName;
    void (*build)(SceneObject&, const Looks&);
  };
  const Entry entries[] = {{"Road", "LevelRoad", BuildRoad},
                           {"Coin", "LevelCoin", BuildCoin},
                           {"Obstacle", "LevelObstacle", BuildObstacle},
                           {"Enemy", "LevelEnemy", BuildEnemy},
                           {"Finish", "LevelFinish", BuildFinish},
                           {"Building", "BuildingBlock", BuildBuilding}};
  for (const Entry& e : entries) {
    // A copy of the function pointer for the callback to keep: `entries` and `e` are gone once
    // this function returns, while the template stays.
    auto build = e.build;
    // A template already registered under this name is kept and listed instead of the one built
    // here.
    engine::Template t =
        runtime.templates().Has(e.templateName)
            ? runtime.templates().Get(e.templateName)
            : runtime.templates().Register(e.templateName, [looks, build](SceneObject& root) { build(root, *looks); });
    config->prefabs.push_back({e.id, t});
  }
  resources.Add(kConfigName, config);
  return config;
}

}  // namespace content
