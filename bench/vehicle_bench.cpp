// Whole game cars (wheels, engine, gearbox, assists, damage, effects and sound components) against
// bare Bullet btRaycastVehicle cars of the Hatch's mass, size, wheels and springs, in the same run:
// - Cruise: 1, 16 and 64 cars, 40 m apart on a flat 400 x 400 m asphalt floor, each holding 8 m/s
//   on a circle, so every tyre works and no car leaves the floor or meets another. The summary gives
//   the cost per car-step of both sides and their ratio (goal <= 1.5, aim 1.0).
// - Pile-up: 64 cars on a 12 x 22 m grid, each driving at 10 m/s for the grid's centre, measured
//   once they have met and push into the heap: cost per step (budget 4 ms) and car-against-car
//   contacts per step (collider pairs and contact points), as shipped (two stand-in hulls a car
//   against other cars, content::AddContactStandIns) and with the stand-ins taken off (every piece).
// Every run is a fixed number of steps after a fixed warm-up, so each repetition measures the same
// drive; the summary prints the median of the repetitions (--benchmark_repetitions=N).
// Before the benchmarks, the shipped cars' 0-100 km/h time and top speed on the proving ground.
//
// `--profile pileup|cruise|bullet N` runs only that drive (the pile-up as shipped, 64 of our cars
// cruising, or the peer's 64) and counts N steps after its warm-up between callgrind's
// instrumentation marks, for `valgrind --tool=callgrind --instr-atstart=no`: instruction counts,
// which the machine's load does not move, per step and per function.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/raycast_fleet.h"
#include "bench/samples.h"
#include "content/content.h"
#include "content/scenes/proving_ground.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/car_tuning.h"
#include "game/vehicle/scripted_car_control.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kSteps = 1500;           // measured steps per run: 30 s of driving
constexpr int kCruiseWarmUp = 150;     // steps to reach speed on the circle
constexpr int kPileUpWarmUp = 600;     // steps for the grid's corners to reach the heap (~90 m at 10 m/s)
constexpr float kCruiseSpeed = 8.0f;   // m/s
constexpr float kCruiseSteer = 0.5f;   // steering input of our cars on their circle
constexpr float kPeerSteer = 15.0f;    // deg, the peer's front wheels on theirs
constexpr float kSpacing = 40.0f;      // m between cruising cars
constexpr float kPileUpSpeed = 10.0f;  // m/s
constexpr float kTile = 40.0f;         // m floor tiles
constexpr float kFloorHalf = 200.0f;   // the floor spans x, z in [-200, 200]
constexpr int kBenchFloorIndex = 90;   // build index of the bench's own scene
constexpr const char* kPeerCar = "Hatch";

// ---- The floor, the same for both sides ----

bench::TileFloor Floor() {
  bench::TileFloor floor{kTile, {}};
  for (float x = -kFloorHalf + 0.5f * kTile; x < kFloorHalf; x += kTile)
    for (float z = -kFloorHalf + 0.5f * kTile; z < kFloorHalf; z += kTile) floor.centres.push_back({x, 0, z});
  return floor;
}

void BuildFloor(engine::Scene& s) {
  namespace kit = content::kit;
  const kit::Surface asphalt[] = {{game::GroundType::Asphalt, "Asphalt", 1.0f, 0.015f}};
  kit::AddGroundDetection(s, game::GroundType::Asphalt, asphalt);
  auto material = kit::Lit({0.25f, 0.26f, 0.28f, 1}, "Asphalt");
  for (const engine::Vector3& c : Floor().centres)
    kit::Slab(s, "Floor", c, {kTile, 1.0f, kTile}, 0.0f, game::GroundType::Asphalt, material);
}

// Ground points of n cars on a square grid `spacing` apart, centred on the floor's middle.
std::vector<engine::Vector3> CruiseStarts(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  const float offset = 0.5f * kSpacing * static_cast<float>(side - 1);
  std::vector<engine::Vector3> starts;
  for (int i = 0; i < n; ++i)
    starts.push_back(
        {kSpacing * static_cast<float>(i % side) - offset, 0, kSpacing * static_cast<float>(i / side) - offset});
  return starts;
}

// ---- Our side ----

// Holds a speed with throttle and brake, on a fixed steering input or steering for a point.
class HoldSpeed : public engine::Component, public game::ICarControl {
 public:
  float speed = kCruiseSpeed;          // m/s
  float steer = 0.0f;                  // -1..1, when there is no aim
  std::optional<engine::Vector3> aim;  // steer for this point instead

