// The shipped cars as the damage controller, the crash scene and the lighting find them: the
// deformable body and its hulls, the panels and their hinges, the panes, the lamps by role and the
// trim; the car at rest; the tuning file's damage block; and where a hit lands.
#include "content/vehicles/car_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/vehicles/car_template.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/damage/detachable_object.h"
#include "game/damage/glass_do.h"
#include "game/damage/light_object.h"
#include "game/damage/moveable_do.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/car_tuning.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::CarLightType;
using Shards = game::VehicleSFX::GlassShardsType;

// The tests count time in frames of this length: Frames(50) is one second and Frames(150) is
// three. Changing it changes how long cars settle and slide, and the speed steps that are set per
// frame.
constexpr float kDt = 0.02f;

// Counts the physics contacts the car's colliders make with one other object.
class ContactCounter : public engine::Component {
 public:
  const SceneObject* other = nullptr;
  int contacts = 0;
  void OnContactBegin(const engine::Collision& c) override { contacts += c.otherObject == other ? 1 : 0; }
  // Stay is counted as well as begin because the counter is added after a car's first frame, when
  // a contact may already have begun. A lasting contact therefore raises the count again and
  // again; the number only means something compared with zero.
  void OnContactStay(const engine::Collision& c) override { contacts += c.otherObject == other ? 1 : 0; }
};

// Searches depth first, starting with the root itself, and returns the first match, so a name has
// to be unique within a car for the result to be certain. The result is null when nothing matches;
// callers that dereference it at once rely on the part being there.
SceneObject* FindNamed(const SceneObject& root, const std::string& name) {
  if (root.name() == name) return const_cast<SceneObject*>(&root);
  for (engine::Transform* child : root.transform().children())
    if (SceneObject* found = FindNamed(child->object(), name)) return found;
  return nullptr;
}

// The bounds are in the part's own mesh space, the same space as the hinge anchors they are
// compared with. A part without a filter or mesh gives default bounds.
engine::Bounds MeshBounds(const SceneObject& o) {
  auto* filter = o.GetComponent<engine::MeshFilter>();
  return filter && filter->mesh ? filter->mesh->bounds() : engine::Bounds();
}

// Where `point` goes when its panel turns by `degrees` on the hinge (all part-local).
Vector3 Swung(const game::PartJoint& j, const Vector3& point, float degrees) {
  // The anchor is taken off before the turn and added back after it, so points on the hinge line
  // stay put. A point 1 m from the hinge, at right angles to the axis, moves 1 * sin(30) = 0.5 m
  // sideways in a 30 degree swing, which is the scale of the thresholds in the panel test.
  return j.hingeAnchor + Quaternion::AngleAxis(degrees, j.hingeAxis) * (point - j.hingeAnchor);
}

// Adds the three channels into one brightness figure. A material without an emission colour falls
// back to black and counts as 0.
float Emission(const engine::Material& m) {
  const engine::Color c = m.properties.GetColor(engine::Material::kEmissionColor, engine::Color::Black());
  return c.r + c.g + c.b;
}

class CarDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    names = RegisterCars(rt);
    ASSERT_FALSE(names.empty());
    // The tunings are keyed by the name inside the file, not by the file name, because that is
    // what the registered car names are looked up with. An entry that does not load is skipped
    // here, and a test asking for its car then fails in Tuning().
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ContentDir()) / "cars"))
      if (std::optional<game::CarTuning> t = game::LoadCarTuning(entry.path())) tunings[t->Name] = *t;
    floor = &rt.activeScene().CreateObject("Floor");
    // The box is 1 m high, so a centre at -0.5 puts its top face at y = 0. Cars are created at y =
    // 0 and the rest test expects them to stay there, so the two heights belong together.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>().size = {600, 1, 2000};  // room for two side-hit lanes per shipped car
  }

  // A car standing on the floor at `x`, built and through its first frame.
  SceneObject& Spawn(const std::string& name, float x = 0.0f) {
    SceneObject* car = rt.activeScene().Instantiate(rt.templates().Get(name), {x, 0, 0}, Quaternion::Identity());
    EXPECT_NE(car, nullptr);
    Frames(1);
    return *car;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  // Uses at(), so a registered car without a tuning of the same name throws instead of quietly
  // being compared with default values.
  const game::CarTuning& Tuning(const std::string& name) { return tunings.at(name); }

  engine::Runtime rt;
  std::vector<std::string> names;
  std::map<std::string, game::CarTuning> tunings;
  SceneObject* floor = nullptr;
};

