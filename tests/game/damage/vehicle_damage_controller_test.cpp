/*
 * Tests how a car turns contacts into damage and how it is put back together. The fixture builds a
 * car in one batch, lets a test adjust it through a hook, and runs a frame for set-up. Contacts
 * are then handed in directly, and a test reads the damage events, the queue, part health and mesh
 * vertices. First contacts are processed within the call, persisting ones wait in a queue for the
 * next physics step. Restore tests dent the car, start an instant or animated restore and follow
 * it to its end; the last tests use real collisions.
 */
#include "game/damage/vehicle_damage_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/core/perlin.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/damageable_object.h"
#include "game/damage/detachable_object.h"
#include "game/damage/moveable_do.h"

namespace game {
namespace {

using engine::Vector3;

// A closed box whose six faces are each split into n x n quads, moved by `centre` in its own space.
std::shared_ptr<engine::Mesh> GridBox(const Vector3& size, int n, const Vector3& centre = {}) {
  auto mesh = engine::MakeGridBox(size, n);
  std::vector<Vector3> p = mesh->positions();
  for (Vector3& v : p) v += centre;
  // The shift goes into the vertices, so the mesh's centre leaves its object's origin; the centre
  // test depends on that.
  mesh->SetPositions(std::move(p));
  return mesh;
}

engine::Collision Hit(const Vector3& point, const Vector3& normal, const Vector3& relativeVelocity,
                      const Vector3& impulse = {}, int contacts = 1) {
  engine::Collision c;
  // Repeated contacts are identical, and the other body is left unset; the mass test fills it in
  // itself.
  for (int i = 0; i < contacts; ++i) c.contacts.push_back({point, normal});
  c.relativeVelocity = relativeVelocity;
  c.impulse = impulse;
  return c;
}

// A 1000 kg car: root with body (no gravity, so hand-made contacts meet a car at rest), box collider
// and controller; one child "Body" with a 2 x 1 x 4 m grid box mesh (its centre on the root's
// origin); a "Lamp" damageable at the middle of the front face, where the head-on hits land.
class VdcTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;
  const Vector3 kFront{0, 0, 2};  // middle of the front face
  const Vector3 kIn{0, 0, -1};    // into the car from the front