  void OnStep() override {
    const engine::RigidBody* body = car_ ? car_->RB() : nullptr;
    if (!body) return;
    const engine::Vector3 forward = body->rotation() * engine::Vector3::Forward();
    const float v = engine::Vector3::Dot(body->velocity(), forward);
    throttle_ = std::clamp(speed - v, 0.0f, 1.0f);
    brake_ = std::clamp(0.5f * (v - speed - 0.5f), 0.0f, 1.0f);
    horizontal_ = steer;
    if (aim) {
      engine::Vector3 to = *aim - body->position(), flat = forward;
      to.y = flat.y = 0.0f;
      const float degrees = engine::Vector3::SignedAngle(flat, to, engine::Vector3::Up());
      horizontal_ = std::clamp(degrees / 25.0f, -1.0f, 1.0f);
    }
  }
  void Drive(game::CarController& car) {
    car_ = &car;
    car.CarControl = this;
  }

  float Acceleration() const override { return throttle_; }
  float BrakeReverse() const override { return brake_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }

 private:
  game::CarController* car_ = nullptr;
  float throttle_ = 0.0f, brake_ = 0.0f, horizontal_ = 0.0f;
};

// Car-against-car contacts, counted on both cars of a pair.
struct ContactTally {
  long long pairs = 0, points = 0;
};
class CountContacts : public engine::Component {
 public:
  ContactTally* tally = nullptr;
  void OnContactBegin(const engine::Collision& c) override { Count(c); }
  void OnContactStay(const engine::Collision& c) override { Count(c); }

 private:
  void Count(const engine::Collision& c) {
    if (!tally || !c.rigidbody || c.rigidbody == c.thisRigidbody) return;
    ++tally->pairs;
    tally->points += c.contactCount();
  }
};

struct Fleet {
  engine::Runtime runtime;
  std::vector<game::CarController*> cars;
  ContactTally tally;

  Fleet() {
    engine::Log::SetStderrEnabled(false);
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    content::Register(runtime);
    runtime.scenes().Add(kBenchFloorIndex, "vehicle-bench-floor", BuildFloor);
    runtime.LoadScene("vehicle-bench-floor");
  }
  HoldSpeed& Add(const char* name, const engine::Vector3& at, float headingDegrees, bool standIns = true) {
    engine::Scene& s = runtime.activeScene();
    engine::SceneObject* car =
        s.Instantiate(runtime.templates().Get(name), at, engine::Quaternion::Euler(0, headingDegrees, 0));
    if (!standIns)
      for (engine::Collider* c : car->GetComponentsInChildren<engine::Collider>())
        if (c->standIn) s.Destroy(c->object());
    auto* controller = car->GetComponent<game::CarController>();
    cars.push_back(controller);
    car->AddComponent<CountContacts>().tally = &tally;
    auto& driver = car->AddComponent<HoldSpeed>();
    driver.Drive(*controller);
    return driver;
  }
  std::int64_t Steps() { return engine::PhysicsSystem::WorldOf(runtime.activeScene())->stepCount(); }

  float AverageSpeed() const {
    float sum = 0.0f;
    for (const game::CarController* c : cars) sum += c->RB()->velocity().magnitude();
    return sum / static_cast<float>(cars.size());
  }
  float LowestHeight() const {
    float lowest = 1e9f;
    for (const game::CarController* c : cars) lowest = std::min(lowest, c->RB()->position().y);
    return lowest;
  }
};

// ---- The summary, printed at exit ----

// Built by appending: `"ours/" + std::to_string(n)` trips a false -Wrestrict in g++ 12.
std::string Key(const char* side, int cars) {
  std::string key(side);
  key += '/';
  key += std::to_string(cars);
  return key;
}

struct Summary {
  std::map<std::string, bench::Samples> results;  // "ours/n", "bullet/n": us per car-step; "pileup/...": per step
  ~Summary() {
    if (results.empty()) return;
    std::printf("\nPer car-step (us, median of the repetitions): whole car vs Bullet btRaycastVehicle\n");
    for (int n : {1, 16, 64}) {
      const std::string mine = Key("ours", n), peer = Key("bullet", n);
      if (!results.count(mine) || !results.count(peer)) continue;
      const double ours = results[mine].Median(), theirs = results[peer].Median();
      std::printf("  %2d cars: whole car %7.1f  bullet %7.1f  ratio %.2f  (%zu runs)\n", n, ours, theirs, ours / theirs,
                  results[mine].size());
    }
    for (const char* kind : {"stand-ins", "every piece"}) {
      const std::string key = std::string("pileup/") + kind;
      if (!results.count(key + "/ms")) continue;
      std::printf(
          "  pile-up, 64 cars, %s: %.2f ms per step, %.0f car-car collider pairs and %.0f contact points per step\n",
          kind, results[key + "/ms"].Median(), results[key + "/pairs"].Median(), results[key + "/points"].Median());
    }
  }
} summary;