TEST_F(CarDamageTest, TheControllerDeformsTheBodyAndItsHulls) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject& car = Spawn(name);
    const game::DamageTuning& d = Tuning(name).Damage;
    auto* vdc = car.GetComponent<game::VehicleDamageController>();
    ASSERT_NE(vdc, nullptr);
    ASSERT_TRUE(vdc->IsInitialized());
    EXPECT_EQ(vdc->DamageFactor, d.DamageFactor);
    EXPECT_EQ(vdc->MaxCollisionMagnitude, d.MaxCollisionMagnitude);
    EXPECT_EQ(vdc->MaxDeformRadiusInMaxMag, d.MaxDeformRadiusInMaxMag);
    EXPECT_EQ(vdc->DeformMultiplier, d.DeformMultiplier);
    EXPECT_EQ(vdc->SmoothRestoreSpeed, d.SmoothRestoreSpeed);
    // Eased from 1 at the contact to 0 at the dent radius.
    const engine::Curve& falloff = *vdc->DamageDistanceCurve;
    EXPECT_NEAR(falloff.Evaluate(0.0f), 1.0f, 1e-4f);
    // The points at 0.05 and 0.95 tell an eased curve from a straight line, which would pass at 0,
    // 0.5 and 1 as well. A line gives 0.95 at 0.05 and fails; an ease of the form 1 - (3x² - 2x³)
    // gives about 0.993 and passes.
    EXPECT_GT(falloff.Evaluate(0.05f), 0.98f);
    EXPECT_NEAR(falloff.Evaluate(0.5f), 0.5f, 0.02f);
    EXPECT_LT(falloff.Evaluate(0.95f), 0.02f);
    EXPECT_NEAR(falloff.Evaluate(1.0f), 0.0f, 1e-4f);

    EXPECT_EQ(car.GetComponent<engine::BoxCollider>(), nullptr) << "the body's shape is its hulls now";
    int vertices = 0, hulls = 0;
    for (const game::DamageMeshData& m : vdc->DamageableMeshes()) {
      ASSERT_TRUE(m.Transform);
      vertices += static_cast<int>(m.Verts.size());
      // Walks from the mesh's own object up to the root, so a mesh nested anywhere below a wheel
      // is caught too.
      for (const engine::Transform* t = m.Transform.get(); t; t = t->parent())
        EXPECT_EQ(t->object().GetComponent<game::Wheel>(), nullptr) << "tyres do not dent";
      const std::string& part = m.Transform->object().name();
      // Only these two parts are checked as hulls. The other deformable meshes have had their
      // vertices counted and their parents checked by now, and the count of two after the loop
      // catches a hull missing from the list, which this skip alone would let through.
      if (part != "Shell" && part != "Cabin") continue;
      ++hulls;
      auto* collider = m.Transform->object().GetComponent<engine::MeshCollider>();
      ASSERT_NE(collider, nullptr) << part;
      EXPECT_EQ(m.MeshCollider.get(), collider) << part;
      // The collider has to hold the very mesh the controller deforms. With a copy, the car would
      // look dented while it went on colliding with its old shape.
      EXPECT_EQ(collider->mesh(), m.Mesh) << part << ": the collider follows the dents";
      EXPECT_TRUE(collider->convex);
      EXPECT_EQ(collider->attachedRigidbody(), car.GetComponent<engine::RigidBody>());
    }
    EXPECT_EQ(hulls, 2);
    EXPECT_GE(vertices, 2000);
    engine::Log::Info("{0}: {1} deformable vertices in {2} meshes", name, vertices, vdc->DamageableMeshes().size());

    // Everything that breaks or moves is the controller's to damage.
    auto* engineHealth = car.GetComponent<game::CarController>()->EngineDamageableObject.get();
    ASSERT_NE(engineHealth, nullptr);
    const auto& damageable = vdc->DamageableObjects();
    EXPECT_TRUE(std::any_of(damageable.begin(), damageable.end(), [&](const game::DamageableObjectData& o) {
      return o.DamageableObject.get() == engineHealth;
    }));
    int wheels = 0;
    // The list mixes wheels with other movable parts, so the cast picks out the wheels. Their
    // number has to equal the wheels in the tuning: one too few would be a wheel that impacts
    // cannot move.
    for (const auto& m : vdc->MoveObjects()) wheels += dynamic_cast<game::Wheel*>(m.get()) ? 1 : 0;
    EXPECT_EQ(wheels, static_cast<int>(Tuning(name).Wheels.size()));
  }
}