  // Creates the car without running a frame, so a caller can still look at or change things before
  // the controller's set-up. Pointers from an earlier build are replaced here.
  void Build() {
    vdc = nullptr;
    rt->AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::Scene& s = rt->activeScene();
    engine::Scene::CreationBatch batch(s);
    car = &s.CreateObject("Car");
    car->AddComponent<engine::BoxCollider>().size = {2, 1, 4};
    rb = &car->AddComponent<engine::RigidBody>();
    rb->mass = 1000.0f;
    rb->useGravity = false;
    if (withController) {
      vdc = &car->AddComponent<VehicleDamageController>();
      // Noise would scatter the dents; without it a vertex moves by an amount that can be computed
      // exactly.
      vdc->UseNoise = false;
    }
    body = &s.CreateObject("Body", &car->transform());
    filter = &body->AddComponent<engine::MeshFilter>();
    filter->mesh = GridBox({2, 1, 4}, 8);
    lamp = &s.CreateObject("Lamp", &car->transform()).AddComponent<DamageableObject>();
    lamp->transform().SetLocalPosition(kFront);
    // Runs last inside the batch: the objects it wants to change exist, but the controller has not
    // yet been set up with their values.
    if (configure) configure();
  }
  void Reset() {
    events.clear();
    // The old runtime is destroyed before the new one is made, so two never coexist. The object
    // pointers dangle from here until Build() runs.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
  }
  void Start() {
    Build();
    // The first frame is when the controller collects its meshes and copies them. The subscription
    // follows it, so events holds hits made after set-up.
    rt->Frame(kDt);
    ASSERT_TRUE(vdc->IsInitialized());
    vdc->OnDamageAction.Subscribe([this](const DamageData& d) { events.push_back(d); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(kDt);
  }
  void UseFlatFalloff() {
    // With a falloff of 1 across the whole radius, distance decides whether something is hit but
    // not how hard.
    vdc->DamageDistanceCurve = std::make_shared<engine::Curve>(engine::Curve::Constant(0, 1, 1));
  }
  // The body's mesh comes first in the list. The call throws when no mesh was collected.
  const DamageMeshData& BodyEntry() const { return vdc->DamageableMeshes().at(0); }

  std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
  // Set to false when a test wants to add the controller itself after the other parts have had
  // their first frame.
  bool withController = true;
  std::function<void()> configure;
  engine::SceneObject* car = nullptr;
  engine::SceneObject* body = nullptr;
  engine::RigidBody* rb = nullptr;
  engine::MeshFilter* filter = nullptr;
  DamageableObject* lamp = nullptr;
  VehicleDamageController* vdc = nullptr;
  std::vector<DamageData> events;
};

TEST_F(VdcTest, SetUpGivesTheFilterItsOwnCopyAndCentresOnTheBody) {
  Build();
  // Taken after Build() but before the first frame, while the filter still holds the mesh it was
  // given.
  const std::shared_ptr<engine::Mesh> shared = filter->mesh;
  rt->Frame(kDt);
  ASSERT_EQ(vdc->DamageableMeshes().size(), 1u);
  const DamageMeshData& e = BodyEntry();
  EXPECT_NE(filter->mesh, shared) << "a template's mesh must never be dented for every car";
  EXPECT_EQ(e.Mesh, filter->mesh);
  EXPECT_EQ(e.InitialVerts, shared->positions());
  EXPECT_EQ(e.Verts, shared->positions());
  EXPECT_NEAR(vdc->LocalCenterPoint().magnitude(), 0.0f, 1e-5f);
  EXPECT_EQ(vdc->InitialMass(), 1000.0f);
  EXPECT_EQ(vdc->DamageableObjects().size(), 1u);
}

TEST_F(VdcTest, FirstContactThresholdAndImmediateProcessing) {
  struct Case {
    float speed, damageFactor;
    bool processed;
  };
  // Speed times factor has to exceed 1: 1.0 x 1 just fails and 1.01 x 1 passes, while 0.6 x 2 =
  // 1.2 passes and 0.49 x 2 = 0.98 fails.
  const Case cases[] = {{1.0f, 1.0f, false}, {1.01f, 1.0f, true}, {0.6f, 2.0f, true}, {0.49f, 2.0f, false}};
  for (const Case& c : cases) {
    Reset();
    events.clear();
    // The factor is set in the hook, so it is in place before the controller's first frame.
    // Capturing the loop variable by reference is fine because Start() runs the hook within the
    // same pass.
    configure = [&] { vdc->DamageFactor = c.damageFactor; };
    Start();
    vdc->OnCollision(Hit(kFront, kIn, kIn * c.speed), false);
    EXPECT_EQ(events.size(), c.processed ? 1u : 0u) << c.speed << " x " << c.damageFactor;
    EXPECT_EQ(vdc->QueueCount(), 0) << "a first contact is processed in the same call";
    EXPECT_EQ(lamp->Health < 100.0f, c.processed) << c.speed;
  }
}

TEST_F(VdcTest, PersistingContactByImpulsePointsIntoTheCarAndWaitsForTheStep) {
  Start();
  // 0.5 m/s but 5000 N s (scaled 5), reported pointing out of the car: it is turned inwards.
  vdc->OnCollision(Hit(kFront, -kIn, -kIn * 0.5f, -kIn * 5000.0f), true);
  // The flag marks the contact as persisting; that alone sends it to the queue, while the same
  // call without it would process at once.
  EXPECT_EQ(vdc->QueueCount(), 1);
  EXPECT_TRUE(events.empty()) << "persisting contacts wait for the next physics step";
  Frames(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(vdc->QueueCount(), 0);
  EXPECT_NEAR((events[0].DamageForce - kIn * 5.0f).magnitude(), 0.0f, 1e-5f);
  EXPECT_NEAR((events[0].SurfaceNormal - kIn).magnitude(), 0.0f, 1e-5f);

  // Persisting contacts: speed wins when larger; impulse alone must beat the threshold too.
  struct Case {
    Vector3 normal, velocity, impulse;
    int queued;
    Vector3 force;
  };
  // Impulses are compared after scaling by 1/1000. In the first row speed 3 beats impulse 2; in
  // the last, 90000 becomes 90 and is cut to 35.
  const Case cases[] = {
      {-kIn, -kIn * 3.0f, -kIn * 2000.0f, 1, kIn * 3.0f},  // by speed, flipped inwards
      {kIn, kIn * 3.0f, {}, 1, kIn * 3.0f},                // by speed, already inwards
      {kIn, {}, kIn * 1000.0f, 0, {}},                     // scaled impulse 1: not above the threshold
      {kIn, {}, kIn * 90000.0f, 1, kIn * 35.0f},           // clamped to MaxImpulseMagnitude
  };
  for (const Case& c : cases) {
    events.clear();
    vdc->OnCollision(Hit(kFront, c.normal, c.velocity, c.impulse), true);
    EXPECT_EQ(vdc->QueueCount(), c.queued);
    // The step empties the queue, so the next case starts from zero and its count is its own.
    Frames(1);
    ASSERT_EQ(static_cast<int>(events.size()), c.queued);
    if (c.queued) {
      EXPECT_NEAR((events[0].DamageForce - c.force).magnitude(), 0.0f, 1e-4f);
    }
  }
}

TEST_F(VdcTest, ContactsPerCollisionAndQueueLimit) {
  configure = [&] { vdc->MaxDamageQueueCount = 5; };
  Start();
  vdc->OnCollision(Hit(kFront, kIn, kIn * 5.0f, {}, 10), true);
  // Ten contacts are reported but three are taken. The limit is tested before a collision is
  // added, not per contact: at 3 the second one still gets in and takes the count to 6, past the
  // limit of 5, and the third finds 6 and is ignored.
  EXPECT_EQ(vdc->QueueCount(), 3);
  vdc->OnCollision(Hit(kFront, kIn, kIn * 5.0f, {}, 10), true);
  EXPECT_EQ(vdc->QueueCount(), 6);
  vdc->OnCollision(Hit(kFront, kIn, kIn * 5.0f, {}, 10), true);
  EXPECT_EQ(vdc->QueueCount(), 6) << "ignored while the queue holds more than MaxDamageQueueCount";
  Frames(1);
  ASSERT_EQ(events.size(), 3u) << "three entries per pass";
  // The three entries share their collision's strength, so a hit reported with many contacts does
  // not count several times over.
  for (const DamageData& d : events) EXPECT_FLOAT_EQ(d.DamageMultiplier, 1.0f / 3.0f);
  EXPECT_EQ(vdc->QueueCount(), 3);
}

TEST_F(VdcTest, MassFactorOfLightOtherBodies) {
  Start();
  struct Case {
    float otherMass;
    bool kinematic;
    float factor;
  };
  // A light body weakens the hit by the square root of its mass relative to the 1000 kg car: 40 kg
  // gives sqrt(0.04) = 0.2. The 200 kg row expects the full 1, not sqrt(0.2), so the factor jumps
  // somewhere between 100 and 200 kg. Kinematic bodies count fully, whatever their mass.
  const Case cases[] = {
      {40.0f, false, 0.2f}, {200.0f, false, 1.0f},  {100.0f, false, std::sqrt(0.1f)},
      {40.0f, true, 1.0f},  {5000.0f, false, 1.0f},
  };
  engine::SceneObject& other = rt->activeScene().CreateObject("Other");
  // Placed far from the car so that physics itself reports no contact between them.
  other.transform().SetPosition({0, 0, 50});
  engine::RigidBody& otherBody = other.AddComponent<engine::RigidBody>();
  otherBody.useGravity = false;
  for (const Case& c : cases) {
    events.clear();
    otherBody.mass = c.otherMass;
    otherBody.isKinematic = c.kinematic;
    engine::Collision col = Hit(kFront, kIn, kIn * 5.0f);
    col.rigidbody = &otherBody;
    vdc->OnCollision(col, false);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].MassFactor, c.factor, 1e-6f) << c.otherMass;
  }
}

TEST_F(VdcTest, HeadOnHitDamageRadiusAndDisplacement) {
  // 20 m/s head-on, centre straight behind: k = 0.6, D = 20, R = 1.2, s = 0.006.
  DamageableObject *inside = nullptr, *outside = nullptr;
  MoveableDO* trim = nullptr;
  // The extra parts are created in the hook so that they are in the car's hierarchy when the
  // controller gathers its damageable objects.
  configure = [&] {
    UseFlatFalloff();
    engine::Scene& s = rt->activeScene();
    inside = &s.CreateObject("Inside", &car->transform()).AddComponent<DamageableObject>();
    // The two objects straddle the radius of 1.2 by a centimetre, one sideways and one straight
    // behind the contact, so the reach is checked in both directions.
    inside->transform().SetLocalPosition(kFront + Vector3(1.19f, 0, 0));
    outside = &s.CreateObject("Outside", &car->transform()).AddComponent<DamageableObject>();
    outside->transform().SetLocalPosition(kFront + Vector3(0, 0, -1.21f));
    trim = &s.CreateObject("Trim", &car->transform()).AddComponent<MoveableDO>();
    trim->transform().SetLocalPosition(kFront);
    trim->transform().SetLocalRotation(engine::Quaternion::AngleAxis(90, Vector3::Up()));
  };
  Start();

  // A copy, not a reference, because the hit changes the controller's vertex list in place.
  const std::vector<Vector3> before = BodyEntry().Verts;
  vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(lamp->Health, 100.0f - 12.0f) << "D x w x k x multiplier = 20 x 1 x 0.6 x 1";
  EXPECT_FLOAT_EQ(inside->Health, 88.0f);
  EXPECT_FLOAT_EQ(outside->Health, 100.0f) << "beyond R = 1.2";
  // Vertex at the contact: F x s x DeformMultiplier x w = 20 x 0.006 x 0.3 along the hit.
  const std::vector<Vector3>& after = BodyEntry().Verts;
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const float d2 = (before[i] - kFront).sqrMagnitude();
    if (d2 < 1.2f * 1.2f) {
      ++moved;
      EXPECT_NEAR((after[i] - before[i]).z, -0.036f, 1e-6f);
    } else {
      // Exact equality: a vertex outside the radius must not be written at all, not even with a
      // tiny push.
      EXPECT_EQ(after[i], before[i]);
    }
  }
  // Guards against a loop that passes because no vertex lay within the radius.
  EXPECT_GT(moved, 10);
  // The trim is turned 90 degrees: the push arrives in its own axes and is added as given.
  EXPECT_NEAR((trim->transform().localPosition() - (kFront + Vector3(0.036f, 0, 0))).magnitude(), 0.0f, 1e-5f);
}

TEST_F(VdcTest, ImpactsAreShortenedBeforeAnythingElse) {
  Start();
  vdc->OnCollision(Hit(kFront, kIn, kIn * 80.0f), false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(events[0].DamageForce.magnitude(), 80.0f) << "the event carries the entry as queued";
  // The speed of 80 is cut to 50 before damage is worked out, and 50 x 0.6 = 30. The lamp sits on
  // the contact point, where the default falloff is still 1.
  EXPECT_FLOAT_EQ(lamp->Health, 100.0f - 30.0f) << "D = 50, k = 0.6";
}

TEST_F(VdcTest, GlancingEntriesAreDiscardedWithoutTheEvent) {
  Start();
  struct Case {
    Vector3 point, normal, force;
    bool applied;
  };
  const Case cases[] = {
      {kFront, Vector3::Right(), kIn * 20.0f, false},  // normal across the impact
      {kFront, -kIn, kIn * 20.0f, false},              // normal away from it
      {kFront, kIn, -kIn * 20.0f, false},              // impact pointing out of the car
      // At the corner, 45 degrees in toward the centre: k = 1 x (0.95 + 1) x 0.3.
      {kFront + Vector3(1, 0, 0), Vector3(-1, 0, -1).normalized(), Vector3(-1, 0, -1).normalized() * 20.0f, true},
  };
  for (const Case& c : cases) {
    events.clear();
    const std::vector<Vector3> before = BodyEntry().Verts;
    // Read anew for each case, though the discarded rows leave the lamp at full health for the one
    // that counts.
    const float health = lamp->Health;
    vdc->OnCollision(Hit(c.point, c.normal, c.force), false);
    EXPECT_EQ(events.size(), c.applied ? 1u : 0u);
    EXPECT_EQ(BodyEntry().Verts != before, c.applied);
    // In the applied case the lamp is 1 m from the corner, inside the radius of 1.2. The falloff
    // there is 1 - 1 / 1.44, about 0.31, so it loses roughly 20 x 0.585 x 0.31 = 3.6.
    EXPECT_EQ(lamp->Health < health, c.applied);
  }
}

TEST_F(VdcTest, StrongestHitPerPassCounts) {
  Start();
  int changes = 0;
  // Counts health changes, which separates one call with the larger damage from two calls whose
  // sum happens to fit.
  lamp->OnChangeHealthAction.Subscribe([&](float) { ++changes; });
  // Entries are queued directly, which skips the thresholds and inward turning that OnCollision
  // applies. Alone they would cost the lamp 10 x 0.6 = 6 and 20 x 0.6 = 12.
  vdc->AddDamageToQueue({kFront, kIn * 10.0f, kIn, 1.0f, 1.0f});
  vdc->AddDamageToQueue({kFront, kIn * 20.0f, kIn, 1.0f, 1.0f});
  EXPECT_EQ(vdc->QueueCount(), 2);
  Frames(1);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(changes, 1) << "one SetDamage per pass";
  EXPECT_FLOAT_EQ(lamp->Health, 88.0f) << "max(6, 12), not 18";
  // The next pass counts again.
  vdc->AddDamageToQueue({kFront, kIn * 10.0f, kIn, 1.0f, 0.5f});
  Frames(1);
  // The remembered maximum lasts for one pass: this weaker hit, 10 x 0.6 x 0.5 = 3, counts
  // although the last pass had 12.
  EXPECT_FLOAT_EQ(lamp->Health, 88.0f - 3.0f);
}

TEST_F(VdcTest, QueueDrainsThreePerStepAndUploadsEachPass) {
  Start();
  for (int i = 0; i < 7; ++i) vdc->AddDamageToQueue({kFront, kIn * 20.0f, kIn, 1.0f, 1.0f});
  // Seven entries leave as 3, 3 and 1; the fourth step finds an empty queue and must leave the
  // mesh as it is.
  const int expectedEvents[] = {3, 6, 7, 7};
  const int expectedQueue[] = {4, 1, 0, 0};
  std::vector<Vector3> last = filter->mesh->positions();
  for (int step = 0; step < 4; ++step) {
    Frames(1);
    EXPECT_EQ(static_cast<int>(events.size()), expectedEvents[step]) << step;
    EXPECT_EQ(vdc->QueueCount(), expectedQueue[step]) << step;
    EXPECT_EQ(filter->mesh->positions(), BodyEntry().Verts) << "uploaded at the end of the pass";
    EXPECT_EQ(filter->mesh->positions() != last, step < 3) << step;
    // The mark is cleared with the upload, so a step without hits does not upload again.
    EXPECT_FALSE(BodyEntry().Damaged);
    last = filter->mesh->positions();
  }
}

TEST_F(VdcTest, DentsOnlyNearTheHitWithNoise) {
  configure = [&] {
    vdc->UseNoise = true;
    body->AddComponent<engine::MeshCollider>();
  };
  Start();
  auto* collider = body->GetComponent<engine::MeshCollider>();
  EXPECT_EQ(BodyEntry().MeshCollider.get(), collider);
  EXPECT_EQ(collider->mesh(), filter->mesh) << "the collider shares the car's own copy at once";
  // Off the face's middle, so the direction to the centre no longer matches the hit.
  const Vector3 hit = kFront + Vector3(0.5f, 0.25f, 0);
  const std::vector<Vector3> before = BodyEntry().Verts;
  vdc->OnCollision(Hit(hit, kIn, kIn * 20.0f), false);
  ASSERT_EQ(events.size(), 1u);
  // The two cosines, hit against normal and hit against the direction to the centre, are summed
  // and scaled by 0.3. The first is 1 here and the second about 0.96, so k is near 0.59 instead of
  // 0.6.
  const float k = 0.3f * (1.0f + Vector3::Dot(kIn, (vdc->CenterPoint() - hit).normalized()));
  const float nominal = 20.0f * k * 0.01f * 0.3f;
  // The radius stays at 1.2 although k is smaller than in the head-on case; it does not depend on
  // k.
  const float r2 = 1.2f * 1.2f;
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const Vector3 d = filter->mesh->positions()[i] - before[i];
    const float d2 = (before[i] - hit).sqrMagnitude();
    if (d2 < r2) {
      const float w = 1.0f - d2 / r2;
      // Noise scales the length of the push but not its direction, so nothing moves across the
      // hit.
      EXPECT_EQ(d.x, 0.0f);
      EXPECT_EQ(d.y, 0.0f);
      // Noise between 0 and 1 plus 0.5 multiplies the push, which bounds the movement between half
      // and one and a half times the nominal value.
      EXPECT_GE(-d.z, 0.5f * nominal * w - 1e-6f) << i;
      EXPECT_LE(-d.z, 1.5f * nominal * w + 1e-6f) << i;
      moved += d.z < 0.0f;
    } else {
      EXPECT_EQ(d, Vector3::Zero()) << i;
    }
  }
  EXPECT_GT(moved, 10);
  EXPECT_EQ(collider->mesh(), filter->mesh);
}

TEST_F(VdcTest, NoiseIsSampledWhereTheVertexIsBeforeEachMove) {
  configure = [&] { vdc->UseNoise = true; };
  Start();
  struct Case {
    Vector3 point, direction;
  };
  // Twice on the front (z moves, x and y stay), then twice on the side (x moves).
  const Case cases[] = {{kFront, kIn}, {kFront, kIn}, {{1, 0, 0.5f}, Vector3::Left()}, {{1, 0, 0.5f}, Vector3::Left()}};
  for (const Case& c : cases) {
    // Taken again for each hit, since the formula needs the positions as the earlier dents left
    // them.
    const std::vector<Vector3> before = BodyEntry().Verts;
    vdc->OnCollision(Hit(c.point, c.direction, c.direction * 20.0f), false);
    const float k = 0.3f * (1.0f + Vector3::Dot(c.direction, (vdc->CenterPoint() - c.point).normalized()));
    const float nominal = 20.0f * k * 0.01f * 0.3f;
    for (size_t i = 0; i < before.size(); ++i) {
      const float d2 = (before[i] - c.point).sqrMagnitude();
      // 1.44 is the squared radius of 1.2; a vertex exactly on the edge is left out as well.
      if (d2 >= 1.44f) continue;
      // Noise is looked up by a vertex's x and y. The front hits move z alone, so the second
      // repeats the same noise; the side hits change x, so the second must use new values. Noise
      // remembered from set-up or from the first hit would fail here.
      const float q = engine::PerlinNoise(10.0f * before[i].x, 10.0f * before[i].y) + 0.5f;
      const float moved = Vector3::Dot(BodyEntry().Verts[i] - before[i], c.direction);
      EXPECT_NEAR(moved, nominal * (1.0f - d2 / 1.44f) * q, 2e-6f) << i;
    }
  }
}

TEST_F(VdcTest, NormalsAfterDentsMatchAFullRecompute) {
  configure = [&] {
    vdc->UseNoise = true;
    std::vector<int> tris = filter->mesh->triangles();
    tris.insert(tris.end(), {0, 1, 99999});  // a broken triangle is left out, as a full recompute does
    filter->mesh->SetTriangles(tris);
  };
  Start();
  const Vector3 hits[][3] = {
      {kFront + Vector3(0.3f, 0.1f, 0), kIn, kIn * 15.0f},
      {kFront + Vector3(-0.6f, -0.3f, 0), kIn, kIn * 25.0f},
      {{1, 0.2f, 1}, Vector3::Left(), Vector3::Left() * 20.0f},  // the side: x moves, noise is sampled anew
      {{0, 0.5f, 0.5f}, Vector3::Down(), Vector3::Down() * 30.0f},
  };
  auto expectFullRecompute = [&] {
    // A fresh mesh from the same positions and triangles gives the reference. Normals are compared
    // exactly, so a partial update must arrive at the same values as a full pass, not merely close
    // ones.
    engine::Mesh reference(filter->mesh->positions(), filter->mesh->triangles());
    reference.RecalculateNormals();
    EXPECT_EQ(filter->mesh->normals(), reference.normals());
    EXPECT_EQ(filter->mesh->bounds(), reference.bounds());
  };
  for (const auto& h : hits) {
    vdc->OnCollision(Hit(h[0], h[1], h[2]), false);
    // Compared after each hit, so an error is caught at the hit that causes it, not covered by a
    // later one.
    expectFullRecompute();
  }
  EXPECT_EQ(events.size(), 4u);
  // Hit again half way through an animated restore, which moves every vertex without normals.
  vdc->MoveCarWhileRestoring = false;
  vdc->RestoreCar();
  // Eight frames are 0.16 s of a restore that takes about half a second, so the panels are still
  // on their way.
  Frames(8);
  ASSERT_TRUE(vdc->IsRestoring());
  // The positions have moved since normals were last computed, also far from this hit; refreshing
  // just the dented area would leave the rest stale.
  vdc->OnCollision(Hit(kFront, kIn, kIn * 15.0f), false);
  expectFullRecompute();
}

TEST_F(VdcTest, DentReachesEveryVertexWithinTheRadius) {
  // A small trim mesh 0.9 m beside the hit: inside R = 1.2, outside a box of half-extent R / 2.
  configure = [&] {
    engine::SceneObject& trim = rt->activeScene().CreateObject("TrimMesh", &car->transform());
    trim.transform().SetLocalPosition(kFront + Vector3(0.9f, 0, 0));
    trim.AddComponent<engine::MeshFilter>().mesh = GridBox({0.1f, 0.1f, 0.1f}, 1);
  };
  Start();
  ASSERT_EQ(vdc->DamageableMeshes().size(), 2u);
  // Index 1 is the trim, collected after the body.
  const std::vector<Vector3> before = vdc->DamageableMeshes()[1].Verts;
  vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
  const std::vector<Vector3>& after = vdc->DamageableMeshes()[1].Verts;
  // The trim's farthest corner is about 0.95 m from the hit, well inside 1.2, so no vertex may be
  // skipped by a quick pre-check on distance.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(after[i].z, before[i].z) << i;
}

TEST_F(VdcTest, DentFollowsTheFalloffCurveThroughEveryChange) {
  // 20 m/s head-on: R = 1.2 and 0.036 m at full falloff (see HeadOnHitDamageRadiusAndDisplacement).
  // Each hit must follow the curve as it is now: edited in place, replaced, or missing.
  Start();
  engine::Keyframe a{0, 1, -0.3f, -0.3f, 0.2f, 0.7f, engine::WeightedMode::Both};
  engine::Keyframe b{1, 0, -2.5f, -2.5f, 0.15f, 0.4f, engine::WeightedMode::Both};
  const engine::Curve linear = engine::Curve::Linear(0, 1, 1, 0);
  const engine::Curve weighted({a, b});
  const engine::Curve bent({engine::Keyframe{0, 1}, engine::Keyframe{0.3f, 0.2f, -1, -1}, engine::Keyframe{1, 0}});
  struct Step {
    const char* name;
    std::function<void()> change;
    // Null stands for the original curve in whatever state the change has left it.
    const engine::Curve* expected;
  };
  std::shared_ptr<engine::Curve> original = vdc->DamageDistanceCurve;
  const Step steps[] = {
      {"default", [] {}, &linear},
      {"keys set in place", [&] { original->SetKeys(weighted.keys()); }, &weighted},
      {"a key moved in place",
       [&] {
         // The pointer stays the same while the keys change, so a controller that prepares the
         // curve in advance must notice more than a replaced object.
         original->MoveKey(1, engine::Keyframe{1, 0.5f, -2.5f, -2.5f});
       },
       nullptr},
      {"another curve", [&] { vdc->DamageDistanceCurve = std::make_shared<engine::Curve>(bent); }, &bent},
      {"no curve", [&] { vdc->DamageDistanceCurve = nullptr; }, &linear},
  };
  // The dents add up over the steps, so each pass measures its own distances from the vertices as
  // they stand.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const engine::Curve& falloff = step.expected ? *step.expected : *original;
    const std::vector<Vector3> before = BodyEntry().Verts;
    vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
    const std::vector<Vector3>& after = BodyEntry().Verts;
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      const float d2 = (before[i] - kFront).sqrMagnitude();
      if (d2 >= 1.2f * 1.2f) continue;
      ++moved;
      // The curve is read at the squared distance over the squared radius, not at the plain ratio.
      // Half way out that is 0.25, where the linear curve gives 0.75 and the vertex moves 0.027 m.
      ASSERT_NEAR((after[i] - before[i]).z, -0.036f * falloff.Evaluate(d2 / (1.2f * 1.2f)), 1e-6f) << i;
    }
    EXPECT_GT(moved, 10);
  }
}

