#include "content/scenes/race_track.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/ai/ai_configs.h"
#include "content/hud/hud_widgets.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/bounds.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ai/ai_path.h"
#include "game/ai/ai_trigger.h"
#include "game/ai/race_ai_control.h"
#include "game/core/settings.h"
#include "game/flow/race_director.h"
#include "game/player/vehicle_loader.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_entity.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using L = RaceTrackLayout;

// Control points of the centre line (x, z), driving order, clockwise seen from above, with the
// overtaking widths either side. Tight places get narrow widths: cars pass on the straights.
struct Control {
  float x, z, left, right;
};
constexpr Control kControls[] = {
    // Start-finish straight, north.
    {0, -300, 4, 4},
    {0, -200, 4, 4},
    {0, -100, 4, 4},
    {0, 0, 4, 4},
    {0, 100, 4, 4},
    {0, 200, 4, 4},
    // Fast right-hand sweeper onto the east run.
    {15, 280, 3, 3},
    {70, 350, 3, 3},
    {150, 385, 3, 3},
    {240, 392, 4, 4},
    {320, 382, 4, 4},
    {380, 370, 3, 3},
    // The hairpin, back to the west.
    {420, 356, 2, 2},
    {442, 330, 1.5f, 1.5f},
    {436, 303, 1.5f, 1.5f},
    {410, 292, 2, 2},
    {375, 298, 3, 3},
    // Back straight with the chicane.
    {320, 300, 4, 4},
    {262, 292, 3, 3},
    {228, 291, 2, 2},
    {205, 291, 1.5f, 1.5f},
    {190, 280, 1.5f, 1.5f},
    {172, 280, 1.5f, 1.5f},
    {157, 291, 2, 2},
    {128, 292, 3, 3},
    // Left, then the fast curves south down the far side.
    {92, 282, 3, 3},
    {72, 250, 3, 3},
    {66, 200, 4, 4},
    {72, 130, 4, 4},
    {86, 50, 4, 4},
    {100, -40, 4, 4},
    {100, -140, 4, 4},
    {86, -230, 3, 3},
    // The tight right back onto the straight.
    {66, -290, 2, 2},
    {40, -330, 2, 2},
    {14, -338, 2, 2}};
constexpr int kControlCount = static_cast<int>(sizeof(kControls) / sizeof(kControls[0]));

Vector3 ControlAt(int k) {
  const Control& c = kControls[((k % kControlCount) + kControlCount) % kControlCount];
  return {c.x, L::kRoadTop, c.z};
}

// The same uniform Catmull-Rom curve the route samples between waypoints k and k + 1.
Vector3 Curve(int k, float t) {
  const Vector3 p0 = ControlAt(k - 1), p1 = ControlAt(k), p2 = ControlAt(k + 1), p3 = ControlAt(k + 2);
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (t * t) +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (t * t * t)) *
         0.5f;
}

// Sections per segment k: about kSampleStep m each.
int Sections(int k) {
  return std::max(1, static_cast<int>(std::ceil((ControlAt(k + 1) - ControlAt(k)).magnitude() / L::kSampleStep)));
}