// Runs `step` for the benchmark's iterations (one physics step each) and gives microseconds per step.
template <typename Step>
double TimeSteps(benchmark::State& state, Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

void AddCruise(Fleet& f, int n) {
  for (const engine::Vector3& at : CruiseStarts(n)) f.Add(kPeerCar, at, 0.0f).steer = kCruiseSteer;
}

void BM_WholeCar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fleet f;
  AddCruise(f, n);
  for (int i = 0; i < kCruiseWarmUp; ++i) f.runtime.Frame(kDt);
  const std::int64_t before = f.Steps();
  const double us = TimeSteps(state, [&] { f.runtime.Frame(kDt); });
  const double steps = static_cast<double>(f.Steps() - before);
  const double perCarStep = us * static_cast<double>(state.iterations()) / (steps * n);
  summary.results[Key("ours", n)].Add(perCarStep);
  state.counters["per_car_step_us"] = perCarStep;
  state.counters["speed"] = f.AverageSpeed();
  state.counters["lowest_y"] = f.LowestHeight();
  // Cars that met another (the spacing is too small for the circle) would show here.
  state.counters["contacts_per_step"] = static_cast<double>(f.tally.pairs) / 2.0 / steps;
}

// The Hatch's numbers on Bullet's vehicle: a box chassis of the body's size, the same wheels.
bench::RaycastRig PeerRig() {
  const auto tuning = game::LoadCarTuning(std::filesystem::path(content::ContentDir()) / "cars" / "hatch.json");
  bench::RaycastRig rig;
  if (!tuning) return rig;
  const float centreY = tuning->Body.Clearance + 0.5f * tuning->Body.Height;
  rig.mass = tuning->Mass;
  rig.halfExtents = {0.5f * tuning->Body.Width, 0.5f * tuning->Body.Height, 0.5f * tuning->Body.Length};
  rig.steerDegrees = kPeerSteer;
  for (const game::WheelTuning& w : tuning->Wheels) {
    rig.spring = w.Spring;
    rig.damper = w.Damper;
    const engine::Vector3 mount{w.Position.x, w.Position.y + tuning->MountAboveCentre(w) - centreY, w.Position.z};
    rig.wheels.push_back(
        {mount, w.Radius, w.SuspensionDistance, w.SuspensionDistance, w.SteerPercent > 0.0f, w.Drive, false});
  }
  return rig;
}

void BM_BulletRaycastVehicle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::RaycastRig rig = PeerRig();
  const float centreY = rig.halfExtents.y + 0.2f;  // about where the springs carry it
  std::vector<engine::Vector3> starts = CruiseStarts(n);
  for (engine::Vector3& s : starts) s.y = centreY;
  bench::RaycastFleet cars(rig, starts, Floor());
  // Torque per driven wheel holding the speed, as our driver's throttle does.
  auto step = [&] { cars.Step(kDt, 2, [](float v) { return std::clamp(600.0f * (kCruiseSpeed - v), 0.0f, 600.0f); }); };
  for (int i = 0; i < kCruiseWarmUp; ++i) step();
  const double perCarStep = TimeSteps(state, step) / n;
  summary.results[Key("bullet", n)].Add(perCarStep);
  state.counters["per_car_step_us"] = perCarStep;
  state.counters["speed"] = cars.AverageSpeed();
  state.counters["height"] = cars.AverageHeight();
}

// 64 cars on a 12 x 22 m grid, each driving for the grid's centre.
void AddPileUp(Fleet& f, bool standIns) {
  const engine::Vector3 centre{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const engine::Vector3 at{12.0f * static_cast<float>(i % 8) - 42.0f, 0, 22.0f * static_cast<float>(i / 8) - 77.0f};
    const float heading = std::atan2(centre.x - at.x, centre.z - at.z) * 57.29578f;
    HoldSpeed& driver = f.Add(i % 2 ? "Coupe" : "Hatch", at, heading, standIns);
    driver.speed = kPileUpSpeed;
    driver.aim = centre;
  }
}

void BM_PileUp(benchmark::State& state) {
  const bool standIns = state.range(0) == 0;
  Fleet f;
  AddPileUp(f, standIns);
  for (int i = 0; i < kPileUpWarmUp; ++i) f.runtime.Frame(kDt);
  f.tally = {};
  const std::int64_t before = f.Steps();
  const double us = TimeSteps(state, [&] { f.runtime.Frame(kDt); });
  const double steps = static_cast<double>(f.Steps() - before);
  const double msPerStep = us * static_cast<double>(state.iterations()) / steps / 1000.0;
  // Each pair was counted on both of its cars.
  const double pairs = static_cast<double>(f.tally.pairs) / 2.0 / steps;
  const double points = static_cast<double>(f.tally.points) / 2.0 / steps;
  const std::string key = standIns ? "pileup/stand-ins" : "pileup/every piece";
  summary.results[key + "/ms"].Add(msPerStep);
  summary.results[key + "/pairs"].Add(pairs);
  summary.results[key + "/points"].Add(points);
  state.counters["ms_per_step"] = msPerStep;
  state.counters["pairs_per_step"] = pairs;
  state.counters["points_per_step"] = points;
  state.counters["speed"] = f.AverageSpeed();
  state.counters["lowest_y"] = f.LowestHeight();
}