TEST_F(VdcTest, CentreUsesTheWholeLocalTransformOfEveryMesh) {
  configure = [&] {
    filter->mesh = GridBox({1, 1, 1}, 2, {1, 0, 0});  // centred 1 m off the mesh object's origin
    engine::SceneObject& mid = rt->activeScene().CreateObject("Mid", &car->transform());
    mid.transform().SetLocalPosition({0, 1, 0});
    mid.transform().SetLocalRotation(engine::Quaternion::AngleAxis(90, Vector3::Up()));
    mid.transform().SetLocalScale({2, 2, 2});
    // Passing false keeps the body's local values under the new parent instead of its world pose.
    body->transform().SetParent(&mid.transform(), false);
    body->transform().SetLocalPosition({0, 0, 1});
  };
  Build();
  // The car is moved and tilted after building but before the set-up frame, so a centre computed
  // without taking the root's own pose out would differ.
  car->transform().SetPositionAndRotation({5, 0, 3}, engine::Quaternion::AngleAxis(30, Vector3::Right()));
  rt->Frame(kDt);
  // By hand: (1, 0, 0) in the body is (1, 0, 1) in Mid, doubled to (2, 0, 2), turned to (2, 0, -2)
  // and raised to (2, 1, -2) in car space. Leaving out the scale, the rotation or either offset
  // gives another point.
  const Vector3 expected = car->transform().InverseTransformPoint(body->transform().TransformPoint({1, 0, 0}));
  EXPECT_NEAR((vdc->LocalCenterPoint() - expected).magnitude(), 0.0f, 1e-4f) << engine::ToText(expected);
  EXPECT_NEAR((vdc->CenterPoint() - body->transform().TransformPoint({1, 0, 0})).magnitude(), 0.0f, 1e-4f);
}

