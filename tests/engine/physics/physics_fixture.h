/*
 * Gives each test its own runtime with physics in it, and short helpers that place static or
 * dynamic colliders in the active scene. A test builds its objects, keeps the returned references
 * and advances time in whole frames, so callbacks and Transform updates run as they would in a
 * game. A logging component can be put on either side of a contact; it stores what it hears along
 * with the step number, for the test to read afterwards. The returned references point at objects
 * owned by the scene, so they must not be used once the object is destroyed.
 */
#pragma once
// A runtime with the physics system and helpers to build small scenes of boxes and spheres.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/run/runtime.h"

namespace engine::testing {

// Has to match the length of a physics step, or a frame of this duration would not hold exactly
// one.
constexpr float kStep = 0.02f;

class PhysicsTest : public ::testing::Test {
 protected:
  // Runs before the constructors of derived fixtures, so those can already create colliders and
  // use world().
  PhysicsTest() { rt.AddSystem(std::make_unique<PhysicsSystem>()); }

  Scene& scene() { return rt.activeScene(); }
  PhysicsWorld& world() { return *PhysicsSystem::WorldOf(scene()); }
  // One frame of exactly one physics step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  // A static box whose top face is at y = top.
  SceneObject& Floor(float top = 0.0f, float size = 40.0f, float thickness = 1.0f) {
    SceneObject& o = scene().CreateObject("Floor");
    // The centre sits half a thickness below the top: top 0 and thickness 1 put it at y = -0.5.
    o.transform().SetPosition({0, top - thickness * 0.5f, 0});
    o.AddComponent<BoxCollider>().size = {size, thickness, size};
    return o;
  }
  SceneObject& StaticBox(const std::string& name, const Vector3& pos, const Vector3& size) {
    SceneObject& o = scene().CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }
  RigidBody& DynamicBox(const std::string& name, const Vector3& pos, const Vector3& size = Vector3::One(),
                        float mass = 1.0f) {
    SceneObject& o = scene().CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<BoxCollider>().size = size;
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.mass = mass;
    return rb;
  }
  RigidBody& DynamicSphere(const std::string& name, const Vector3& pos, float radius = 0.5f, float mass = 1.0f) {
    SceneObject& o = scene().CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<SphereCollider>().radius = radius;
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.mass = mass;
    return rb;
  }

  Runtime rt;
};

// Records the contact and trigger callbacks its object receives.
struct ContactLog : Component {
  struct Entry {
    std::string what;  // "begin", "stay", "end", "enter", "exit"
    std::string other;
    std::int64_t step;
    // A copy, so it can be read after the callback has returned. For trigger entries it is a
    // default Collision.
    Collision record;
  };
  std::vector<Entry> entries;

  void Add(const char* what, const std::string& other, const Collision* c = nullptr) {
    entries.push_back({what, other, time().stepCount(), c ? *c : Collision{}});
  }
  // The other object is null when a contact ends because that object was destroyed.
  static std::string NameOf(const Collision& c) { return c.otherObject ? c.otherObject->name() : "<gone>"; }
  void OnContactBegin(const Collision& c) override { Add("begin", NameOf(c), &c); }
  void OnContactStay(const Collision& c) override { Add("stay", NameOf(c), &c); }
  void OnContactEnd(const Collision& c) override { Add("end", NameOf(c), &c); }
  void OnTriggerEnter(Collider& other) override { Add("enter", other.object().name()); }
  void OnTriggerExit(Collider& other) override { Add("exit", other.object().name()); }

  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.what == what;
    return n;
  }
  // The pointer leads into entries, so a later Add may invalidate it; read it before stepping
  // again.
  const Entry* First(const std::string& what) const {
    for (auto& e : entries)
      if (e.what == what) return &e;
    return nullptr;
  }
};

}  // namespace engine::testing
