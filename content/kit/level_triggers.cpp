/*
 * Builds the trigger zones, coins and rocks of a level, each by a function that fills an empty
 * root object with colliders, visuals and a game component. RegisterLevelTriggers ties these
 * functions to template names, and the helpers in `kit` look the templates up again to place
 * copies in a scene. Registration therefore has to come first; until then the helpers place
 * nothing. The water zone and the rock spawner hold a second template, which they are given when
 * they are built.
 */
#include "content/kit/level_triggers.h"

#include <algorithm>

#include "content/kit/mesh_kit.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/camera/cam_view_trigger.h"
#include "game/core/destroy_after.h"
#include "game/stunts/coin.h"
#include "game/stunts/rock_spawner.h"
#include "game/stunts/slow_motion_trigger.h"
#include "game/stunts/water_effect.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

void BuildCoin(SceneObject& root) {
  const auto gold = kit::Lit({1.0f, 0.78f, 0.16f, 1}, "CoinGold", 0.7f, 0.8f);
  const auto coinMesh = engine::MakeCylinder(0.45f, 0.45f, 0.1f, 24);
  // Stood on edge, facing the road.
  kit::Visual(root, "Face", coinMesh, gold, {}, Quaternion::AngleAxis(90, Vector3::Right()));
  auto& box = root.AddComponent<engine::BoxCollider>();
  // The trigger is larger than the 0.9 m disc, so a near miss still counts as a touch.
  box.size = {1.2f, 1.2f, 1.2f};
  box.isTrigger = true;
  auto& coin = root.AddComponent<game::Coin>();
  // Small, so that swelling to 10 times its size makes a 2 m burst.
  const auto sparkle = kit::Lit({1.0f, 0.92f, 0.5f, 1}, "CoinSparkle", 0.9f);
  SceneObject& effect = kit::Visual(root, "CoinParticle", engine::MakeSphere(0.1f, 12, 8), sparkle, {});
  // The burst waits switched off as a child of the coin, which keeps a pointer to it.
  effect.SetActive(false);
  coin.coinParticle = &effect;
}

void BuildSlowMotionZone(SceneObject& root) {
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {12, 4, 12};
  // Raised by half its height, the box spans 0 to 4 m above the root, so the zone is placed by its
  // floor.
  box.center = {0, 2, 0};
  box.isTrigger = true;
  root.AddComponent<game::SlowMotionTrigger>().SMtime = 3;
}

void BuildRock(SceneObject& root) {
  const auto stone = kit::Lit({0.45f, 0.43f, 0.4f, 1}, "Rock");
  kit::Visual(root, "Stone", engine::MakeSphere(0.5f, 8, 6), stone, {});
  // The collider matches the drawn sphere's radius and sits on the root beside the body, so the
  // whole rock moves as one.
  root.AddComponent<engine::SphereCollider>().radius = 0.5f;
  root.AddComponent<engine::RigidBody>().mass = 300;
}

void BuildCutZone(SceneObject& root) {
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.size = {10, 4, 10};
  box.center = {0, 2, 0};
  box.isTrigger = true;
  // The first child is the cut's camera, off until the cut.
  SceneObject& eye = root.scene().CreateObject("CutCamera", &root.transform());
  const Vector3 at{0, 6, -12};
  eye.transform().SetLocalPosition(at);
  // Aims at a point 1 m above the zone's origin: the direction (0, -5, 12) looks down by about 23
  // degrees.
  eye.transform().SetLocalRotation(Quaternion::LookRotation(Vector3(0, 1, 0) - at));
  eye.AddComponent<engine::Camera>().nearClipPlane = 0.1f;
  eye.SetActive(false);
  root.AddComponent<game::CamViewTrigger>();
}

// A short burst of spray, gone after 0.6 s.
void BuildWaterSplash(SceneObject& root) {
  auto spray = kit::Lit({0.85f, 0.93f, 1.0f, 0.6f}, "Spray", 0.8f);
  // The colour's alpha of 0.6 is meant for blending, and Lit takes no blend mode, so it is set
  // here.
  spray->blend = engine::BlendMode::Transparent;
  kit::Visual(root, "Spray", engine::MakeSphere(0.8f, 12, 8), spray, {0, 0.4f, 0});
  root.AddComponent<game::DestroyAfter>().Seconds = 0.6f;
}

void BuildWaterZone(SceneObject& root, const engine::Template& splash) {
  auto& box = root.AddComponent<engine::BoxCollider>();
  // Left centred on the root, the box reaches 1 m above and 1 m below the drawn surface at height
  // 0.
  box.size = {10, 2, 10};
  box.isTrigger = true;
  auto water = kit::Lit({0.16f, 0.36f, 0.55f, 0.75f}, "Water", 0.9f);
  water->blend = engine::BlendMode::Transparent;
  kit::Visual(root, "Surface", engine::MakeBox({10, 0.05f, 10}), water, {0, 0.0f, 0});
  root.AddComponent<game::WaterEffect>().WaterEffectPrefab = splash;
}

}  // namespace

void RegisterLevelTriggers(engine::Runtime& runtime) {
  engine::TemplateRegistry& templates = runtime.templates();
  templates.Register(triggers::kCoin, BuildCoin);
  templates.Register(triggers::kSlowMotionZone, BuildSlowMotionZone);
  templates.Register(triggers::kCutZone, BuildCutZone);
  // The splash is registered before the water zone and the rock before its spawner, because the
  // later builders capture the returned templates. They capture by value, as they run long after
  // this function has returned.
  const engine::Template splash = templates.Register(triggers::kWaterSplash, BuildWaterSplash);
  templates.Register(triggers::kWaterZone, [splash](SceneObject& root) { BuildWaterZone(root, splash); });
  const engine::Template rock = templates.Register(triggers::kRock, BuildRock);
  templates.Register(triggers::kRockSpawner, [rock](SceneObject& root) {
    auto& spawner = root.AddComponent<game::RockSpawner>();
    spawner.SpawnObject = rock;
    spawner.SpawnCount = 6;
    spawner.SpawnTime = 1;
    spawner.isSpawnStart = true;
  });
}

namespace kit {

void CoinLine(engine::Scene& s, const Vector3& from, const Vector3& to, int count) {
  const engine::Template coin = s.runtime().templates().Get(triggers::kCoin);
  if (!coin) return;
  for (int i = 0; i < count; ++i) {
    // Five coins get k = 0, 0.25, 0.5, 0.75 and 1, so both ends are used. A single coin goes to
    // the midpoint, which also avoids dividing by zero; a count of zero or less places none.
    const float k = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
    s.Instantiate(coin, Vector3::Lerp(from, to, k), Quaternion::Identity());
  }
}

SceneObject* SlowMotionZone(engine::Scene& s, const Vector3& centre, float seconds) {
  const engine::Template zone = s.runtime().templates().Get(triggers::kSlowMotionZone);
  SceneObject* made = zone ? s.Instantiate(zone, centre, Quaternion::Identity()) : nullptr;
  // Replaces the 3 s set by the builder, for this copy only. The result is null if the template is
  // not registered, so callers must check it.
  if (made) made->GetComponent<game::SlowMotionTrigger>()->SMtime = seconds;
  return made;
}

}  // namespace kit
}  // namespace content