TEST_F(VdcTest, WithoutMeshesTheCentreIsTheRootAndHitsStillCount) {
  struct Case {
    bool emptyMesh;
  };
  // Two ways to have nothing to deform: the filter is removed, or its mesh has no vertices. Both
  // must end in the same state.
  for (const Case c : {Case{false}, Case{true}}) {
    Reset();
    events.clear();
    configure = [&] {
      if (c.emptyMesh)
        filter->mesh = std::make_shared<engine::Mesh>();
      else
        rt->activeScene().Destroy(*filter);
    };
    // Opened before Start() because the error is logged during set-up.
    engine::LogCapture cap;
    Start();
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "DeformMeshes not found"));
    EXPECT_TRUE(vdc->DamageableMeshes().empty());
    EXPECT_EQ(vdc->LocalCenterPoint(), Vector3::Zero());
    vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
    EXPECT_EQ(events.size(), 1u);
    // With the centre at the root's origin, the direction from the front face is the same as with
    // a mesh, so the lamp still loses 20 x 0.6 = 12.
    EXPECT_FLOAT_EQ(lamp->Health, 88.0f);
    Frames(2);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << "logged once, at set-up";
  }
}

TEST_F(VdcTest, IgnoredMeshesAndCollidersStayOut) {
  engine::SceneObject* ignoredRoot = nullptr;
  configure = [&] {
    engine::Scene& s = rt->activeScene();
    engine::SceneObject& glass = s.CreateObject("Glass", &car->transform());
    glass.AddComponent<engine::MeshFilter>().mesh = GridBox({1, 1, 1}, 1);
    vdc->IgnoreDeformMeshes.push_back(glass.GetComponent<engine::MeshFilter>());
    ignoredRoot = &s.CreateObject("Wheels", &car->transform());
    ignoredRoot->AddComponent<engine::MeshFilter>().mesh = GridBox({1, 1, 1}, 1);  // itself: not strictly below
    engine::SceneObject& wheel = s.CreateObject("Wheel", &ignoredRoot->transform());
    wheel.AddComponent<engine::MeshFilter>().mesh = GridBox({1, 1, 1}, 1);
    // Excludes what lies below the given transform but not the transform's own mesh: Wheel drops
    // out, Wheels stays.
    vdc->IgnoreFindInChildsMeshesAndColliders.push_back(&ignoredRoot->transform());
    engine::SceneObject& hull = s.CreateObject("Hull", &car->transform());
    hull.AddComponent<engine::MeshCollider>().SetMesh(GridBox({1, 1, 1}, 1));
    engine::SceneObject& skip = s.CreateObject("Skip", &car->transform());
    skip.AddComponent<engine::MeshCollider>().SetMesh(GridBox({1, 1, 1}, 1));
    vdc->IgnoreDeformColliders.push_back(skip.GetComponent<engine::MeshCollider>());
  };
  Start();
  const auto& meshes = vdc->DamageableMeshes();
  // Of six candidates, Glass and Skip are listed directly and Wheel lies below the ignored root,
  // which leaves these three.
  ASSERT_EQ(meshes.size(), 3u);
  EXPECT_EQ(meshes[0].Transform.get(), &body->transform());
  EXPECT_EQ(meshes[1].Transform.get(), &ignoredRoot->transform());
  EXPECT_EQ(meshes[2].Transform->object().name(), "Hull");
  EXPECT_NE(meshes[2].Mesh, meshes[2].MeshCollider->mesh()) << "the collider keeps its mesh until the first dent";
}

