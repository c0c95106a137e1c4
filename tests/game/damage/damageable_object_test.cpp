/*
 * Checks how a part loses, reports and regains health, and the helpers built on it: the mesh
 * centre, the store that keeps the largest hit, and a part that shifts and goes back to its rest
 * position. Make builds a part inside a creation batch, so its health is set before the creation
 * hook captures it as the full health, and then subscribes to both events. The event handlers and
 * the DoDeath override write into one journal, so a single comparison checks what was raised, with
 * which amount and in which order. Parts made by the same test share that journal.
 */
#include "game/damage/damageable_object.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_filter.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/damage/damageable_object_data.h"
#include "game/damage/moveable_do.h"

namespace game {
namespace {

// Records every event and DoDeath in order.
class Recorded : public DamageableObject {
 public:
  // Make sets this before the creation batch ends. DoDeath dereferences it without a check, so a
  // Recorded added by hand must not die.
  std::vector<std::string>* journal = nullptr;
  void DoDeath() override { journal->push_back("DoDeath"); }
};

class DamageableTest : public ::testing::Test {
 protected:
  template <typename T = Recorded>
  T& Make(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
    // Holds the creation hook back until Make returns. Without the batch the part would capture
    // its full health before the lines below have set it.
    engine::Scene::CreationBatch batch(rt.activeScene());
    T& o = rt.activeScene().CreateObject("Part").AddComponent<T>();
    o.Health = health;
    o.MaxDamage = maxDamage;
    // Only Recorded has the pointer; for other types the branch is discarded, so
    // Make<DamageableObject> still compiles.
    if constexpr (std::is_same_v<T, Recorded>) o.journal = &journal;
    o.OnChangeHealthAction.Subscribe([this](float d) { journal.push_back("change " + engine::ToText(d)); });
    o.OnDeathAction.Subscribe([this] { journal.push_back("death"); });
    return o;
  }
  engine::Runtime rt;
  std::vector<std::string> journal;
};

TEST_F(DamageableTest, CreationCapturesTheFullHealth) {
  Recorded& o = Make(80.0f);
  EXPECT_TRUE(o.IsInited());
  EXPECT_EQ(o.InitHealth(), 80.0f);
  EXPECT_EQ(o.HealthPercent(), 1.0f);
  // A second initialisation that was not ignored would now capture 10 instead of 80.
  o.Health = 10.0f;
  o.InitDamageObject();
  EXPECT_EQ(o.InitHealth(), 80.0f) << "initialised once";
}

TEST_F(DamageableTest, DamageIsClampedAndReported) {
  struct Case {
    float maxDamage, damage, health, change;
  };
  // The parts start with 100 health, so 50 damage capped at 30 leaves 70 and reports -30. NaN has
  // to count as no damage: once stored in Health it would compare false with zero and the part
  // could not die.
  const Case cases[] = {
      {30.0f, 50.0f, 70.0f, -30.0f},  // capped by MaxDamage
      {std::numeric_limits<float>::infinity(), 25.0f, 75.0f, -25.0f},
      {std::numeric_limits<float>::infinity(), -10.0f, 100.0f, 0.0f},  // negative: nothing, still reported
      {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 100.0f, 0.0f},
  };
  for (const Case& c : cases) {
    journal.clear();
    Recorded& o = Make(100.0f, c.maxDamage);
    o.SetDamage(c.damage);
    EXPECT_EQ(o.Health, c.health) << c.damage;
    EXPECT_EQ(journal, std::vector<std::string>{"change " + engine::ToText(c.change)}) << c.damage;
    EXPECT_FLOAT_EQ(o.HealthPercent(), c.health / 100.0f);
  }
}

TEST_F(DamageableTest, DamageToZeroKillsOnceInOrder) {
  Recorded& o = Make(40.0f);
  o.SetDamage(40.0f);
  EXPECT_TRUE(o.IsDead());
  EXPECT_EQ(journal, (std::vector<std::string>{"change -40", "death", "DoDeath"}));
  journal.clear();
  o.SetDamage(10.0f);
  o.Kill();
  EXPECT_TRUE(journal.empty()) << "a dead object takes nothing and raises nothing";
  EXPECT_EQ(o.Health, 0.0f);
}

TEST_F(DamageableTest, OverkillKeepsThePercentInRange) {
  Recorded& o = Make(40.0f);
  o.SetDamage(100.0f);
  // Health itself may go below zero (40 - 100 = -60); just the share is held at 0.
  EXPECT_EQ(o.Health, -60.0f);
  EXPECT_EQ(o.HealthPercent(), 0.0f);
}

TEST_F(DamageableTest, KillReportsTheRemainingHealth) {
  // The cap of 5 per hit shows that Kill bypasses MaxDamage: the full 40 goes in one change.
  Recorded& o = Make(40.0f, 5.0f);
  o.Kill();
  EXPECT_EQ(journal, (std::vector<std::string>{"change -40", "death", "DoDeath"}));
  EXPECT_EQ(o.Health, 0.0f);
  EXPECT_EQ(o.HealthPercent(), 0.0f);
}

TEST_F(DamageableTest, RestoreRefillsAndReportsOnlyWhenSomethingWasMissing) {
  Recorded& o = Make(100.0f);
  o.RestoreObject();
  EXPECT_TRUE(journal.empty());
  // Leaves -50, so the refill to 100 is reported as 150: the change is counted from the overkill,
  // not from zero.
  o.SetDamage(150.0f);
  journal.clear();
  o.RestoreObject();
  EXPECT_EQ(journal, std::vector<std::string>{"change 150"});
  EXPECT_EQ(o.Health, 100.0f);
  EXPECT_EQ(o.HealthPercent(), 1.0f);
  o.SetDamage(100.0f);
  EXPECT_EQ(journal.back(), "DoDeath") << "alive again after a restore, so it can die again";
}

// A re-tune changes the full health of parts that may be damaged already.
TEST_F(DamageableTest, ANewFullHealthKeepsTheShareLeftAndADeadPartDead) {
  struct Case {
    const char* name;
    float damage;  // taken before the re-tune
    float newFull;
    float health;  // after it
    float afterRestore;
  };
  // A living part is scaled: 75 of 100 becomes 30 of 40. A dead one keeps its health as it is: 100
  // - 120 = -20 stays -20, where scaling would give -8.
  const Case cases[] = {{"whole", 0.0f, 40.0f, 40.0f, 40.0f},
                        {"a quarter gone", 25.0f, 40.0f, 30.0f, 40.0f},
                        {"dead", 120.0f, 40.0f, -20.0f, 40.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded& o = Make(100.0f);
    o.SetDamage(c.damage);
    o.SetFullHealth(c.newFull);
    EXPECT_FLOAT_EQ(o.Health, c.health);
    EXPECT_EQ(o.IsDead(), c.health <= 0.0f);
    EXPECT_FLOAT_EQ(o.InitHealth(), c.newFull);
    o.RestoreObject();
    EXPECT_FLOAT_EQ(o.Health, c.afterRestore) << "a restore fills up to the new full health";
  }
  // Before initialisation it is just the health the part starts with.
  engine::Scene::CreationBatch batch(rt.activeScene());
  // The batch is still open here, so the creation hook has not run and there is no captured full
  // health to scale against.
  Recorded& fresh = rt.activeScene().CreateObject("Fresh").AddComponent<Recorded>();
  fresh.SetFullHealth(7.0f);
  EXPECT_EQ(fresh.Health, 7.0f);
  EXPECT_FALSE(fresh.IsInited());
}

TEST_F(DamageableTest, NoInitialHealthMeansNoDivisionByZero) {
  Recorded& dead = Make(0.0f);
  EXPECT_TRUE(dead.IsDead());
  dead.RestoreObject();
  EXPECT_EQ(dead.HealthPercent(), 1.0f) << "set at initialisation; nothing to restore";
  Recorded& o = Make(0.0f);
  // With InitHealth 0 the share cannot be a quotient: it stays 1 while health is left (5 - 2 = 3)
  // and drops to 0 at death (3 - 10 = -7).
  o.Health = 5.0f;  // given health later, with InitHealth still 0
  o.SetDamage(2.0f);
  EXPECT_EQ(o.HealthPercent(), 1.0f);
  o.SetDamage(10.0f);
  EXPECT_EQ(o.HealthPercent(), 0.0f);
}

TEST_F(DamageableTest, CentrePointIsTheMeanVertexOrZero) {
  engine::Scene& scene = rt.activeScene();
  auto filtered = [&](std::shared_ptr<engine::Mesh> mesh) -> DamageableObject& {
    engine::Scene::CreationBatch batch(scene);
    engine::SceneObject& o = scene.CreateObject("Pane");
    o.AddComponent<engine::MeshFilter>().mesh = std::move(mesh);
    return o.AddComponent<DamageableObject>();
  };
  // The means are x = 4 / 4 = 1, y = 2 / 4 = 0.5 and z = 4 / 4 = 1. The centre of the bounds would
  // have z = 2, so the test tells the two apart.
  auto quad = std::make_shared<engine::Mesh>(std::vector<engine::Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 4}},
                                             std::vector<int>{0, 1, 2, 0, 2, 3});
  EXPECT_TRUE(engine::ExactlyEqual(filtered(quad).LocalCenterPoint(), engine::Vector3(1.0f, 0.5f, 1.0f)));
  EXPECT_TRUE(engine::ExactlyEqual(filtered(std::make_shared<engine::Mesh>()).LocalCenterPoint(), engine::Vector3()))
      << "a mesh without vertices";
  EXPECT_TRUE(engine::ExactlyEqual(filtered(nullptr).LocalCenterPoint(), engine::Vector3()))
      << "a filter without a mesh";
  DamageableObject& bare = Make<DamageableObject>(10.0f);
  EXPECT_TRUE(engine::ExactlyEqual(bare.LocalCenterPoint(), engine::Vector3()));
  EXPECT_EQ(bare.MeshFilter(), nullptr);

