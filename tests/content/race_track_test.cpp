// The race track as the app runs it headless with --autopilot: six cars, each in the hands of a
// race driver, on the circuit's own route.
#include "content/scenes/race_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collision.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/ai/ai_path.h"
#include "game/ai/autopilot.h"
#include "game/ai/race_ai_control.h"
#include "game/flow/race_director.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using engine::Vector3;
using L = RaceTrackLayout;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Race {
  engine::Runtime rt;
  std::vector<game::RaceAIControl*> drivers;  // the player's car first

  Race() {
    auto& input = rt.AddSystem(std::make_unique<engine::Input>());
    input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
  }
  // Loads the scene with the autopilot and runs the countdown; the drivers take their cars at "go".
  game::RaceDirector* director = nullptr;
  engine::Vector3 playerGrid;
  std::string countdownBoard;

  bool Start(int laps = 3) {
    if (!rt.LoadScene("race-track") || !game::EngageAutopilot(rt)) return false;
    director = rt.activeScene().FindFirst<game::RaceDirector>();
    if (!director || !director->PlayerCar) return false;
    director->Laps = laps;
    playerGrid = director->PlayerCar->transform().position();
    rt.Frame(1 / 60.0f);
    if (director->Board) countdownBoard = director->Board->text;
    for (int i = 0; i < 10 * 60 && !director->Started(); ++i) rt.Frame(1 / 60.0f);
    rt.Frame(1 / 60.0f);
    game::CarController* player = game::GameController::Instance(rt)->PlayerCar1();
    for (game::RaceAIControl* d : rt.activeScene().FindAll<game::RaceAIControl>())
      drivers.insert(d->Car() == player ? drivers.begin() : drivers.end(), d);
    return true;
  }
};

// Distance from `p` to the centre line, on the ground (m).
float OffLine(const std::vector<Vector3>& line, const Vector3& p) {
  float best = 1e9f;
  for (size_t i = 1; i < line.size(); ++i) {
    const Vector3 a = line[i - 1], b = line[i];
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * abx + (p.z - a.z) * abz) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, std::hypot(p.x - (a.x + abx * t), p.z - (a.z + abz * t)));
  }
  return best;
}

TEST(RaceTrack, CircuitIsAClosedLoopOfTheRightLengthWithLimitsACarCanHold) {
  const float lap = L::LapLength();
  EXPECT_GT(lap, 1500.0f);
  EXPECT_LT(lap, 3000.0f);
  const std::vector<L::Waypoint> points = L::Waypoints();
  // Each limit asks no more lateral grip than the road car has at the tightest radius near it, and
  // no waypoint asks for more braking than kBraking on the way to the next.
  float slowest = 1e9f, fastest = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    const L::Waypoint& w = points[k];
    const L::Waypoint& next = points[(k + 1) % points.size()];
    const float d = (next.at - w.at).magnitude();
    EXPECT_LE(w.speedLimit * w.speedLimit, next.speedLimit * next.speedLimit + 2 * L::kBraking * d + 1e-2f) << k;
    const L::Waypoint& prev = points[(k + points.size() - 1) % points.size()];
    const float r = L::Radius(prev.at, w.at, next.at);
    EXPECT_LE(w.speedLimit * w.speedLimit / r, L::kLateralGrip * 1.6f) << "waypoint " << k << " radius " << r;
    slowest = std::min(slowest, w.speedLimit);
    fastest = std::max(fastest, w.speedLimit);
  }
  EXPECT_LT(slowest, 12.0f) << "the hairpin is slow";
  EXPECT_FLOAT_EQ(fastest, L::kTopSpeed) << "the main straight is flat out";
}

// Pedals held down by the test.
class FullThrottle : public engine::Component, public game::ICarControl {
 public:
  float Acceleration() const override { return 1; }
  float BrakeReverse() const override { return 0; }
  float Horizontal() const override { return 0.5f; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return true; }
};

