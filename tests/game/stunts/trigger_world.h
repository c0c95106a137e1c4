#pragma once
// A small physics world for the level triggers: a trigger volume at the origin and a "car" body with
// two box colliders on child objects (so one crossing is two collider entries in the same step),
// started above the volume and dropping through it.
#include <memory>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"

namespace game::testing {

constexpr float kStep = 0.02f;

struct TriggerWorld {
  TriggerWorld() {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
  }

  // A trigger box `size` wide at `at`.
  engine::SceneObject& Zone(const std::string& name, const engine::Vector3& at, float size = 4) {
    engine::SceneObject& zone = rt.activeScene().CreateObject(name);
    zone.transform().SetPosition(at);
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.size = {size, 1, size};
    box.isTrigger = true;
    return zone;
  }

  // A falling body with two colliders side by side, tagged as `tag`, `height` m above `at`.
  engine::SceneObject& Car(const std::string& tag, const engine::Vector3& at = {0, 0, 0}, float height = 2) {
    engine::SceneObject& car = rt.activeScene().CreateObject("Car");
    car.SetTag(tag);
    car.transform().SetPosition(at + engine::Vector3(0, height, 0));
    for (float x : {-0.6f, 0.6f}) {
      engine::SceneObject& part = rt.activeScene().CreateObject("Part", &car.transform());
      part.transform().SetLocalPosition({x, 0, 0});
      part.AddComponent<engine::BoxCollider>().size = {1, 0.5f, 2};
    }
    auto& body = car.AddComponent<engine::RigidBody>();
    body.mass = 1000;
    body.useGravity = false;
    body.SetVelocity({0, -10, 0});
    return car;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  engine::Runtime rt;
};

}  // namespace game::testing