TEST_F(CarDamageTest, PanelsComeLooseOnHingesThatOpenTheRightWay) {
  enum class Kind { Door, Hood, BootLid, Bumper };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject& car = Spawn(name);
    const game::CarTuning& t = Tuning(name);
    // Two doors and four other panels are common to the cars; a second door per side brings the
    // list from 6 to 8. The controller's own list must have the same length, so a panel added to
    // the cars but not to this table fails the test.
    std::vector<std::pair<std::string, Kind>> expected = {{"DoorFrontLeft", Kind::Door}, {"DoorFrontRight", Kind::Door},
                                                          {"Hood", Kind::Hood},          {"BootLid", Kind::BootLid},
                                                          {"BumperFront", Kind::Bumper}, {"BumperRear", Kind::Bumper}};
    if (t.Body.DoorsPerSide == 2) {
      expected.emplace_back("DoorRearLeft", Kind::Door);
      expected.emplace_back("DoorRearRight", Kind::Door);
    } else {
      EXPECT_EQ(FindNamed(car, "DoorRearLeft"), nullptr);
    }
    const auto& listed = car.GetComponent<game::VehicleDamageController>()->DetachableObjects();
    EXPECT_EQ(listed.size(), expected.size());

    for (const auto& [part, kind] : expected) {
      SCOPED_TRACE(part);
      SceneObject* o = FindNamed(car, part);
      ASSERT_NE(o, nullptr);
      auto* d = o->GetComponent<game::DetachableObject>();
      ASSERT_NE(d, nullptr);
      EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const auto& r) { return r.get() == d; }));
      // The tuning holds one set of values per kind, not per panel: the doors share Door and both
      // bumpers share Bumper.
      const game::PanelTuning& p = kind == Kind::Door      ? t.Damage.Door
                                   : kind == Kind::Hood    ? t.Damage.Hood
                                   : kind == Kind::BootLid ? t.Damage.BootLid
                                                           : t.Damage.Bumper;
      EXPECT_EQ(d->Mass, p.Mass);
      EXPECT_EQ(d->LooseForce, p.LooseForce);
      EXPECT_EQ(d->BreakForce, p.BreakForce);
      EXPECT_FALSE(d->IsLoose());
      EXPECT_NE(o->GetComponent<engine::Collider>(), nullptr);
      EXPECT_GE(o->GetComponent<engine::MeshFilter>()->mesh->vertexCount(), 200) << "enough to dent";

      const engine::Bounds b = MeshBounds(*o);
      // The check points may sit slightly off the panel's surface, so they are tested against
      // bounds grown by a small margin. A point given in car space instead of the panel's own
      // would normally land far outside.
      engine::Bounds probeRoom = b;
      probeRoom.Expand(0.1f);
      EXPECT_GE(d->DamageCheckPoints.size(), 2u);
      EXPECT_LE(d->DamageCheckPoints.size(), 4u);
      for (const Vector3& c : d->DamageCheckPoints) EXPECT_TRUE(probeRoom.Contains(c)) << engine::ToText(c);

      // A bumper carries a set-up for each end, because either end may be the one that stays
      // attached. The other panels have a single hinge line.
      ASSERT_EQ(d->Joints.size(), kind == Kind::Bumper ? 2u : 1u);
      for (const game::PartJoint& j : d->Joints) {
        EXPECT_TRUE(j.useLimits);
        // Opening runs from 0 up to the maximum, so the sign of the axis alone decides which way a
        // panel opens. That is why the cases below swing a point by a positive angle and look
        // where it goes instead of testing the sign.
        EXPECT_EQ(j.minLimit, 0.0f);
        EXPECT_GE(j.maxLimit, 60.0f);
        EXPECT_LE(j.maxLimit, 85.0f);
        switch (kind) {
          case Kind::Door: {
            EXPECT_NEAR(j.hingeAnchor.z, b.max().z, 0.02f) << "hinged at the front edge";
            EXPECT_NEAR(std::abs(j.hingeAxis.y), 1.0f, 1e-5f);
            EXPECT_TRUE(j.useSpring);
            EXPECT_GT(j.springForce, 0.0f);
            EXPECT_LE(j.springForce, 50.0f) << "a light spring";
            const Vector3 rearEdge{j.hingeAnchor.x, j.hingeAnchor.y, b.min().z};
            // Left doors sit at negative x and right doors at positive x, so multiplying by this
            // sign makes outward positive on both sides. A left door's rear edge, 1 m behind its
            // hinge, should move by -0.5 at 30 degrees; times -1 that is 0.5, above the 0.3 asked
            // for. An axis pointing the wrong way gives -0.5.
            const float outward = o->transform().localPosition().x < 0.0f ? -1.0f : 1.0f;
            EXPECT_GT((Swung(j, rearEdge, 30.0f).x - rearEdge.x) * outward, 0.3f) << "the rear edge swings out";
            EXPECT_FALSE(j.UseDetachSpeed);
            break;
          }
          case Kind::Hood: {
            EXPECT_NEAR(j.hingeAnchor.z, b.min().z, 0.02f) << "hinged at the rear edge";
            // The point shares the anchor's height, so its rise is the lever arm times sin(30).
            // Asking for more than 0.3 needs a hood over 0.6 m long as well as an axis that lifts
            // it.
            const Vector3 front{0, j.hingeAnchor.y, b.max().z};
            EXPECT_GT(Swung(j, front, 30.0f).y - front.y, 0.3f) << "the front edge rises";
            EXPECT_TRUE(j.UseDetachSpeed);
            EXPECT_NEAR(j.maxDetachSpeed, 30.0f, 5.0f);
            EXPECT_NEAR(j.DetachTime, 3.0f, 1.0f);
            EXPECT_EQ(j.carDirection, 1);
            EXPECT_GT(j.springTargetPositionMaxSpeed, 45.0f) << "the airstream opens it";
            EXPECT_GT(j.springForceMaxSpeed, j.springForce);
            break;
          }
          case Kind::BootLid: {
            EXPECT_NEAR(j.hingeAnchor.z, b.max().z, 0.02f) << "hinged at the front edge";
            const Vector3 rear{0, j.hingeAnchor.y, b.min().z};
            EXPECT_GT(Swung(j, rear, 30.0f).y - rear.y, 0.2f) << "the rear edge rises";
            break;
          }
          case Kind::Bumper: {
            EXPECT_NEAR(std::abs(j.hingeAxis.z), 1.0f, 1e-5f);
            // The free end is the one opposite the anchor: an anchor at negative x takes the
            // greatest x. The two set-ups need opposite axes for both free ends to drop, since a
            // positive turn about +z raises a point to the right of its anchor and lowers one to
            // the left. This is why the axis check above uses the absolute value.
            const Vector3 freeEnd{j.hingeAnchor.x < 0.0f ? b.max().x : b.min().x, 0, 0};
            EXPECT_GT(std::abs(j.hingeAnchor.x), b.extents.x * 0.8f) << "hangs from one end";
            EXPECT_LT(Swung(j, freeEnd, 30.0f).y - freeEnd.y, -0.5f) << "the other end drops";
            break;
          }
        }
      }
      if (kind == Kind::Bumper) {
        // The product is negative only when the anchors lie on different sides of the middle. Two
        // copies of the same end would pass the checks inside the loop but fail here.
        EXPECT_LT(d->Joints[0].hingeAnchor.x * d->Joints[1].hingeAnchor.x, 0.0f) << "one set-up from each end";
      }
    }
  }
}