std::vector<L::Waypoint> WorkOutWaypoints() {
  // The tightest radius near each waypoint: over the half segments either side of it.
  std::vector<float> tightest(kControlCount, 1e9f);
  for (int k = 0; k < kControlCount; ++k) {
    const int n = Sections(k);
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      const float h = 3.0f / static_cast<float>(n);  // about 6 m either side
      const float r = L::Radius(Curve(k, t - h), Curve(k, t), Curve(k, t + h));
      const int nearest = t < 0.5f ? k : (k + 1) % kControlCount;
      tightest[static_cast<size_t>(nearest)] = std::min(tightest[static_cast<size_t>(nearest)], r);
    }
  }
  std::vector<L::Waypoint> out;
  for (int k = 0; k < kControlCount; ++k) {
    const float v = std::min(L::kTopSpeed, std::sqrt(L::kLateralGrip * tightest[static_cast<size_t>(k)]));
    out.push_back({ControlAt(k), kControls[k].left, kControls[k].right, v});
  }
  // Braking: a waypoint's limit is no more than what kBraking sheds on the way to the next one.
  // Twice round the loop, so the limit before the lap line learns from the first corner too.
  for (int pass = 0; pass < 2; ++pass)
    for (int k = kControlCount - 1; k >= 0; --k) {
      L::Waypoint& w = out[static_cast<size_t>(k)];
      const L::Waypoint& next = out[static_cast<size_t>((k + 1) % kControlCount)];
      const float d = (next.at - w.at).magnitude();
      w.speedLimit = std::min(w.speedLimit, std::sqrt(next.speedLimit * next.speedLimit + 2.0f * L::kBraking * d));
    }
  return out;
}

}  // namespace

float RaceTrackLayout::Radius(const Vector3& a, const Vector3& b, const Vector3& c) {
  const float ab = std::hypot(b.x - a.x, b.z - a.z), bc = std::hypot(c.x - b.x, c.z - b.z),
              ca = std::hypot(a.x - c.x, a.z - c.z);
  const float cross = std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  if (cross < 1e-6f) return 1e9f;
  return ab * bc * ca / (2.0f * cross);
}

std::vector<RaceTrackLayout::Waypoint> RaceTrackLayout::Waypoints() {
  return WorkOutWaypoints();
}

std::vector<Vector3> RaceTrackLayout::CentreLine() {
  std::vector<Vector3> out;
  for (int k = 0; k < kControlCount; ++k) {
    const int n = Sections(k);
    for (int i = 0; i < n; ++i) out.push_back(Curve(k, static_cast<float>(i) / static_cast<float>(n)));
  }
  out.push_back(out.front());
  return out;
}

float RaceTrackLayout::LapLength() {
  const std::vector<Vector3> line = CentreLine();
  float sum = 0.0f;
  for (size_t i = 1; i < line.size(); ++i) sum += (line[i] - line[i - 1]).magnitude();
  return sum;
}

Vector3 RaceTrackLayout::GridSlot(int slot) {
  return {slot % 2 ? 3.0f : -3.0f, L::kRoadTop, kStartLineZ - 10.0f - 9.0f * static_cast<float>(slot)};
}

namespace {

// The road as one strip: the visible mesh, its collider and its surface.
void BuildRoad(engine::Scene& s, const std::vector<Vector3>& line, const kit::MaterialPtr& asphalt,
               const kit::MaterialPtr& kerbRed, const kit::MaterialPtr& kerbWhite, const kit::MaterialPtr& barrier) {
  std::vector<Vector3> positions, normals;
  std::vector<int> triangles;
  const size_t n = line.size() - 1;  // the last point repeats the first
  auto sideAt = [&](size_t i) {
    const Vector3 ahead = line[(i + 1) % n] - line[(i + n - 1) % n];
    return Vector3(ahead.z, 0.0f, -ahead.x).normalized();  // to the right of travel
  };
  for (size_t i = 0; i <= n; ++i) {
    const Vector3 right = sideAt(i % n);
    positions.push_back(line[i % n] - right * (L::kRoadWidth * 0.5f));
    positions.push_back(line[i % n] + right * (L::kRoadWidth * 0.5f));
    normals.push_back(Vector3::Up());
    normals.push_back(Vector3::Up());
    if (i == n) break;
    const int l0 = static_cast<int>(2 * i), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    triangles.insert(triangles.end(), {l0, l1, r0, r0, l1, r1});
  }
  auto mesh = std::make_shared<engine::Mesh>(positions, triangles);
  mesh->SetNormals(normals);
  SceneObject& road = kit::Visual(s, "Road", mesh, asphalt, Vector3::Zero());
  road.AddComponent<engine::MeshCollider>().SetMesh(mesh);
  road.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;

  // Kerbs on the outside of every bend tighter than 150 m, barriers beyond the run-off both sides.
  auto kerb = engine::MakeBox({1.2f, 0.1f, L::kSampleStep * 1.1f});
  const float barrierOffset = L::kRoadWidth * 0.5f + L::kRunOff;
  Vector3 lastLeft, lastRight;
  for (size_t i = 0; i <= n; i += 4) {
    const size_t j = i % n;
    const Vector3 right = sideAt(j);
    const Vector3 left = line[j] - right * barrierOffset, rightEdge = line[j] + right * barrierOffset;
    if (i > 0) {
      kit::Barrier(s, lastLeft, left, barrier);
      kit::Barrier(s, lastRight, rightEdge, barrier);
    }
    lastLeft = left;
    lastRight = rightEdge;
  }
  for (size_t i = 0; i < n; ++i) {
    const Vector3 a = line[(i + n - 3) % n], b = line[i], c = line[(i + 3) % n];
    if (L::Radius(a, b, c) > 150.0f) continue;
    // Outside of the bend: the side away from the turn's centre.
    const float turn = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);  // < 0: turning right
    const Vector3 right = sideAt(i);
    const Vector3 out = turn < 0 ? right * -1.0f : right;
    const float heading = std::atan2(c.x - a.x, c.z - a.z) * engine::math::kRad2Deg;
    kit::Visual(s, "Kerb", kerb, (i / 2) % 2 ? kerbRed : kerbWhite,
                b + out * (L::kRoadWidth * 0.5f + 0.6f) + Vector3::Up() * 0.02f,
                Quaternion::AngleAxis(heading, Vector3::Up()));
  }
}