  // Computed once: later mesh edits do not move it.
  DamageableObject& pane = filtered(quad);
  // The pane's filter shares this mesh, so a fresh calculation would now give x = (100 + 2 + 2 +
  // 0) / 4 = 26.
  quad->SetPosition(0, {100, 100, 100});
  EXPECT_TRUE(engine::ExactlyEqual(pane.CalculateLocalCenterPoint(), engine::Vector3(1.0f, 0.5f, 1.0f)));
}

TEST_F(DamageableTest, DataKeepsTheLargestDamageAndAppliesItOnce) {
  Recorded& o = Make(100.0f);
  DamageableObjectData data(&o);
  data.ApplyDamage();
  EXPECT_TRUE(journal.empty()) << "nothing collected, nothing applied";
  // Hits are not added up: 10, 30 and 20 become one hit of 30. The smaller last one shows that the
  // order does not matter.
  data.TrySetMaxDamage(10.0f);
  data.TrySetMaxDamage(30.0f);
  data.TrySetMaxDamage(20.0f);
  data.ApplyDamage();
  EXPECT_EQ(o.Health, 70.0f);
  EXPECT_EQ(data.storedDamage(), 0.0f);
  data.ApplyDamage();
  EXPECT_EQ(o.Health, 70.0f);

  DamageableObjectData gone(&o);
  gone.TrySetMaxDamage(5.0f);
  rt.activeScene().Destroy(o);
  gone.ApplyDamage();  // the part was destroyed meanwhile: nothing to hit
  EXPECT_EQ(gone.storedDamage(), 0.0f);
}

TEST_F(DamageableTest, MoveableShiftsAndRestoresToItsRestPosition) {
  engine::SceneObject& car = rt.activeScene().CreateObject("Car");
  engine::SceneObject& trim = rt.activeScene().CreateObject("Trim", &car.transform());
  // Set before the component is added, so this is the rest position. The two shifts below add up
  // to (1, 0, -1).
  trim.transform().SetLocalPosition({1, 2, 3});
  MoveableDO& part = trim.AddComponent<MoveableDO>();
  part.MoveObject({0.5f, 0, -1});
  part.MoveObject({0.5f, 0, 0});
  EXPECT_EQ(trim.transform().localPosition(), engine::Vector3(2, 2, 2));
  part.RestoreObject();
  EXPECT_EQ(trim.transform().localPosition(), engine::Vector3(1, 2, 3)) << "also at full health";
}

}  // namespace
}  // namespace game