TEST_F(CarDamageTest, PanesCrackWithShardsAndTheirOwnSound) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject& car = Spawn(name);
    const game::PartHealthTuning& h = Tuning(name).Damage.Health;
    // With one door per side there is no rear door to carry the rear side windows, so they are
    // expected on the body. They exist on both kinds of car, which keeps the number of panes at
    // six.
    const bool rearDoors = Tuning(name).Body.DoorsPerSide == 2;
    struct Pane {
      const char* name;
      const char* parent;
      Shards sound;
      float health;
    };
    const Pane panes[] = {
        {"Windshield", "Body", Shards::Hard, h.Windshield},
        {"RearWindow", "Body", Shards::Medium, h.RearWindow},
        {"WindowFrontLeft", "DoorFrontLeft", Shards::Easy, h.SideWindow},
        {"WindowFrontRight", "DoorFrontRight", Shards::Easy, h.SideWindow},
        {"WindowRearLeft", rearDoors ? "DoorRearLeft" : "Body", Shards::Easy, h.SideWindow},
        {"WindowRearRight", rearDoors ? "DoorRearRight" : "Body", Shards::Easy, h.SideWindow},
    };
    int glass = 0;
    // Lamps can be found as GlassDO components too, so those that are also a LightObject are left
    // out. Without the cast, the ten lamps would be counted among the panes.
    for (auto* g : car.GetComponentsInChildren<game::GlassDO>()) glass += dynamic_cast<game::LightObject*>(g) ? 0 : 1;
    EXPECT_EQ(glass, 6);
    for (const Pane& p : panes) {
      SCOPED_TRACE(p.name);
      SceneObject* o = FindNamed(car, p.name);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->transform().parent()->object().name(), p.parent) << "side windows sit in their doors";
      auto* pane = o->GetComponent<game::GlassDO>();
      ASSERT_NE(pane, nullptr);
      EXPECT_EQ(pane->SoundShardsType, p.sound);
      EXPECT_EQ(pane->Health, p.health);
      const engine::Material& intact = *o->GetComponent<engine::MeshRenderer>()->material;
      ASSERT_NE(pane->BrokenGlassMaterial, nullptr);
      const engine::Material& broken = *pane->BrokenGlassMaterial;
      EXPECT_GT(broken.color().grayscale(), intact.color().grayscale() + 0.2f) << "lighter";
      EXPECT_LT(broken.GetFloat("smoothness"), intact.GetFloat("smoothness")) << "rougher";
      ASSERT_NE(broken.mainTexture(), nullptr);
      // The plain white texture stands for no picture at all, so a non-null texture is not enough
      // to show that cracks are drawn.
      EXPECT_NE(broken.mainTexture(), engine::Texture::White()) << "cracked";

      engine::ParticleSystem* shards = pane->ShardsParticles.get();
      ASSERT_NE(shards, nullptr);
      EXPECT_EQ(shards->transform().parent(), &o->transform());
      EXPECT_FALSE(shards->object().activeSelf()) << "until the pane breaks";
      EXPECT_FALSE(shards->looping);
      EXPECT_FALSE(shards->playOnAwake);
      // Rate times duration is what one run emits, as the system does not loop: 100 a second for
      // 0.2 s would be 20 pieces. Testing the product leaves both values free to be tuned as long
      // as the burst stays visible.
      EXPECT_GT(shards->rateOverTime * shards->duration, 10.0f) << "a burst";
      EXPECT_LT(shards->startSize.max, 0.05f) << "small bits";
      EXPECT_GT(shards->startColor.grayscale(), 0.8f) << "bright";
    }
  }
}

TEST_F(CarDamageTest, EveryLampRoleOnBothSides) {
  struct Role {
    const char* left;
    const char* right;
    CarLightType leftType, rightType;
    int end;  // +1 front, -1 rear
  };
  const Role roles[] = {
      {"HeadLampLeft", "HeadLampRight", CarLightType::Main, CarLightType::Main, 1},
      {"BrakeLampLeft", "BrakeLampRight", CarLightType::Brake, CarLightType::Brake, -1},
      {"ReverseLampLeft", "ReverseLampRight", CarLightType::Reverse, CarLightType::Reverse, -1},
      {"TurnFrontLeft", "TurnFrontRight", CarLightType::TurnLeft, CarLightType::TurnRight, 1},
      {"TurnRearLeft", "TurnRearRight", CarLightType::TurnLeft, CarLightType::TurnRight, -1},
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject& car = Spawn(name);
    // Ten is the five roles below on two sides. The exact number also catches a lamp that exists
    // on the car but is not in the table.
    EXPECT_EQ(car.GetComponentsInChildren<game::LightObject>().size(), 10u);
    for (const Role& r : roles) {
      for (int side : {-1, 1}) {
        const char* lampName = side < 0 ? r.left : r.right;
        SCOPED_TRACE(lampName);
        SceneObject* o = FindNamed(car, lampName);
        ASSERT_NE(o, nullptr);
        auto* lamp = o->GetComponent<game::LightObject>();
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->CarLightType, side < 0 ? r.leftType : r.rightType);
        const Vector3 at = o->transform().localPosition();
        // Multiplying by the side and by the end lets one test serve the four corners. A left
        // brake lamp at x = -0.6, z = -1.8 gives -0.6 * -1 = 0.6 and -1.8 * -1 = 1.8, both above
        // their limits; a lamp mounted on the wrong side or end comes out negative.
        EXPECT_GT(at.x * static_cast<float>(side), 0.1f);
        EXPECT_GT(at.z * static_cast<float>(r.end), 1.0f);
        EXPECT_EQ(lamp->Health, Tuning(name).Damage.Health.Lamp);
        EXPECT_FALSE(lamp->LightIsOn());
        ASSERT_NE(lamp->OnLightMaterial, nullptr);
        const auto* renderer = o->GetComponent<engine::MeshRenderer>();
        if (lamp->IsSoftSwitch) {
          // A fading lamp keeps its lit material and is dimmed through its property block.
          EXPECT_EQ(renderer->material, lamp->OnLightMaterial);
          engine::MaterialPropertyBlock block;
          renderer->GetPropertyBlock(block);
          // White is the fallback so that a property block without an emission colour fails: it
          // would add up to 3 instead of nearly 0. The lamp must have written its dimmed colour,
          // not merely left it out.
          const engine::Color glow = block.GetColor(engine::Material::kEmissionColor, engine::Color::White());
          EXPECT_LT(glow.r + glow.g + glow.b, 0.01f) << "an unlit soft lamp glows";
        } else {
          // The factor demands a clear contrast, and the added 1 keeps the test meaningful when
          // the unlit material is black. With an unlit sum of 0.2 the lit one has to exceed 2.
          EXPECT_GT(Emission(*lamp->OnLightMaterial), 5.0f * Emission(*renderer->material) + 1.0f) << "lit against dim";
        }
        EXPECT_NE(lamp->BrokenGlassMaterial, nullptr);
        EXPECT_NE(lamp->ShardsParticles.get(), nullptr);

        // A lit material without emission falls back to black, which fails the colour checks
        // below: 0 is not greater than 0, and the divisions for the reverse lamp give NaN, which
        // is not near 1.
        const engine::Color glow =
            lamp->OnLightMaterial->properties.GetColor(engine::Material::kEmissionColor, engine::Color::Black());
        switch (lamp->CarLightType) {
          case CarLightType::Main: {
            EXPECT_TRUE(lamp->IsSoftSwitch);
            engine::Light* beam = lamp->LightGO.get();
            ASSERT_NE(beam, nullptr);
            EXPECT_EQ(beam->type, engine::LightType::Spot);
            EXPECT_FALSE(beam->object().activeSelf()) << "off until switched on";
            // Both directions are unit vectors, so the dot product is the cosine of the angle
            // between them. Above 0.95 means within about 18 degrees, enough room to tilt the beam
            // down.
            EXPECT_GT(Vector3::Dot(beam->transform().forward(), car.transform().forward()), 0.95f) << "aims ahead";
            break;
          }
          case CarLightType::Brake:
            EXPECT_GT(glow.r, 4.0f * glow.g);
            break;
          case CarLightType::Reverse:
            EXPECT_NEAR(glow.g / glow.r, 1.0f, 0.1f) << "white";
            EXPECT_NEAR(glow.b / glow.r, 1.0f, 0.1f);
            break;
          case CarLightType::TurnLeft:
          case CarLightType::TurnRight:
            EXPECT_GT(glow.r, glow.g);
            EXPECT_GT(glow.g, 2.0f * glow.b) << "amber";
            break;
        }
      }
    }
  }
}