TEST(RaceTrack, ThePlayersCarIsHeldOnTheGridThroughTheCountdown) {
  Race race;
  ASSERT_TRUE(race.rt.LoadScene("race-track"));
  game::RaceDirector* director = race.rt.activeScene().FindFirst<game::RaceDirector>();
  ASSERT_NE(director, nullptr);
  game::CarController* car = director->PlayerCar.get();
  ASSERT_NE(car, nullptr);
  race.rt.Frame(1 / 60.0f);
  car->CarControl = &car->object().AddComponent<FullThrottle>();
  const Vector3 grid = car->transform().position();
  for (int i = 0; i < 10 * 60 && !director->Started(); ++i) {
    race.rt.Frame(1 / 60.0f);
    if (director->Started()) break;
    ASSERT_LT((car->transform().position() - grid).magnitude(), 0.2f) << "moved at t " << race.rt.time().time();
  }
  ASSERT_TRUE(director->Started());
  for (int i = 0; i < 3 * 60; ++i) race.rt.Frame(1 / 60.0f);
  EXPECT_GT((car->transform().position() - grid).magnitude(), 2.0f) << "the pedal counts from the start";
}

TEST(RaceTrack, SixCarsAreOnTheGridAndTheLayersOfTheSightMaskAreNamed) {
  engine::LogCapture cap;
  Race race;
  ASSERT_TRUE(race.Start());
  ASSERT_EQ(race.drivers.size(), 6u) << "the player's car and five opponents";
  for (game::RaceAIControl* d : race.drivers) {
    EXPECT_EQ(d->Car()->CarControl.get(), static_cast<game::ICarControl*>(d));
    EXPECT_NE(dynamic_cast<const game::RaceAIConfigAsset*>(d->AIConfigAsset.get()), nullptr);
  }
  // The countdown: the board counts, nobody moves until "go".
  EXPECT_EQ(race.countdownBoard, "3");
  EXPECT_NEAR(race.rt.time().time(), race.director->CountdownTime, 0.1f) << "an extra frame after go";
  EXPECT_LT((race.director->PlayerCar->transform().position() - race.playerGrid).magnitude(), 0.2f);
  EXPECT_EQ(race.director->PlayerLap(), 1);
  const engine::Layers& layers = engine::Layers::Of(race.rt);
  for (int layer : {0, 8, 10, 11, 12, 13, 15, 17}) EXPECT_FALSE(layers.LayerToName(layer).empty()) << layer;
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

// One lap race: every car on the road and within the time its route allows, then the result.
TEST(RaceTrack, EveryCarLapsOnTheRoadWithinTheTimeItsRouteAllowsAndTheRaceEndsInAResultTable) {
  Race race;
  ASSERT_TRUE(race.Start(1));
  ASSERT_EQ(race.drivers.size(), 6u);
  game::AIPath& route = *race.drivers[0]->AIPath;
  // The bound: the route driven at its own limits (capped by the driver's top speed), half as slow
  // again, plus the standing start.
  float ideal = 0;
  for (float d = 0; d < route.Length(); d += 1.0f)
    ideal += 1.0f / std::max(1.0f, std::min(route.GetRoutePoint(d).SpeedLimit, race.drivers[0]->MaxSpeed()));
  const float bound = ideal * 1.5f + 10.0f;

  const std::vector<Vector3> line = L::CentreLine();
  const size_t n = race.drivers.size();
  std::vector<float> start(n), lapTime(n, -1), worstOff(n, 0), offSince(n, -1), longestOff(n, 0);
  for (size_t i = 0; i < n; ++i) start[i] = race.drivers[i]->ProgressDistance();
  int resets = 0;
  for (game::RaceAIControl* d : race.drivers) d->Car()->AfterResetVehicleAction.Subscribe([&] { ++resets; });

  const float dt = 1 / 60.0f;
  for (int frame = 0; frame * dt < bound + 5.0f; ++frame) {
    race.rt.Frame(dt);
    const float t = race.rt.time().time();
    bool all = true;
    for (size_t i = 0; i < n; ++i) {
      game::RaceAIControl& d = *race.drivers[i];
      if (lapTime[i] < 0 && d.ProgressDistance() - start[i] >= route.Length()) lapTime[i] = t;
      all &= lapTime[i] >= 0;
      if (frame % 6) continue;
      const float off = OffLine(line, d.transform().position());
      worstOff[i] = std::max(worstOff[i], off);
      const bool onRoad = off < L::kRoadWidth * 0.5f + 0.5f;
      if (onRoad)
        offSince[i] = -1;
      else if (offSince[i] < 0)
        offSince[i] = t;
      else
        longestOff[i] = std::max(longestOff[i], t - offSince[i]);
    }
    if (all && race.director->Over()) break;
  }
  float best = 1e9f, worst = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string who = race.drivers[i]->object().name();
    ASSERT_GT(lapTime[i], 0.0f) << who << " did not finish a lap in " << bound << " s";
    EXPECT_LT(lapTime[i], bound) << who;
    EXPECT_LT(longestOff[i], 3.0f) << who << " was off the road, up to " << worstOff[i] << " m from the line";
    best = std::min(best, lapTime[i]);
    worst = std::max(worst, lapTime[i]);
  }
  EXPECT_EQ(resets, 0) << "nobody got stuck";
  EXPECT_LT(worst, best * 1.25f) << "the field stays together: " << best << " to " << worst << " s";
  std::printf("lap: ideal %.1f s, bound %.1f s, best %.1f s, worst %.1f s\n", ideal, bound, best, worst);

  // The race saw the same lap: one lap time per car, the order by finish time, the table on the board.
  ASSERT_TRUE(race.director->Over());
  const auto order = race.director->Order();
  ASSERT_EQ(order.size(), 6u);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1]->finishTime, order[i]->finishTime);
  for (const auto* e : order) {
    ASSERT_EQ(e->lapTimes.size(), 1u) << e->name;
    EXPECT_GT(e->lapTimes[0], ideal * 0.9f) << e->name;
    EXPECT_LT(e->lapTimes[0], bound) << e->name;
  }
  const std::string board = race.director->Board->text;
  EXPECT_EQ(board.rfind("RESULT", 0), 0u) << board;
  EXPECT_NE(board.find("6. "), std::string::npos) << board;
}