TEST_F(VdcTest, EveryCheckPointInReachWearsThePart) {
  DetachableObject* part = nullptr;
  configure = [&] {
    part = &rt->activeScene().CreateObject("Door", &car->transform()).AddComponent<DetachableObject>();
    part->transform().SetLocalPosition(kFront);
    // High enough that the wear from these hits cannot make the part come loose and change what is
    // measured.
    part->LooseForce = 1000.0f;
  };
  Start();
  // Without the flat falloff the second point, half a metre from the hit, would add less than 12
  // and the sum would not be a plain multiple.
  UseFlatFalloff();
  struct Case {
    std::vector<Vector3> points;
    float wear;
  };
  const Case cases[] = {
      {{Vector3::Zero(), {0.5f, 0, 0}}, 24.0f},  // two calls of D x k x w = 12
      {{Vector3::Zero(), {2.0f, 0, 0}}, 12.0f},  // the second one is out of reach
  };
  for (const Case& c : cases) {
    // Replaced between hits, so the controller must read the points at the time of the hit and not
    // keep them from set-up.
    part->DamageCheckPoints = c.points;
    const float before = part->LooseHealth();
    vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
    EXPECT_FLOAT_EQ(before - part->LooseHealth(), c.wear);
    EXPECT_FALSE(part->IsLoose());
  }
}