game::AIPath& BuildRoute(engine::Scene& s, std::shared_ptr<const game::BaseAIConfigAsset> config) {
  SceneObject& o = s.CreateObject("RaceRoute");
  game::AIPath& path = o.AddComponent<game::AIPath>();
  path.LoopedPath = true;
  path.AIConfigAsset = std::move(config);
  int k = 0;
  for (const L::Waypoint& w : L::Waypoints()) {
    SceneObject& p = s.CreateObject("Waypoint " + std::to_string(k++), &o.transform());
    p.transform().SetPosition(w.at);
    path.Waypoints.emplace_back(&p.transform(), w.left, w.right, w.speedLimit);
  }
  return path;
}

void BuildBoostZone(engine::Scene& s) {
  SceneObject& zone = s.CreateObject("BoostZone");
  zone.transform().SetPosition({0, 1.5f, (L::kBoostFromZ + L::kBoostToZ) * 0.5f});
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = {L::kRoadWidth, 3.0f, L::kBoostToZ - L::kBoostFromZ};
  zone.AddComponent<game::AITrigger>().BoostProbability = 0.5f;
  // Chevrons on the road mark it for the player.
  auto chevron = engine::MakeBox({3.0f, 0.02f, 1.0f});
  auto paint = kit::Lit({0.2f, 0.75f, 1.0f, 1}, "BoostPaint");
  for (float z = L::kBoostFromZ; z <= L::kBoostToZ; z += 10.0f)
    for (float x : {-3.0f, 3.0f}) kit::Visual(s, "BoostMark", chevron, paint, {x, L::kRoadTop + 0.01f, z});
}

// The player's car on slot 0 and an opponent on each further slot, every car file in turn.
game::CarController* PlaceCars(engine::Scene& s, game::AIPath& route, std::vector<game::CarController*>& field) {
  engine::Runtime& runtime = s.runtime();
  std::vector<engine::Template> cars;
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles)
    if (t) cars.push_back(t);
  if (cars.empty()) {
    engine::Log::Error("race-track: no cars to place");
    return nullptr;
  }
  const int count = static_cast<int>(cars.size());
  const int chosen = std::max(0, kit::ChosenCarIndex(runtime, cars, "race-track"));
  game::CarController* player = nullptr;
  for (int slot = 0; slot < 6; ++slot) {
    const engine::Template& car = cars[static_cast<size_t>((chosen + slot) % count)];
    SceneObject* made = s.Instantiate(car, L::GridSlot(slot), Quaternion::Identity());
    auto* controller = made ? made->GetComponent<game::CarController>() : nullptr;
    if (!controller) continue;
    field.push_back(controller);
    if (slot == 0) {
      player = controller;
      continue;
    }
    made->SetName("Opponent " + std::to_string(slot));
    made->AddComponent<game::RaceAIControl>().AIPath = &route;
  }
  return player;
}