// Records each first touch of another car and how fast the two closed on each other.
class CarContacts : public engine::Component {
 public:
  std::vector<float> closingSpeeds;  // m/s

  void OnContactBegin(const engine::Collision& c) override {
    if (c.otherObject && c.rigidbody && c.rigidbody->GetComponent<game::CarController>())
      closingSpeeds.push_back(c.relativeVelocity.magnitude());
  }
};

TEST(RaceTrack, FasterCarsPassInTheOvertakingWidthWithoutRammingTheCarsTheyCatch) {
  Race race;
  // One lap: the field sorts itself out on the first one, and a longer race is too slow for the
  // sanitizer build.
  ASSERT_TRUE(race.Start(1));
  const auto& entries = race.director->Order();
  ASSERT_EQ(entries.size(), 6u);
  std::vector<CarContacts*> contacts;
  for (const auto* e : entries) contacts.push_back(&e->car->object().AddComponent<CarContacts>());
  auto order = [&] {
    std::vector<std::string> names;
    for (const auto* e : race.director->Order()) names.push_back(e->name);
    return names;
  };
  const std::vector<std::string> grid = order();
  int changes = 0;
  std::vector<std::string> last = grid;
  const float dt = 1 / 60.0f;
  for (int frame = 0; frame < 60 * 60 * 3 && !race.director->Over(); ++frame) {
    race.rt.Frame(dt);
    if (frame % 30) continue;
    const std::vector<std::string> now = order();
    if (now != last) ++changes;
    last = now;
  }
  ASSERT_TRUE(race.director->Over()) << "the race ran its lap";
  EXPECT_GT(changes, 0) << "the running order never left the grid order";
  // Side-by-side rubbing is racing; running into the back of a slower car at speed is not.
  for (size_t i = 0; i < contacts.size(); ++i)
    for (float v : contacts[i]->closingSpeeds) EXPECT_LT(v, 4.0f) << entries[i]->name << " hit another car";
  float hardest = 0;
  size_t touches = 0;
  for (const CarContacts* c : contacts) {
    touches += c->closingSpeeds.size();
    for (float v : c->closingSpeeds) hardest = std::max(hardest, v);
  }
  std::printf("order changes %d; %zu touches, hardest %.1f m/s; finish:", changes, touches, hardest);
  for (const std::string& n : last) std::printf(" %s", n.c_str());
  std::printf("\n");
}

}  // namespace
}  // namespace content