TEST_F(VdcTest, GizmoRecordsAndLogLines) {
  configure = [&] { vdc->EnableLogAndGizmo = true; };
  Start();
  engine::LogCapture cap;
  vdc->OnCollision(Hit(kFront, kIn, kIn * 5.0f), false);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "relativeVelocity 5"));
  EXPECT_EQ(vdc->GizmosData()[1].ContactPoint, kFront) << "the first record goes to index 1";
  vdc->OnCollision(Hit(kFront, kIn, {}, kIn * 3000.0f), true);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "impuls 3"));
  // The persisting contact is recorded as it is queued, before a step runs, with its impulse
  // already scaled from 3000 to 3.
  EXPECT_NEAR((vdc->GizmosData()[2].Force - kIn * 3.0f).magnitude(), 0.0f, 1e-5f);
}

// ---- Restore ----

class VdcRestoreTest : public VdcTest {
 protected:
  void Dent() {
    // Refilled so that the check below proves damage from this call, also when a test dents the
    // car a second time.
    lamp->Health = 100.0f;
    vdc->OnCollision(Hit(kFront, kIn, kIn * 30.0f), false);
    // The second hit comes down on the roof, so a restore has to bring back vertices moved along
    // two different axes. Both are world points meant for a car near the origin.
    vdc->OnCollision(Hit({0, 0.5f, 0}, Vector3::Down(), Vector3::Down() * 30.0f), false);
    ASSERT_NE(BodyEntry().Verts, BodyEntry().InitialVerts);
    ASSERT_LT(lamp->Health, 100.0f);
  }
  void RunRestore() {
    // The limit of 200 frames, 4 s, turns a restore that never ends into a failure instead of a
    // hang. After an instant restore the loop does not run.
    for (int i = 0; i < 200 && vdc->IsRestoring(); ++i) Frames(1);
    ASSERT_FALSE(vdc->IsRestoring());
  }
  void ExpectRestored() {
    // Exact equality: the vertices must be set back to their stored originals, since the sum of
    // animated steps would leave rounding errors.
    EXPECT_EQ(BodyEntry().Verts, BodyEntry().InitialVerts);
    EXPECT_EQ(filter->mesh->positions(), BodyEntry().InitialVerts);
    EXPECT_EQ(lamp->Health, 100.0f);
    EXPECT_FALSE(rb->isKinematic);
  }
};

TEST_F(VdcRestoreTest, InstantAndAnimatedPutEveryVertexBack) {
  for (bool smooth : {false, true}) {
    Reset();
    Start();
    vdc->SmoothMeshRestore = smooth;
    Dent();
    // Tilted after the dents, whose contact points assume an upright car.
    car->transform().SetRotation(engine::Quaternion::Euler(20, 40, 10));
    Frames(1);
    vdc->RestoreCar();
    EXPECT_EQ(vdc->IsRestoring(), smooth);
    RunRestore();
    Frames(1);
    ExpectRestored();
    // The restore lifts the car by 1 m from where it stood and, as the last check shows, drops
    // pitch and roll but keeps the heading of 40 degrees.
    EXPECT_NEAR(car->transform().position().y, 1.0f, 1e-3f) << smooth;
    EXPECT_NEAR(car->transform().eulerAngles().y, 40.0f, 1e-2f);
    EXPECT_LT(engine::Quaternion::Angle(car->transform().rotation(), engine::Quaternion::Euler(0, 40, 0)), 0.05f)
        << "upright, heading kept";
  }
}