TEST_F(CarDamageTest, TrimMovesWithImpacts) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject& car = Spawn(name);
    const auto& moved = car.GetComponent<game::VehicleDamageController>()->MoveObjects();
    for (const char* part : {"MirrorLeft", "MirrorRight", "PlateFront", "PlateRear", "ExhaustTip"}) {
      SCOPED_TRACE(part);
      SceneObject* o = FindNamed(car, part);
      ASSERT_NE(o, nullptr);
      auto* trim = o->GetComponent<game::MoveableDO>();
      ASSERT_NE(trim, nullptr);
      EXPECT_EQ(trim->Health, Tuning(name).Damage.Health.Trim);
      // Compares by identity: the controller must list this very component. A part with the right
      // health that is missing from the list would never be moved by a hit.
      EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](const auto& r) { return r.get() == trim; }));
    }
    // The mirror hangs from the door and not from the body, so it goes along when the door swings
    // or comes off.
    EXPECT_EQ(FindNamed(car, "MirrorLeft")->transform().parent()->object().name(), "DoorFrontLeft");
  }
}

// The body is its hulls now; the car must still stand on its springs exactly as the tuning says,
// with nothing but the wheels touching the road.
TEST_F(CarDamageTest, AtRestTheCarSagsOnItsSpringsAndTheBodyStaysClear) {
  std::vector<SceneObject*> cars;
  for (size_t i = 0; i < names.size(); ++i) {
    // The cars share one world and settle together, so they stand 10 m apart to keep from resting
    // against each other.
    cars.push_back(&Spawn(names[i], 10.0f * static_cast<float>(i)));
    auto& counter = cars.back()->AddComponent<ContactCounter>();
    counter.other = floor;
  }
  Frames(150);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    SceneObject& car = *cars[i];
    const game::CarTuning& t = Tuning(names[i]);
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.003f) << "rest height as built";
    // An up vector with y above 0.9999 leaves less than about 0.8 degrees of lean, so a car
    // sagging on one corner fails even if its height is right.
    EXPECT_GT(car.transform().up().y, 0.9999f);
    EXPECT_LT(car.GetComponent<engine::RigidBody>()->velocity().magnitude(), 0.01f);
    for (const game::WheelTuning& w : t.Wheels) {
      SCOPED_TRACE(w.Name);
      SceneObject* wheel = FindNamed(car, "Wheel" + w.Name);
      ASSERT_NE(wheel, nullptr);
      auto* collider = wheel->GetComponent<engine::WheelCollider>();
      EXPECT_TRUE(collider->isGrounded());
      // The expected compression comes from the tuning for each wheel separately, since front and
      // rear may carry different loads. The margin is 3 mm, the same as for the height of the car.
      EXPECT_NEAR(collider->suspensionCompression(), t.RestCompression(w), 0.003f);
    }
    EXPECT_EQ(car.GetComponent<ContactCounter>()->contacts, 0) << "only the wheels touch the road";
    // Starts above any part of a standing car, so the first collider replaces it. Triggers and
    // wheel colliders are left out, because triggers touch nothing and the wheels are meant to
    // reach the ground.
    float lowest = 10.0f;
    for (auto* c : car.GetComponentsInChildren<engine::Collider>())
      if (!c->isTrigger && !dynamic_cast<engine::WheelCollider*>(c)) lowest = std::min(lowest, c->bounds().min().y);
    EXPECT_GT(lowest, 0.1f);
    const auto* vdc = car.GetComponent<game::VehicleDamageController>();
    // Exact equality is intended: settling on the springs must not count as a hit, so not one
    // vertex may have moved.
    for (const game::DamageMeshData& m : vdc->DamageableMeshes()) EXPECT_EQ(m.Verts, m.InitialVerts);
  }
}

