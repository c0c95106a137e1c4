// The shipped cars crashed on the crash-test pad by the shipped crash drives. Each case replays with
//   crumple --headless --scene crash-test --drive content/drives/<file>.json --telemetry out.jsonl
// (the run below has the same physics; telemetry rows are per physics step).
#include "content/scenes/crash_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/scenes/proving_ground.h"
#include "content/vehicles/drive_session.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/detachable_object.h"
#include "game/damage/light_object.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace content {
namespace {

using game::DetachableObject;
using game::TelemetryDamage;
using game::TelemetryRow;
using game::VehicleDamageController;
using L = CrashTestLayout;

constexpr float kStep = 0.02f;

std::filesystem::path DriveFile(const std::string& name) {
  return std::filesystem::path(ContentDir()) / "drives" / (name + ".json");
}

// A crash drive as the app runs it headless, minus input, sound and tweens (none touch the car).
class Crash {
 public:
  explicit Crash(const std::string& drive, const std::string& car = {}) {
    rt_.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt_.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt_);
    session_.Prepare(rt_, {DriveFile(drive), {}, 1, car});
    EXPECT_TRUE(rt_.LoadScene("crash-test"));
    session_.Attach(rt_);
    car_ = FindPadCar(rt_);
    if (!car_) return;
    damage_ = car_->GetComponent<VehicleDamageController>();
    auto& telemetry = car_->object().AddComponent<game::VehicleTelemetry>();
    telemetry.OnRow = [this](const TelemetryRow& r) {
      rows.push_back(r);
      lines.push_back(game::TelemetryLine(r));
    };
  }
  Crash(const Crash&) = delete;
  Crash& operator=(const Crash&) = delete;

  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) rt_.Frame(kStep);
  }
  // The whole drive and half a second more.
  void RunDrive() { Run((session_.script() ? session_.script()->duration() : 0.0f) + 0.5f); }

  game::CarController* car() const { return car_; }
  VehicleDamageController* damage() const { return damage_; }
  engine::RigidBody* body() const { return car_ ? car_->RB() : nullptr; }
  engine::Runtime& runtime() { return rt_; }

  DetachableObject* Panel(const std::string& name) const {
    if (damage_)
      for (const auto& ref : damage_->DetachableObjects())
        if (DetachableObject* d = ref.get(); d && d->object().name() == name) return d;
    return nullptr;
  }
  game::DamageableObject* Damageable(const std::string& name) const {
    if (damage_)
      for (const game::DamageableObjectData& d : damage_->DamageableObjects())
        if (game::DamageableObject* o = d.DamageableObject.get(); o && o->object().name() == name) return o;
    return nullptr;
  }
  TelemetryDamage Figures() const { return game::CaptureDamage(*damage_, *car_); }

  std::vector<TelemetryRow> rows;
  std::vector<std::string> lines;

 private:
  engine::Runtime rt_;
  DriveSession session_;
  game::CarController* car_ = nullptr;
  VehicleDamageController* damage_ = nullptr;
};

std::string Describe(const TelemetryDamage& d) {
  return engine::Format("max {0} m, loose {1}, detached {2}, panes {3}, lamps {4}, engine {5} %",
                        engine::FormatFixed(d.maxDisplacement, 3), d.looseParts, d.detachedParts, d.brokenPanes,
                        d.deadLamps, engine::FormatFixed(d.engineHealth, 1));
}

// The speed the car hit with: the last row before its speed falls by more than 1 m/s in one step.
const TelemetryRow* Impact(const std::vector<TelemetryRow>& rows) {
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1].speed - rows[i].speed > 1.0f) return &rows[i - 1];
  return nullptr;
}

// Largest vertex move of the body shell, split by where the vertex sits along the car.
struct ShellMoves {
  float front = 0.0f;                         // the front `reach` metres of the shell
  float rear = 0.0f;                          // the rear `reach` metres
  float frontLeft = 0.0f, frontRight = 0.0f;  // the outer quarters of the front
};
ShellMoves MeasureShell(const VehicleDamageController& damage, float reach) {
  ShellMoves m;
  const engine::Transform& root = damage.transform();
  for (const game::DamageMeshData& e : damage.DamageableMeshes()) {
    const engine::Transform* t = e.Transform.get();
    if (!t || t->object().name() != "Shell") continue;
    float minZ = 1e9f, maxZ = -1e9f, maxX = 0.0f;
    std::vector<engine::Vector3> at;  // undamaged vertices in the car's axes
    for (const engine::Vector3& v : e.InitialVerts) {
      at.push_back(root.InverseTransformPoint(t->TransformPoint(v)));
      minZ = std::min(minZ, at.back().z);
      maxZ = std::max(maxZ, at.back().z);
      maxX = std::max(maxX, std::abs(at.back().x));
    }
    for (size_t i = 0; i < at.size(); ++i) {
      const float moved = (e.Verts[i] - e.InitialVerts[i]).magnitude();
      if (at[i].z > maxZ - reach) {
        m.front = std::max(m.front, moved);
        if (at[i].x < -0.5f * maxX) m.frontLeft = std::max(m.frontLeft, moved);
        if (at[i].x > 0.5f * maxX) m.frontRight = std::max(m.frontRight, moved);
      }
      if (at[i].z < minZ + reach) m.rear = std::max(m.rear, moved);
    }
  }
  return m;
}