// The race over the field: the director and its board at the top right of the screen.
void BuildRace(engine::Scene& s, game::AIPath& route, const std::vector<game::CarController*>& field,
               game::CarController* player) {
  SceneObject& root = s.CreateObject("Race");
  hud::AddHudCanvas(root, 40);
  engine::Text& board = hud::Label(root, "RaceBoard", engine::AnchorPreset::kTopRight, {-40, -130}, {900, 520}, "", 44,
                                   engine::TextAnchor::kUpperRight);
  auto& director = root.AddComponent<game::RaceDirector>();
  director.Route = &route;
  for (game::CarController* c : field) director.Cars.emplace_back(c);
  director.PlayerCar = player;
  director.Board = &board;
  director.StartLineDistance = L::kStartLineZ - kControls[0].z;  // along the first straight
}

}  // namespace

void BuildRaceTrack(engine::Scene& s) {
  kit::ApplyLook(s, {{0.25f, 0.50f, 0.88f, 1},
                     {0.80f, 0.87f, 0.95f, 1},
                     {0.40f, 0.46f, 0.38f, 1},
                     {0.56f, 0.64f, 0.80f, 1},
                     {0.52f, 0.55f, 0.50f, 1},
                     {0.28f, 0.30f, 0.22f, 1},
                     0.0012f});
  constexpr kit::Surface kSurfaces[] = {{GroundType::Asphalt, "Asphalt", 1.0f, 0.015f},
                                        {GroundType::Ground, "Grass", 0.7f, 0.06f}};
  kit::AddGroundDetection(s, GroundType::Ground, kSurfaces);
  kit::AddSun(s, {50.0f, -40.0f, 0.0f}, {1.0f, 0.97f, 0.9f, 1}, 1.1f);

  constexpr float kHalf = 600.0f;  // the grass plain: x in [-600, 600], z in [-600, 600] around the middle
  const Vector3 middle{220.0f, 0.0f, 30.0f};
  kit::Slab(s, "Plain", middle, {kHalf * 2, 1.0f, kHalf * 2}, 0.0f, GroundType::Ground,
            kit::Lit({0.34f, 0.52f, 0.24f, 1}, "Grass"));
  BuildRoad(s, L::CentreLine(), kit::Lit({0.22f, 0.23f, 0.25f, 1}, "Asphalt", 0.2f),
            kit::Lit({0.85f, 0.15f, 0.12f, 1}, "KerbRed"), kit::Lit({0.92f, 0.92f, 0.9f, 1}, "KerbWhite"),
            kit::Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f));
  // The start-finish line.
  kit::Visual(s, "StartLine", engine::MakeBox({L::kRoadWidth, 0.02f, 1.0f}),
              kit::Lit({0.95f, 0.95f, 0.95f, 1}, "LinePaint"), {0, L::kRoadTop + 0.01f, L::kStartLineZ});
  BuildBoostZone(s);

  game::AIPath& route = BuildRoute(s, LoadAIConfig("race"));
  std::vector<game::CarController*> field;
  game::CarController* car = PlaceCars(s, route, field);
  BuildRace(s, route, field, car);
  const engine::Bounds world =
      engine::Bounds::FromMinMax(middle - Vector3(kHalf, 1.0f, kHalf), middle + Vector3(kHalf, 50.0f, kHalf));
  kit::AddPlay(s, L::GridSlot(0), Quaternion::Identity(), car, {&world, 1});
}

}  // namespace content