TEST_F(CarDamageTest, AHardHitOnTheLeftFrontDentsTheLeftFrontOnly) {
  SceneObject& car = Spawn("Hatch");
  Frames(10);
  auto* vdc = car.GetComponent<game::VehicleDamageController>();
  const game::BodyTuning& b = Tuning("Hatch").Body;
  // Something coming in at 60 km/h from ahead and to the left, meeting the front left corner.
  engine::Collision hit;
  // The direction points right and to the rear, which is into the car from its front left. The
  // collision is handed straight to the controller instead of being simulated, so the contact
  // points and the speed are exactly known.
  const Vector3 in = Vector3(1, 0, -1).normalized();
  // The three contacts run diagonally across the corner. For k = 0 the point lies on the left
  // side, 0.15 m behind the front; for k = 1 it lies on the front, 0.15 m in from the side; k =
  // 0.5 is halfway, 0.075 m in from both.
  for (float k : {0.0f, 0.5f, 1.0f})
    hit.contacts.push_back({{-b.Width * 0.5f + 0.15f * k, 0.5f, b.Length * 0.5f - 0.15f * (1.0f - k)}, in});
  hit.relativeVelocity = in * 16.7f;
  vdc->OnCollision(hit, false);

  const game::DamageMeshData* shell = nullptr;
  for (const game::DamageMeshData& m : vdc->DamageableMeshes())
    if (m.Transform->object().name() == "Shell") shell = &m;
  ASSERT_NE(shell, nullptr);
  // The vertices are relative to the shell, so its position is added before they are sorted into
  // regions by x and z.
  const Vector3 centre = shell->Transform->localPosition();
  float leftFront = 0, rightRear = 0;
  for (size_t i = 0; i < shell->Verts.size(); ++i) {
    const Vector3 at = shell->InitialVerts[i] + centre;
    const float moved = (shell->Verts[i] - shell->InitialVerts[i]).magnitude();
    // Keeps the largest movement in each region, so a single dented vertex is enough to show. The
    // regions leave a gap between them, where the edge of the dent may fall without deciding the
    // test.
    if (at.x < -0.3f && at.z > 1.2f) leftFront = std::max(leftFront, moved);
    if (at.x > 0.0f && at.z < 0.0f) rightRear = std::max(rightRear, moved);
  }
  EXPECT_GT(leftFront, 0.03f);
  // Exactly zero, not just small: the falloff ends at the dent radius, and a vertex beyond it must
  // keep its value to the last bit.
  EXPECT_EQ(rightRear, 0.0f);
  EXPECT_EQ(shell->Mesh->positions(), shell->Verts) << "uploaded";
  EXPECT_EQ(shell->MeshCollider->mesh(), shell->Mesh) << "and the hull rebuilt from it";

  // Health as a share of what the part started with, so 1 means untouched whatever the tuning
  // gives. The part has to exist and be damageable, as neither lookup is checked.
  auto health = [&](const char* part) {
    auto* d = FindNamed(car, part)->GetComponent<game::DamageableObject>();
    return d->Health / d->InitHealth();
  };
  EXPECT_LT(health("HeadLampLeft"), 1.0f);
  EXPECT_LT(health("TurnFrontLeft"), 1.0f);
  for (const char* untouched : {"BrakeLampRight", "ReverseLampRight", "TurnRearRight", "WindowRearRight"})
    EXPECT_EQ(health(untouched), 1.0f) << untouched;
  // The same idea for panels, which have no plain health here: what is left of the force needed to
  // loosen them, as a share of the whole.
  auto reserve = [&](const char* part) {
    auto* d = FindNamed(car, part)->GetComponent<game::DetachableObject>();
    return d->LooseHealth() / d->LooseForce;
  };
  EXPECT_LT(reserve("BumperFront"), 1.0f);
  for (const char* untouched : {"DoorRearRight", "BootLid", "BumperRear"})
    EXPECT_EQ(reserve(untouched), 1.0f) << untouched;
}

// Each car slides sideways into its own wall, so no debris of one car lies in the other's way.
class SideHitTest : public CarDamageTest {
 protected:
  SceneObject& Lane(const std::string& name, int lane) {
    // Lanes lie 30 m apart along z. The floor reaches to z = 1000, so lanes 0 to 33 fit, which is
    // 17 cars with two lanes each.
    const float z = 30.0f * static_cast<float>(lane);
    SceneObject& wall = rt.activeScene().CreateObject("Wall");
    // The wall is 1 m thick and centred at x = -2, so its near face stands at x = -1.5, beside the
    // left flank of a car at x = 0. Unlike Spawn, this runs no frame; the caller must do so before
    // it uses the car.
    wall.transform().SetPosition({-2.0f, 1.0f, z});
    wall.AddComponent<engine::BoxCollider>().size = {1, 2, 8};
    SceneObject* car = rt.activeScene().Instantiate(rt.templates().Get(name), {0, 0, z}, Quaternion::Identity());
    return *car;
  }
  static game::DetachableObject& Door(const SceneObject& car, const char* name) {
    return *FindNamed(car, name)->GetComponent<game::DetachableObject>();
  }
};