// ---- The scene ----

TEST(CrashTest, TheDrivenCarStandsOnItsStartLineAndTheParkedCarAcrossItsLane) {
  engine::LogCapture cap;
  Crash crash("crash_car_50");
  ASSERT_NE(crash.car(), nullptr);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(crash.car()->object().name(), "Hatch(Clone)") << "FindPadCar finds the driven car";
  const engine::Vector3 start = crash.car()->transform().position();
  EXPECT_NEAR(start.x, L::kCarX, 1e-4f);
  EXPECT_NEAR(start.z, L::kLaneStartZ, 1e-4f);
  std::vector<game::CarController*> cars = crash.runtime().activeScene().FindAll<game::CarController>();
  ASSERT_EQ(cars.size(), 2u);
  const engine::Transform& parked = cars[1]->transform();
  EXPECT_NEAR(std::abs(parked.right().z), 1.0f, 1e-3f) << "broadside to the lane";
  EXPECT_NEAR(parked.position().x, L::kCarX, 1.0f);
}

// Every shipped crash drive reaches its target at its speed and leaves the car dented.
TEST(CrashTest, EveryCrashDriveHitsItsTargetAtItsSpeed) {
  struct Case {
    const char* drive;
    float kmh;
    float laneX;
    float tolerance;  // share of the speed; the kicker takes some on the way up
  };
  const Case cases[] = {
      {"crash_wall_30", 30, L::kWallX, 0.03f}, {"crash_wall_50", 50, L::kWallX, 0.03f},
      {"crash_wall_80", 80, L::kWallX, 0.03f}, {"crash_pole_30", 30, L::kPoleX, 0.03f},
      {"crash_pole_50", 50, L::kPoleX, 0.03f}, {"crash_pole_80", 80, L::kPoleX, 0.03f},
      {"crash_ramp_30", 30, L::kRampX, 0.08f}, {"crash_ramp_50", 50, L::kRampX, 0.08f},
      {"crash_ramp_80", 80, L::kRampX, 0.08f}, {"crash_car_30", 30, L::kCarX, 0.03f},
      {"crash_car_50", 50, L::kCarX, 0.03f},   {"crash_car_80", 80, L::kCarX, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    Crash crash(c.drive);
    ASSERT_NE(crash.damage(), nullptr);
    crash.RunDrive();
    const TelemetryRow* hit = Impact(crash.rows);
    ASSERT_NE(hit, nullptr) << "never hit anything";
    EXPECT_NEAR(hit->speedInHour, c.kmh, c.kmh * c.tolerance);
    EXPECT_NEAR(hit->position.x, c.laneX, 1.0f) << "in its own lane";
    EXPECT_NEAR(hit->position.z, L::kTargetZ - 2.0f, 1.0f) << "nose at the target";
    const TelemetryDamage figures = crash.Figures();
    engine::Log::Info("{0}: {1} km/h; {2}", c.drive, engine::FormatFixed(hit->speedInHour, 1), Describe(figures));
    EXPECT_GT(figures.maxDisplacement, 0.0f);
  }
}

// ---- Dents ----

TEST(CrashTest, AWallAt50DentsTheFrontAndLeavesTheRearUntouched) {
  for (const char* name : {"Hatch", "Coupe"}) {
    SCOPED_TRACE(name);
    Crash crash("crash_wall_50", name);
    ASSERT_NE(crash.damage(), nullptr);
    crash.RunDrive();
    const ShellMoves moved = MeasureShell(*crash.damage(), 0.6f);
    engine::Log::Info("{0} into the wall at 50: front {1} m, rear {2} m", name, engine::FormatFixed(moved.front, 3),
                      engine::FormatFixed(moved.rear, 6));
    EXPECT_GT(moved.front, 0.03f);
    EXPECT_EQ(moved.rear, 0.0f) << "not a vertex of the rear moved";
  }
}

// The pole meets the car left of its centre line: the left front gives, the right lamp survives.
TEST(CrashTest, APoleAt50DentsTheLeftFrontAndBreaksOnlyTheLeftHeadlamp) {
  Crash crash("crash_pole_50");
  ASSERT_NE(crash.damage(), nullptr);
  crash.RunDrive();
  const ShellMoves moved = MeasureShell(*crash.damage(), 0.6f);
  EXPECT_GT(moved.frontLeft, 0.03f);
  EXPECT_LT(moved.frontRight, 0.25f * moved.frontLeft);
  game::DamageableObject* left = crash.Damageable("HeadLampLeft");
  game::DamageableObject* right = crash.Damageable("HeadLampRight");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->IsDead());
  EXPECT_FALSE(right->IsDead());
  auto* lamp = dynamic_cast<game::LightObject*>(left);
  ASSERT_NE(lamp, nullptr);
  lamp->Switch(true, true);
  EXPECT_FALSE(lamp->LightIsOn()) << "a broken headlamp cannot be lit";
}