TEST_F(VdcRestoreTest, AnimatedRestoreOvershootsAndTakesAboutHalfASecond) {
  Start();
  Dent();
  vdc->MoveCarWhileRestoring = false;
  const std::vector<Vector3> dented = BodyEntry().Verts;
  const std::vector<Vector3>& initial = BodyEntry().InitialVerts;
  size_t i = 0;  // the vertex dented most
  // The vertex with the largest dent gives the clearest signal for an overshoot of a few percent.
  for (size_t v = 0; v < dented.size(); ++v)
    if ((dented[v] - initial[v]).sqrMagnitude() > (dented[i] - initial[i]).sqrMagnitude()) i = v;
  // Projecting a vertex's current offset onto this vector and dividing by its squared length gives
  // the remaining share: above 1 means pushed deeper than the dent, below 0 means past the
  // undamaged place.
  const Vector3 dent = dented[i] - initial[i];
  // 1 while dented, 0 when back in place.
  auto share = [&] { return Vector3::Dot(filter->mesh->positions()[i] - initial[i], dent) / dent.sqrMagnitude(); };
  vdc->RestoreCar();
  float most = 1.0f, least = 1.0f;
  int frames = 0;
  while (vdc->IsRestoring() && frames < 100) {
    most = std::max(most, share());
    least = std::min(least, share());
    Frames(1);
    ++frames;
  }
  EXPECT_GT(most, 1.01f) << "first pushed further in";
  EXPECT_LT(least, -0.01f) << "then past its undamaged place";
  // Half a second is 25 frames, and the tolerance allows about two frames either way.
  EXPECT_NEAR(frames * kDt, 0.5f, 0.05f);
  ExpectRestored();
}

TEST_F(VdcRestoreTest, AnimatedRestoreLeavesTheBodyDynamic) {
  Start();
  Dent();
  vdc->MoveCarWhileRestoring = false;
  // The body is made kinematic beforehand to show that the restore does not put back what it
  // found; it ends dynamic in either case.
  rb->isKinematic = true;
  vdc->RestoreCar();
  RunRestore();
  ExpectRestored();
  EXPECT_NEAR(car->transform().position().y, 0.0f, 1e-4f) << "not lifted";
}

TEST_F(VdcRestoreTest, RestoreDuringARestoreStartsAgainFromWhereItStands) {
  Start();
  Dent();
  vdc->RestoreCar();
  Frames(6);  // part way up
  ASSERT_TRUE(vdc->IsRestoring());
  // The car is between its start and the full 1 m of the lift; this height is the base for the
  // second restore.
  const float y = car->transform().position().y;
  ASSERT_GT(y, 0.2f);
  ASSERT_LT(y, 0.8f);
  Dent();
  vdc->RestoreCar();
  EXPECT_TRUE(vdc->IsRestoring());
  RunRestore();
  Frames(1);
  // A controller that resumed the first lift would stop at 1, not at y + 1.
  EXPECT_NEAR(car->transform().position().y, y + 1.0f, 1e-3f) << "the second lift starts from the current pose";
  ExpectRestored();

  // Abandoned mid-lift for an instant restore: the body must not stay kinematic.
  vdc->RestoreCar();
  Frames(3);
  // The animation holds the body kinematic while it moves the car, so whatever cuts it short also
  // has to release the body.
  ASSERT_TRUE(rb->isKinematic);
  vdc->SmoothMeshRestore = false;
  vdc->RestoreCar();
  EXPECT_FALSE(vdc->IsRestoring());
  EXPECT_FALSE(rb->isKinematic);
}

TEST_F(VdcRestoreTest, AnimatedRestoreRebuildsTheColliderAtTheEnd) {
  configure = [&] {
    body->AddComponent<engine::MeshCollider>();
    // Makes the dent 20 x 0.006 x 5 = 0.6 m, far beyond the 0.1 m that the bounds check asks for.
    vdc->DeformMultiplier = 5.0f;
    vdc->MoveCarWhileRestoring = false;
    // A restore curve that never moves the panels: only the final step brings them back.
    vdc->SmoothRestoreCurve = std::make_shared<engine::Curve>(engine::Curve::Constant(0, 1, 0));
  };
  Start();
  // Bounds shrink only if the whole front face moves back. Its corners are about 1.12 m from the
  // hit, inside the radius, and the flat curve pushes them as far as the middle.
  UseFlatFalloff();
  auto* collider = body->GetComponent<engine::MeshCollider>();
  // A frame is run before the bounds are read, here and after each change, so that the collider
  // has taken up its current mesh.
  Frames(1);
  const engine::Bounds undamaged = collider->bounds();
  vdc->OnCollision(Hit(kFront, kIn, kIn * 20.0f), false);
  Frames(1);
  ASSERT_LT(collider->bounds().max().z, undamaged.max().z - 0.1f) << "the dent reached the collider";
  vdc->RestoreCar();
  RunRestore();
  Frames(1);
  EXPECT_NEAR(collider->bounds().max().z, undamaged.max().z, 1e-4f);
  EXPECT_EQ(collider->mesh(), filter->mesh);
}

TEST_F(VdcRestoreTest, AlwaysLoosePartLeavesTheCarLighterAfterEveryRestore) {
  // The part's first frame before or after the controller's must not matter.
  for (bool controllerFirst : {true, false}) {
    Reset();
    DetachableObject* part = nullptr;
    configure = [&] {
      part = &rt->activeScene().CreateObject("Bumper", &car->transform()).AddComponent<DetachableObject>();
      // With no force needed the part is loose from its first frame and takes its 50 kg off the
      // car's body.
      part->LooseForce = 0.0f;
      part->Mass = 50.0f;
      part->BreakForce = engine::math::kInfinity;  // hangs on whatever the hinge carries
      part->Joints.push_back(PartJoint{});
      part->Joints.back().hingeAxis = Vector3::Right();
      part->object().AddComponent<engine::BoxCollider>().size = {1.8f, 0.4f, 0.2f};
      part->transform().SetLocalPosition(kFront);
    };
    withController = controllerFirst;
    Build();
    rt->Frame(kDt);
    if (!controllerFirst) {
      ASSERT_TRUE(part->IsLoose());
      // Added late on purpose: the body already weighs 950 here, yet the controller has to record
      // 1000 as the initial mass.
      vdc = &car->AddComponent<VehicleDamageController>();
      rt->Frame(kDt);
    }
    ASSERT_TRUE(vdc->IsInitialized());
    EXPECT_FLOAT_EQ(vdc->InitialMass(), 1000.0f) << controllerFirst;
    EXPECT_FLOAT_EQ(rb->mass, 950.0f);
    vdc->SmoothMeshRestore = false;
    vdc->RestoreCar();
    EXPECT_TRUE(part->IsLoose());
    // The restore returns the body to its full mass and the part comes loose again, so 50 kg go
    // off once. Taking them from the reduced mass would end at 900.
    EXPECT_FLOAT_EQ(rb->mass, 950.0f) << "as after the first set-up";
  }
}

// ---- Curves and settings ----