TEST_F(SideHitTest, A50KmhHitLoosensTheDoorsOfThatSideAndA20KmhOneDoesNot) {
  struct Case {
    float speed;  // m/s
    bool loose;
  };
  const Case cases[] = {{13.9f, true}, {5.6f, false}};
  std::vector<SceneObject*> cars;
  // Each car takes two neighbouring lanes: i / 2 picks the name and i % 2 the speed. Lanes 4 and 5
  // hold the third car at 13.9 and at 5.6 m/s. The loops below depend on the same order.
  for (size_t i = 0; i < names.size() * 2; ++i) cars.push_back(&Lane(names[i / 2], static_cast<int>(i)));
  Frames(30);
  // The push comes only after 30 frames, 0.6 s, on the springs, and towards -x, so the left flank
  // meets the wall. The speeds are about 50 and 20 km/h.
  for (size_t i = 0; i < cars.size(); ++i)
    cars[i]->GetComponent<engine::RigidBody>()->SetVelocity({-cases[i % 2].speed, 0, 0});
  Frames(50);
  for (size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(names[i / 2] + " at " + engine::ToText(cases[i % 2].speed) + " m/s");
    EXPECT_EQ(Door(*cars[i], "DoorFrontLeft").IsLoose(), cases[i % 2].loose);
    // The far door, the boot lid and the hood must stay fast even in the harder hit, so the damage
    // has to be local and not shared out over the car.
    EXPECT_FALSE(Door(*cars[i], "DoorFrontRight").IsLoose());
    EXPECT_FALSE(Door(*cars[i], "BootLid").IsLoose());
    EXPECT_FALSE(Door(*cars[i], "Hood").IsLoose());
  }
}

// A loose door hangs on the car through standing, a launch and a stop; caught by a post it tears off.
TEST_F(SideHitTest, ALooseDoorHangsOnUntilSomethingHitsIt) {
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    SceneObject& car = Lane(names[i], static_cast<int>(i));
    Frames(10);
    game::DetachableObject& door = Door(car, "DoorFrontLeft");
    // Spends the whole loosening force at once, which frees the door without a crash, so the rest
    // of the car stays undamaged for what follows.
    door.SetDamageForce(door.LooseForce);
    ASSERT_TRUE(door.IsLoose());
    auto* body = car.GetComponent<engine::RigidBody>();
    Frames(50);
    for (int k = 0; k < 100; ++k) {  // 0 -> 10 m/s ahead and back to rest, 0.5 g each way
      // The speed changes by 0.1 m/s a frame, and 0.1 / 0.02 is 5 m/s², about half of gravity. It
      // reaches 5 m/s at k = 50 and is back to 0.1 m/s at k = 99. On the way the car covers about
      // 5 m, which takes its middle past the end of the lane's wall, 4 m from the start.
      body->SetVelocity(car.transform().forward() *
                        (k < 50 ? 0.1f * static_cast<float>(k) : 0.1f * static_cast<float>(100 - k)));
      Frames(1);
    }
    Frames(50);
    ASSERT_NE(door.Hinge(), nullptr);
    EXPECT_FALSE(door.IsDetached());
    // The two anchors are the same point of the hinge seen from the door and from the car. Still
    // being attached is not enough: a gap of 2 cm or more would show the door being dragged behind
    // its hinge.
    EXPECT_LT((door.Hinge()->worldAnchor() - door.Hinge()->connectedWorldAnchor()).magnitude(), 0.02f);

    // Swung open, the door catches a post the car drives past at 30 km/h.
    door.Hinge()->spring = {400.0f, 40.0f, 60.0f};
    Frames(50);
    EXPECT_GT(door.Hinge()->angle(), 40.0f);
    const Vector3 at = car.transform().position();
    SceneObject& post = rt.activeScene().CreateObject("Post");
    // The post is placed from where the car stands now, 5 m ahead. It is 0.3 m wide and so covers
    // 1.1 to 1.4 m left of the car's middle, meant to be clear of the body but in the way of the
    // open door.
    post.transform().SetPosition(at + Vector3(-1.25f, 1.0f, 5.0f));
    post.AddComponent<engine::BoxCollider>().size = {0.3f, 2.0f, 0.3f};
    for (int k = 1; k <= 60; ++k) {
      // The speed is raised over ten frames to 8.3 m/s, about 30 km/h, so the start itself does
      // not jerk the door off. After that the car rolls freely; the 50 frames left would carry it
      // some 8 m, well past the post.
      if (k <= 10) body->SetVelocity(car.transform().forward() * (0.83f * static_cast<float>(k)));
      Frames(1);
    }
    EXPECT_TRUE(door.IsDetached());
    // The next car drives alone: a world full of parked cars and loose doors is not what this measures.
    rt.activeScene().Destroy(car);
    rt.activeScene().Destroy(post);
    Frames(1);
  }
}

// ---- The tuning file's damage block ----