// A glancing hit on the wall at 100 km/h (62 degrees off head-on) throws the car's left side
// against it: the left front door hangs loose and its window breaks, the right side stays whole.
TEST(CrashTest, ASideSlapAlongTheWallHangsTheLeftFrontDoorAndBreaksItsWindow) {
  Crash crash("crash_side_100");
  ASSERT_NE(crash.damage(), nullptr);
  crash.RunDrive();
  DetachableObject* left = crash.Panel("DoorFrontLeft");
  DetachableObject* right = crash.Panel("DoorFrontRight");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->IsLoose());
  EXPECT_FALSE(left->IsDetached()) << "hanging on its hinge";
  EXPECT_NE(left->Hinge(), nullptr);
  EXPECT_FALSE(right->IsLoose());
  game::DamageableObject* window = crash.Damageable("WindowFrontLeft");
  game::DamageableObject* otherWindow = crash.Damageable("WindowFrontRight");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(otherWindow, nullptr);
  EXPECT_TRUE(window->IsDead());
  EXPECT_FALSE(otherWindow->IsDead());
  const TelemetryDamage figures = crash.Figures();
  engine::Log::Info("side slap at 100: {0}", Describe(figures));
  EXPECT_GE(figures.brokenPanes, 1);
  EXPECT_GE(figures.looseParts, 1);
}

// Into the wall again and again (reverse, stop, full throttle): the front bumper first hangs
// loose, then is torn off; loose parts are counted until they come off, then as detached.
TEST(CrashTest, RepeatedWallHitsLoosenTheFrontBumperThenTearItOff) {
  Crash crash("crash_wall_repeat");
  ASSERT_NE(crash.damage(), nullptr);
  crash.Run(kStep);  // the controller lists the panels on its first frame
  DetachableObject* bumper = crash.Panel("BumperFront");
  ASSERT_NE(bumper, nullptr);
  float looseAt = -1.0f, detachedAt = -1.0f;
  int hits = 0;
  crash.car()->object().GetComponent<game::VehicleTelemetry>()->OnRow = [&](const TelemetryRow& r) {
    if (!crash.rows.empty() && crash.rows.back().speed - r.speed > 1.0f) ++hits;
    crash.rows.push_back(r);
    if (looseAt < 0.0f && bumper->IsLoose() && !bumper->IsDetached()) {
      looseAt = r.time;
      EXPECT_GE(r.damage->looseParts, 1);
    }
    if (detachedAt < 0.0f && bumper->IsDetached()) {
      detachedAt = r.time;
      EXPECT_GE(r.damage->detachedParts, 1);
    }
  };
  crash.RunDrive();
  engine::Log::Info("wall again and again: {0} hits; bumper loose at {1} s, off at {2} s; {3}", hits, looseAt,
                    detachedAt, Describe(crash.Figures()));
  EXPECT_GE(hits, 3);
  EXPECT_GT(looseAt, 0.0f) << "hung loose first";
  EXPECT_GT(detachedAt, looseAt) << "then came off";
  EXPECT_EQ(bumper->object().transform().parent(), nullptr) << "a free body now";
}

// ---- Restore ----

struct RestoreCase {
  const char* name;
  const char* drive;
  bool smooth;  // SmoothMeshRestore
  int hanging;  // at least this many panels hang loose before the restore
  int tornOff;  // and at least this many are torn off
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.name;
}

class CrashRestore : public ::testing::TestWithParam<RestoreCase> {};