TEST(VdcCurves, DefaultRestoreCurveDipsOvershootsAndEndsAtOne) {
  const auto curve = VehicleDamageController::DefaultSmoothRestoreCurve();
  ASSERT_EQ(curve->length(), 2);
  const engine::Keyframe& a = curve->key(0);
  const engine::Keyframe& b = curve->key(1);
  EXPECT_EQ(a.weightedMode, engine::WeightedMode::Both);
  EXPECT_EQ(b.weightedMode, engine::WeightedMode::Both);
  // A negative slope at both ends shapes the curve: it leaves 0 downwards, and it comes into 1
  // from above, so it must have passed 1 before.
  EXPECT_EQ(a.outTangent, -0.8f);
  EXPECT_EQ(a.outWeight, 0.8f);
  EXPECT_EQ(b.inTangent, -1.4f);
  EXPECT_EQ(b.inWeight, 0.7f);
  float lo = 0, hi = 0;
  float loAt = 0, hiAt = 0;
  // Samples the curve in steps of a thousandth and keeps the position of the lowest and highest
  // value, since the order of the two swings matters as well as their size.
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000.0f;
    const float v = curve->Evaluate(t);
    if (v < lo) lo = v, loAt = t;
    if (v > hi) hi = v, hiAt = t;
  }
  EXPECT_LT(lo, -0.05f);
  EXPECT_GT(hi, 1.05f);
  EXPECT_LT(loAt, hiAt) << "below 0 first, past 1 later";
  EXPECT_EQ(curve->Evaluate(0.0f), 0.0f);
  EXPECT_EQ(curve->Evaluate(1.0f), 1.0f);
  // Past its last key the curve holds 1, so a timer that runs over the end does not move the
  // panels again.
  EXPECT_EQ(curve->Evaluate(1.3f), 1.0f);
}

// Both controllers are plain objects outside a scene, so copying must not depend on set-up. The
// log switch and the ignore lists belong to one car and are left out of the copy.
TEST(VdcCurves, CopySettingsSharesTheFalloffAndCopiesTheRestoreCurve) {
  VehicleDamageController from, to;
  from.DamageFactor = 2;
  from.MaxCollisionMagnitude = 40;
  from.MaxImpulseMagnitude = 30;
  from.MaxDeformRadiusInMaxMag = 2;
  from.DeformMultiplier = 0.5f;
  from.DamageDistanceCurve = std::make_shared<engine::Curve>(engine::Curve::Linear(0, 1, 1, 0.5f));
  from.MaxContactPoints = 5;
  from.MaxDamageQueueCount = 10;
  from.UseNoise = false;
  from.NoiseSize = 3;
  from.CalculateNormals = false;
  from.MoveCarWhileRestoring = false;
  from.SmoothMeshRestore = false;
  from.SmoothRestoreSpeed = 4;
  from.EnableLogAndGizmo = true;
  from.IgnoreDeformMeshes.resize(2);
  to.CopySettings(from);
  EXPECT_EQ(to.DamageFactor, 2);
  EXPECT_EQ(to.MaxCollisionMagnitude, 40);
  EXPECT_EQ(to.MaxImpulseMagnitude, 30);
  EXPECT_EQ(to.MaxDeformRadiusInMaxMag, 2);
  EXPECT_EQ(to.DeformMultiplier, 0.5f);
  EXPECT_EQ(to.MaxContactPoints, 5);
  EXPECT_EQ(to.MaxDamageQueueCount, 10);
  EXPECT_FALSE(to.UseNoise);
  EXPECT_EQ(to.NoiseSize, 3);
  EXPECT_FALSE(to.CalculateNormals);
  EXPECT_FALSE(to.MoveCarWhileRestoring);
  EXPECT_FALSE(to.SmoothMeshRestore);
  EXPECT_EQ(to.SmoothRestoreSpeed, 4);
  EXPECT_FALSE(to.EnableLogAndGizmo);
  EXPECT_TRUE(to.IgnoreDeformMeshes.empty());
  EXPECT_EQ(to.DamageDistanceCurve, from.DamageDistanceCurve);
  ASSERT_NE(to.SmoothRestoreCurve, from.SmoothRestoreCurve);
  // Changing the source after the copy shows that the restore curve has its own keys. The falloff
  // curve is the same object in both, so an edit to it reaches either controller.
  from.SmoothRestoreCurve->RemoveKey(0);
  EXPECT_EQ(to.SmoothRestoreCurve->length(), 2) << "a copy of the keys, not the same curve";
  EXPECT_EQ(to.SmoothRestoreCurve->Evaluate(0.5f),
            VehicleDamageController::DefaultSmoothRestoreCurve()->Evaluate(0.5f));
}

// ---- Real contacts ----

TEST_F(VdcTest, DrivingIntoAWallDentsTheFront) {
  configure = [&] {
    engine::SceneObject& wall = rt->activeScene().CreateObject("Wall");
    wall.transform().SetPosition({0, 0, 4});
    wall.AddComponent<engine::BoxCollider>().size = {10, 10, 1};
  };
  Start();
  // The wall's near face is at z = 3.5 and the car's front at 2. At 20 m/s the gap of 1.5 m closes
  // in about four frames, well within the 30 that are run.
  rb->SetVelocity({0, 0, 20});
  const std::vector<Vector3> before = BodyEntry().Verts;
  Frames(30);
  ASSERT_FALSE(events.empty());
  // The sign is negative because the force points into the car, against its direction of travel.
  EXPECT_NEAR(events[0].DamageForce.z, -20.0f, 1.0f) << "the relative velocity of the impact";
  EXPECT_NEAR(events[0].DamagePoint.z, 3.5f, 0.2f);
  EXPECT_LT(lamp->Health, 100.0f);
  float frontMoved = 0, rearMoved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    // Vertices are in the body's own space, so the car's drive towards the wall does not count as
    // movement here.
    const float d = (BodyEntry().Verts[i] - before[i]).magnitude();
    if (before[i].z > 1.0f) frontMoved += d;
    if (before[i].z < 0.0f) rearMoved += d;
  }
  EXPECT_GT(frontMoved, 0.1f);
  EXPECT_EQ(rearMoved, 0.0f);
}

TEST_F(VdcTest, ADroppedCarDentsItsUnderside) {
  configure = [&] {
    rb->useGravity = true;
    car->transform().SetPosition({0, 3, 0});
    engine::SceneObject& floor = rt->activeScene().CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {50, 1, 50};
  };
  Start();
  const std::vector<Vector3> before = BodyEntry().Verts;
  // The underside starts 2.5 m above the floor, which means a fall of about 0.7 s, or 36 frames,
  // and an impact near 7 m/s.
  Frames(60);
  ASSERT_FALSE(events.empty());
  EXPECT_GT(events[0].DamageForce.y, 5.0f) << "falling about 7 m/s onto the floor";
  // The box is divided at half its height, so roof stands for the whole upper half, including
  // vertices at exactly y = 0.
  bool underside = false, roof = false;
  for (size_t i = 0; i < before.size(); ++i) {
    if (BodyEntry().Verts[i] == before[i]) continue;
    (before[i].y < 0 ? underside : roof) = true;
  }
  EXPECT_TRUE(underside);
  EXPECT_FALSE(roof);
}

}  // namespace
}  // namespace game