void Cars(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(16)->Arg(64)->Iterations(kSteps)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WholeCar)->Apply(Cars);
BENCHMARK(BM_BulletRaycastVehicle)->Apply(Cars);
BENCHMARK(BM_PileUp)->Arg(0)->Arg(1)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// ---- Acceleration and top speed of the shipped cars ----

// Full throttle on the proving ground's runway: the time to 100 km/h and the speed it settles at.
void MeasureCar(const std::string& name) {
  engine::Runtime runtime;
  engine::Log::SetStderrEnabled(false);
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  content::Register(runtime);
  runtime.LoadScene("proving-ground");
  engine::Scene& s = runtime.activeScene();
  for (game::CarController* c : s.FindAll<game::CarController>()) s.Destroy(c->object());
  engine::SceneObject* car =
      s.Instantiate(runtime.templates().Get(name), {0, 0, content::kSpawnZ}, engine::Quaternion::Identity());
  auto* controller = car->GetComponent<game::CarController>();
  auto& control = car->AddComponent<game::ScriptedCarControl>();
  control.Script.keys = {{0.0f, 1.0f}};
  controller->CarControl = &control;
  float to100 = -1.0f, top = 0.0f, lastTop = 0.0f;
  for (int i = 1; i <= 120 / kDt; ++i) {
    runtime.Frame(kDt);
    const float kmh = controller->SpeedInHour();
    if (to100 < 0.0f && kmh >= 100.0f) to100 = static_cast<float>(i) * kDt;
    top = std::max(top, kmh);
    if (i % 250 == 0) {  // every 5 s: settled when it gained less than 0.5 km/h
      if (top - lastTop < 0.5f) break;
      lastTop = top;
    }
    if (car->transform().position().z > content::ProvingGroundLayout::kRunwayEnd - 150.0f) break;
  }
  std::printf("%-6s 0-100 km/h %5.2f s, top speed %5.1f km/h (%s)\n", name.c_str(), to100, top,
              top - lastTop < 0.5f ? "settled" : "end of runway");
}

// The --profile run: one drive, its measured steps between callgrind's marks.
int Profile(const std::string& drive, int steps) {
  if (drive == "bullet") {  // the peer's 64 cruising cars
    const bench::RaycastRig rig = PeerRig();
    std::vector<engine::Vector3> starts = CruiseStarts(64);
    for (engine::Vector3& s : starts) s.y = rig.halfExtents.y + 0.2f;
    bench::RaycastFleet cars(rig, starts, Floor());
    auto step = [&] {
      cars.Step(kDt, 2, [](float v) { return std::clamp(600.0f * (kCruiseSpeed - v), 0.0f, 600.0f); });
    };
    for (int i = 0; i < kCruiseWarmUp; ++i) step();
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < steps; ++i) step();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("bullet: %d steps profiled, average speed %.1f m/s\n", steps, cars.AverageSpeed());
    return 0;
  }
  Fleet f;
  const bool pileUp = drive == "pileup";
  if (pileUp) {
    AddPileUp(f, true);
  } else if (drive == "cruise") {
    AddCruise(f, 64);
  } else {
    std::fprintf(stderr, "--profile: pileup, cruise or bullet, not '%s'\n", drive.c_str());
    return 2;
  }
  for (int i = 0; i < (pileUp ? kPileUpWarmUp : kCruiseWarmUp); ++i) f.runtime.Frame(kDt);
  const std::int64_t before = f.Steps();
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  while (f.Steps() - before < steps) f.runtime.Frame(kDt);
  CALLGRIND_STOP_INSTRUMENTATION;
  std::printf("%s: %lld steps profiled, average speed %.1f m/s, lowest car at y = %.2f m\n", drive.c_str(),
              static_cast<long long>(f.Steps() - before), f.AverageSpeed(), f.LowestHeight());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 2 < argc; ++i)
    if (std::string(argv[i]) == "--profile") return Profile(argv[i + 1], std::max(1, std::atoi(argv[i + 2])));
  for (const char* name : {"Hatch", "Coupe"}) MeasureCar(name);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