// A hard crash leaves dents, hanging or torn-off panels, broken glass and lamps; RestoreCar puts
// all of it back: every vertex, every panel on its mount, the mass, a dynamic body.
TEST_P(CrashRestore, PutsEveryVertexAndPanelBack) {
  Crash crash(GetParam().drive);
  ASSERT_NE(crash.damage(), nullptr);
  crash.Run(kStep);  // first frame: the controller and the panels set themselves up
  VehicleDamageController& damage = *crash.damage();
  const float mass = crash.body()->mass;
  struct Mount {
    DetachableObject* part;
    const engine::Transform* parent;
    engine::Vector3 position;
  };
  std::vector<Mount> mounts;
  for (const auto& ref : damage.DetachableObjects())
    mounts.push_back({ref.get(), ref->transform().parent(), ref->transform().localPosition()});
  crash.RunDrive();

  const TelemetryDamage before = crash.Figures();
  engine::Log::Info("before the restore: {0}", Describe(before));
  ASSERT_GT(before.maxDisplacement, 0.05f);
  ASSERT_GE(before.looseParts, GetParam().hanging);
  ASSERT_GE(before.detachedParts, GetParam().tornOff);
  ASSERT_GE(before.brokenPanes + before.deadLamps, 2);
  EXPECT_LT(crash.body()->mass, mass) << "the loose panels' mass went with them";

  damage.SmoothMeshRestore = GetParam().smooth;
  damage.RestoreCar();
  if (GetParam().smooth) {
    EXPECT_TRUE(damage.IsRestoring());
    for (int i = 0; i < 300 && damage.IsRestoring(); ++i) crash.Run(kStep);
    EXPECT_FALSE(damage.IsRestoring()) << "the animation ends";
  } else {
    crash.Run(kStep);  // the lift is a body move, made in the next step
  }
  EXPECT_GT(crash.car()->transform().up().y, 0.999f) << "set upright";

  for (const game::DamageMeshData& e : damage.DamageableMeshes()) {
    ASSERT_EQ(e.Verts.size(), e.InitialVerts.size());
    size_t off = 0;
    for (size_t i = 0; i < e.Verts.size(); ++i)
      if (!(e.Verts[i] == e.InitialVerts[i]) || !(e.Mesh->positions()[i] == e.InitialVerts[i])) ++off;
    EXPECT_EQ(off, 0u) << e.Transform->object().name() << ": vertices not back in place";
  }
  for (const Mount& m : mounts) {
    SCOPED_TRACE(m.part->object().name());
    EXPECT_FALSE(m.part->IsLoose());
    EXPECT_FALSE(m.part->IsDetached());
    EXPECT_EQ(m.part->transform().parent(), m.parent);
    EXPECT_EQ(m.part->transform().localPosition(), m.position);
  }
  EXPECT_EQ(crash.body()->mass, mass);
  EXPECT_FALSE(crash.body()->isKinematic);
  const TelemetryDamage after = crash.Figures();
  EXPECT_EQ(after.maxDisplacement, 0.0f);
  EXPECT_EQ(after.looseParts + after.detachedParts + after.brokenPanes + after.deadLamps, 0) << Describe(after);

  // Dropped back onto its wheels, it stays in one piece.
  crash.Run(1.0f);
  const TelemetryDamage landed = crash.Figures();
  EXPECT_EQ(landed.looseParts + landed.detachedParts, 0) << Describe(landed);
}

INSTANTIATE_TEST_SUITE_P(CrashTest, CrashRestore,
                         ::testing::Values(RestoreCase{"HangingDoorsInstant", "crash_side_100", false, 2, 0},
                                           RestoreCase{"HangingDoorsAnimated", "crash_side_100", true, 2, 0},
                                           RestoreCase{"TornOffBumperInstant", "crash_wall_repeat", false, 0, 1},
                                           RestoreCase{"TornOffBumperAnimated", "crash_wall_repeat", true, 0, 1}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

// ---- Telemetry ----

// The damage figures ride along in every row: none before the hit, the dent from the hit on, and
// the same crash twice gives the same bytes.
TEST(CrashTest, TelemetryRowsCarryTheDamageAndReplayByteForByte) {
  Crash a("crash_pole_80");
  ASSERT_NE(a.damage(), nullptr);
  a.RunDrive();
  ASSERT_FALSE(a.rows.empty());
  const TelemetryRow* hit = Impact(a.rows);
  ASSERT_NE(hit, nullptr);
  for (const TelemetryRow& r : a.rows) {
    ASSERT_TRUE(r.damage.has_value());
    EXPECT_EQ(r.damage->wheelHealth.size(), r.wheels.size());
    if (r.time <= hit->time) {
      EXPECT_EQ(r.damage->maxDisplacement, 0.0f);
      EXPECT_EQ(r.damage->deadLamps, 0);
    } else {
      EXPECT_GT(r.damage->maxDisplacement, 0.0f) << "the dent stays";
    }
  }
  const TelemetryDamage end = a.Figures();
  EXPECT_EQ(a.rows.back().damage->maxDisplacement, end.maxDisplacement);
  EXPECT_GT(end.maxDisplacement, 0.05f);
  EXPECT_GE(end.deadLamps, 1);
  EXPECT_LT(end.engineHealth, 100.0f) << "80 km/h reaches the engine";
  const std::string& line = a.lines.back();
  EXPECT_NE(line.find(",\"damage\":{\"maxDisp\":"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '}');

  Crash b("crash_pole_80");
  b.RunDrive();
  EXPECT_EQ(a.lines, b.lines);
}

}  // namespace
}  // namespace content