std::string CarWith(const std::string& extra) {
  // The wheel text starts in the middle of an object, after the name, and closes it, so three
  // wheels can share it. `extra` lands directly behind the wheels array and therefore has to be
  // empty or begin with a comma.
  const std::string w = R"("position": [0, 0.3, 1], "drive": true})";
  return R"({"name": "T", "mass": 600, "gearbox": {"gearsRatio": [3], "mainRatio": 4},
      "engine": {"motorTorqueFromRpmCurve": [{"time": 0, "value": 1}]},
      "wheels": [{"name": "W0", )" +
         w + R"(, {"name": "W1", )" + w + R"(, {"name": "W2", )" + w + "]" + extra + "}";
}

void ExpectDefaults(const game::DamageTuning& d) {
  // Compares with a freshly made DamageTuning instead of written-out numbers, so retuning a
  // default needs no change here. A few fields stand for the rest, and the curve is compared at
  // four points.
  const game::DamageTuning defaults;
  EXPECT_EQ(d.DamageFactor, defaults.DamageFactor);
  EXPECT_EQ(d.MaxDeformRadiusInMaxMag, defaults.MaxDeformRadiusInMaxMag);
  EXPECT_EQ(d.DeformMultiplier, defaults.DeformMultiplier);
  EXPECT_EQ(d.Door.Mass, defaults.Door.Mass);
  EXPECT_EQ(d.Door.LooseForce, defaults.Door.LooseForce);
  EXPECT_EQ(d.Health.Lamp, defaults.Health.Lamp);
  for (float x : {0.0f, 0.3f, 0.7f, 1.0f})
    EXPECT_EQ(d.DamageDistanceCurve.Evaluate(x), defaults.DamageDistanceCurve.Evaluate(x));
}

TEST(CarDamageTuning, ABrokenDamageBlockLogsOnceAndTheCarTakesTheDefaults) {
  // A value of the wrong type costs that value (a warning); a block that reads but would not work
  // costs the block (an error).
  struct Case {
    // The block is written without the leading comma, which is added when the car text is built.
    // The level defaults to an error, so only the two wrong-type cases name theirs.
    const char* block;
    const char* fragment;
    engine::LogLevel level = engine::LogLevel::Error;
  };
  const Case cases[] = {
      {R"("damage": 5)", "'damage' should be an object", engine::LogLevel::Warning},
      {R"("damage": {"damageFactor": "hard"})", "'damage.damageFactor' should be a number", engine::LogLevel::Warning},
      {R"("damage": {"door": {"mass": -3}})", "'damage.door.mass' = -3 must be above 0"},
      {R"("damage": {"maxDeformRadiusInMaxMag": 0})", "'damage.maxDeformRadiusInMaxMag' = 0 must be above 0"},
      {R"("damage": {"health": {"lamp": 0}})", "'damage.health.lamp' = 0 must be above 0"},
      {R"("damage": {"deformMultiplier": -0.1})", "'damage.deformMultiplier' = -0.1 is below 0"},
      {R"("damage": {"damageDistanceCurve": []})", "'damage.damageDistanceCurve' has no keys"},
      {R"("damage": {"damageDistanceCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]})",
       "is 0 at the contact"},
      {R"("damage": {"damageDistanceCurve": [{"time": 0, "value": 1}, {"time": 1, "value": -1}]})",
       "has the value -1 at 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // Made anew for each case and before the parse, so the count of exactly one message covers
    // this block alone.
    engine::LogCapture cap;
    const std::optional<game::CarTuning> t = game::ParseCarTuning(CarWith(std::string(", ") + c.block), "cars/t.json");
    ASSERT_TRUE(t) << "the car still loads";
    EXPECT_EQ(cap.Count(engine::LogLevel::Error) + cap.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains(c.level, c.fragment)) << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error))
                                                   << ::testing::PrintToString(cap.Texts(engine::LogLevel::Warning));
    EXPECT_TRUE(cap.Contains(c.level, "cars/t.json"));
    // Each block sets a single value, so the defaults are expected whether only that value was
    // dropped or the whole block.
    ExpectDefaults(t->Damage);
  }
}

TEST(CarDamageTuning, MissingFieldsTakeTheDefaults) {
  engine::LogCapture cap;
  const std::optional<game::CarTuning> none = game::ParseCarTuning(CarWith(""), "t.json");
  ASSERT_TRUE(none);
  ExpectDefaults(none->Damage);

  const std::optional<game::CarTuning> some =
      game::ParseCarTuning(CarWith(R"(, "damage": {"deformMultiplier": 0.5, "door": {"mass": 30},
                 "damageDistanceCurve": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]})"),
                           "t.json");
  ASSERT_TRUE(some);
  // Values that are given stay, and gaps are filled at each level: a door with only a mass keeps
  // the default loosening force, and the hood, not mentioned at all, is default throughout.
  EXPECT_EQ(some->Damage.DeformMultiplier, 0.5f);
  EXPECT_EQ(some->Damage.Door.Mass, 30.0f);
  EXPECT_EQ(some->Damage.Door.LooseForce, game::DamageTuning().Door.LooseForce);
  EXPECT_EQ(some->Damage.Hood.Mass, game::DamageTuning().Hood.Mass);
  // A quarter of the way from 1 to 0 a straight line is at 0.75, while an eased curve would be at
  // about 0.84, so this point tells the two apart.
  EXPECT_NEAR(some->Damage.DamageDistanceCurve.Evaluate(0.25f), 0.75f, 1e-4f) << "keys without tangents: linear";
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 0);
}

TEST(CarDamageTuning, DoorsPerSideIsOneOrTwo) {
  // The values just outside the range on either side. Unlike a bad damage block, a bad door count
  // costs the whole car, since the parse returns nothing.
  for (int doors : {0, 3}) {
    engine::LogCapture cap;
    EXPECT_FALSE(
        game::ParseCarTuning(CarWith(R"(, "body": {"doorsPerSide": )" + std::to_string(doors) + "}"), "t.json"));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "'body.doorsPerSide' = " + std::to_string(doors)));
  }
  EXPECT_TRUE(game::ParseCarTuning(CarWith(R"(, "body": {"doorsPerSide": 2})"), "t.json"));
}

TEST(CarDamageTuning, TheShippedCarsCarryTheirOwnDamageBlocks) {
  engine::LogCapture cap;
  int cars = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ContentDir()) / "cars")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::optional<game::CarTuning> t = game::LoadCarTuning(entry.path());
    // Every entry in the folder has to load here, whereas the fixture skips those that do not. A
    // stray file among the cars fails this test.
    ASSERT_TRUE(t);
    ++cars;
    const game::DamageTuning& d = t->Damage;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loaded tuning cannot show whether a value came from the file or from the defaults, so
    // the raw text is searched. The match is literal, down to the single space before the brace.
    EXPECT_NE(text.find("\"damage\": {"), std::string::npos) << "the file sets its own";
    EXPECT_GT(d.Door.Mass, 10.0f) << "doors weigh a few dozen kg";
    EXPECT_LT(d.Door.Mass, 50.0f);
  }
  // Without a minimum, an empty folder would pass, as the loop would check nothing.
  EXPECT_GE(cars, 2);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 0);
}

}  // namespace
}  // namespace content
