// Scene 2: the proving ground, where cars are driven by drive files and measured.
#include "content/scenes/proving_ground.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/scenes/scene_kit.h"
#include "content/scenes/scenes.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/perlin.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/ground_entity.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using kit::Lit;
using kit::Slab;
using kit::Visual;
using L = ProvingGroundLayout;

// Grip per surface (the tyre curves' peak times this; asphalt is the reference the cars are tuned on)
// and rolling resistance (about 0.015 on asphalt, several times that on loose ground).
constexpr kit::Surface kSurfaces[] = {
    {GroundType::Asphalt, "Asphalt", 1.0f, 0.015f},
    {GroundType::Dirt, "Dirt", 0.72f, 0.05f},
    {GroundType::Gravel, "Gravel", 0.62f, 0.04f},
    {GroundType::Sand, "Sand", 0.48f, 0.15f},
};

// Painted layers of the terrain, in layer order, and the surface each one is.
struct TerrainLayer {
  GroundType type;
  Color color;
};
const TerrainLayer kTerrainLayers[] = {
    {GroundType::Dirt, {0.47f, 0.36f, 0.24f, 1}},
    {GroundType::Sand, {0.86f, 0.77f, 0.55f, 1}},
    {GroundType::Gravel, {0.55f, 0.55f, 0.53f, 1}},
};

// Flat quads on the ground, merged into one mesh: lane markings.
class Paint {
 public:
  void Quad(float x, float z, float width, float length, float y = 0.004f) {
    const int b = static_cast<int>(p_.size());
    const float hx = width * 0.5f, hz = length * 0.5f;
    p_.insert(p_.end(), {{x - hx, y, z - hz}, {x - hx, y, z + hz}, {x + hx, y, z + hz}, {x + hx, y, z - hz}});
    for (int i = 0; i < 4; ++i) n_.push_back(Vector3::Up());
    t_.insert(t_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  std::shared_ptr<engine::Mesh> Mesh() {
    auto m = std::make_shared<engine::Mesh>(std::move(p_), std::move(t_));
    m->SetNormals(std::move(n_));
    return m;
  }

 private:
  std::vector<Vector3> p_, n_;
  std::vector<int> t_;
};

void BuildLaneMarkings(engine::Scene& s) {
  Paint white, yellow;
  // Runway: edge lines and a dashed centre line.
  for (float x : {-19.0f, 19.0f})
    white.Quad(x, (L::kPadHalf + L::kRunwayEnd) * 0.5f, 0.25f, L::kRunwayEnd - L::kPadHalf);
  for (float z = L::kPadHalf + 4.0f; z < L::kRunwayEnd; z += 12.0f) white.Quad(0, z, 0.2f, 6.0f);
  // Distance boards every 100 m from the spawn line.
  for (float z = kSpawnZ + 100.0f; z < L::kRunwayEnd; z += 100.0f) white.Quad(0, z, 12.0f, 0.4f);
  // The pad: a start box, lanes to the runway, and the handling circle.
  white.Quad(0, kSpawnZ, 6.0f, 0.3f);
  for (float x : {-3.0f, 3.0f}) white.Quad(x, (kSpawnZ + L::kPadHalf) * 0.5f, 0.2f, L::kPadHalf - kSpawnZ);
  const int segments = 96;
  const float radius = 40.0f;
  for (int i = 0; i < segments; i += 2) {
    const float a = 2.0f * engine::math::kPi * (static_cast<float>(i) + 0.5f) / segments;
    yellow.Quad(std::sin(a) * radius - 40.0f, std::cos(a) * radius + 10.0f, 0.3f, 1.2f);
  }
  auto paint = engine::Material::Lit({0.95f, 0.95f, 0.92f, 1}, "LanePaint");
  paint->depthBias = -2.0f;
  auto amber = engine::Material::Lit({0.95f, 0.75f, 0.15f, 1}, "LanePaintYellow");
  amber->depthBias = -2.0f;
  Visual(s, "LaneMarkings", white.Mesh(), paint, {}).GetComponent<engine::MeshRenderer>()->shadowCasting =
      engine::ShadowCasting::Off;
  Visual(s, "CircleMarkings", yellow.Mesh(), amber, {}).GetComponent<engine::MeshRenderer>()->shadowCasting =
      engine::ShadowCasting::Off;
}

void BuildSlope(engine::Scene& s, const std::shared_ptr<engine::Material>& concrete) {
  const float rise = L::kSlopeLength * 0.2f;  // 20 %: 11.31 degrees
  const float width = 14.0f, top = 20.0f;
  auto ramp = engine::MakeRamp(width, rise, L::kSlopeLength);
  SceneObject& up = Visual(s, "Slope20", ramp, concrete, {L::kSlopeX, 0, L::kSlopeStartZ + L::kSlopeLength * 0.5f});
  up.AddComponent<engine::MeshCollider>().SetMesh(ramp);
  up.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;
  Slab(s, "SlopeTop", {L::kSlopeX, 0, L::kSlopeStartZ + L::kSlopeLength + top * 0.5f}, {width, rise, top}, rise,
       GroundType::Asphalt, concrete);
  SceneObject& down =
      Visual(s, "SlopeDown", ramp, concrete, {L::kSlopeX, 0, L::kSlopeStartZ + 1.5f * L::kSlopeLength + top},
             Quaternion::AngleAxis(180.0f, Vector3::Up()));
  down.AddComponent<engine::MeshCollider>().SetMesh(ramp);
  down.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;
}

void BuildBumps(engine::Scene& s) {
  auto bump = engine::MakeCylinder(0.6f, 0.6f, 6.0f, 20);
  auto paint = Lit({0.95f, 0.8f, 0.1f, 1}, "BumpPaint");
  for (int i = 0; i < 10; ++i) {
    SceneObject& b = Visual(s, "Bump", bump, paint, {L::kBumpsX, -0.46f, -60.0f + 5.0f * static_cast<float>(i)},
                            Quaternion::AngleAxis(90.0f, Vector3::Forward()));
    b.AddComponent<engine::MeshCollider>().SetMesh(bump);
    b.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;
  }
}

// The terrain is generated here, when the scene is built from code, and its dominant-layer table
// is baked right after (the authoring step of a hand-painted terrain); the table never changes
// during play, so wheels pay two divisions and a look-up per step.
void BuildTerrain(engine::Scene& s) {
  auto data = std::make_shared<engine::TerrainData>();
  constexpr int kRes = 65, kAlpha = 64, kLayers = 3;
  data->origin = {0, 0, 0};
  data->sizeX = data->sizeZ = L::kTerrainSize;
  data->resolution = kRes;
  data->heights.resize(kRes * kRes);
  for (int z = 0; z < kRes; ++z)
    for (int x = 0; x < kRes; ++x) {
      const float fx = static_cast<float>(x) / (kRes - 1), fz = static_cast<float>(z) / (kRes - 1);
      // Flat where it meets the pad (its +x edge), rolling hills further out.
      const float edge = engine::math::Clamp01((1.0f - fx) * 4.0f);
      const float hills = engine::PerlinNoise(fx * 4.0f + 3.1f, fz * 4.0f + 7.3f) * 3.5f;
      data->heights[static_cast<size_t>(z * kRes + x)] = std::max(0.0f, hills) * edge;
    }
  data->alphaWidth = data->alphaHeight = kAlpha;
  data->layerCount = kLayers;
  data->alphaWeights.resize(kAlpha * kAlpha * kLayers);
  for (int z = 0; z < kAlpha; ++z)
    for (int x = 0; x < kAlpha; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) / kAlpha, fz = (static_cast<float>(z) + 0.5f) / kAlpha;
      const float n = engine::PerlinNoise(fx * 5.0f + 11.0f, fz * 5.0f + 2.0f);
      float w[kLayers] = {0.5f, engine::math::Clamp01(n * 2.0f + 0.2f), engine::math::Clamp01(-n * 2.0f + 0.2f)};
      const size_t at = static_cast<size_t>((z * kAlpha + x) * kLayers);
      for (int l = 0; l < kLayers; ++l) data->alphaWeights[at + static_cast<size_t>(l)] = w[l];
    }

  SceneObject& t = s.CreateObject("Terrain");
  t.transform().SetPosition({L::kTerrainX, 0, L::kTerrainZ});
  t.AddComponent<engine::TerrainCollider>().SetData(data);
  auto& entity = t.AddComponent<game::TerrainGroundEntity>();
  entity.DefaultType = GroundType::Dirt;
  for (size_t i = 0; i < std::size(kTerrainLayers); ++i)
    entity.GroundConfigs.push_back(
        {game::ToText(kTerrainLayers[i].type), static_cast<std::uint8_t>(i), kTerrainLayers[i].type});
  entity.CacheDominantTextures();

  // The look: the height field as a mesh, each vertex coloured by its cell's dominant layer.
  std::vector<Vector3> p;
  std::vector<Color> c;
  std::vector<int> tris;
  for (int z = 0; z < kRes; ++z)
    for (int x = 0; x < kRes; ++x) {
      const float px = data->sizeX * static_cast<float>(x) / (kRes - 1);
      const float pz = data->sizeZ * static_cast<float>(z) / (kRes - 1);
      p.push_back({px, data->HeightSample(x, z), pz});
      const int cell = entity.AlphaMapHeight * data->AlphaCellX(std::min(px, data->sizeX - 0.01f)) +
                       data->AlphaCellZ(std::min(pz, data->sizeZ - 0.01f));
      c.push_back(kTerrainLayers[entity.DominateTextures[static_cast<size_t>(cell)]].color);
    }
  for (int z = 0; z + 1 < kRes; ++z)
    for (int x = 0; x + 1 < kRes; ++x) {
      const int a = z * kRes + x, b = a + 1, d = a + kRes, e = d + 1;
      tris.insert(tris.end(), {a, d, b, b, d, e});
    }
  auto mesh = std::make_shared<engine::Mesh>(std::move(p), std::move(tris));
  mesh->SetColors(std::move(c));
  mesh->RecalculateNormals();
  t.AddComponent<engine::MeshFilter>().mesh = mesh;
  t.AddComponent<engine::MeshRenderer>().material = Lit(Color::White(), "Terrain");
}

// Barriers round the pad, the runway and the terrain, open only where one meets the next.
void BuildBarriers(engine::Scene& s, const kit::MaterialPtr& concrete) {
  const float p = L::kPadHalf, w = L::kRunwayHalfWidth;
  const float tx = L::kTerrainX, tz0 = L::kTerrainZ, tz1 = L::kTerrainZ + L::kTerrainSize;
  kit::Barrier(s, {-p, 0, -p}, {p, 0, -p}, concrete);  // behind the spawn
  kit::Barrier(s, {p, 0, -p}, {p, 0, p}, concrete);    // east
  kit::Barrier(s, {p, 0, p}, {w, 0, p}, concrete);     // north, either side of the runway
  kit::Barrier(s, {-w, 0, p}, {-p, 0, p}, concrete);
  kit::Barrier(s, {-p, 0, p}, {-p, 0, tz1}, concrete);  // west, either side of the terrain
  kit::Barrier(s, {-p, 0, tz0}, {-p, 0, -p}, concrete);
  for (float x : {-w, w}) kit::Barrier(s, {x, 0, p}, {x, 0, L::kRunwayEnd}, concrete);
  kit::Barrier(s, {-w, 0, L::kRunwayEnd}, {w, 0, L::kRunwayEnd}, concrete);
  // The terrain's hills reach 3.5 m at its outer edge: its walls stand taller.
  constexpr float kTerrainWall = 5.0f;
  kit::Barrier(s, {-p, 0, tz1}, {tx, 0, tz1}, concrete, kTerrainWall);
  kit::Barrier(s, {tx, 0, tz1}, {tx, 0, tz0}, concrete, kTerrainWall);
  kit::Barrier(s, {tx, 0, tz0}, {-p, 0, tz0}, concrete, kTerrainWall);
}

game::CarController* PlaceCar(engine::Scene& s, const Vector3& spawn) {
  ProvingGroundSetup setup;
  engine::Runtime& runtime = s.runtime();
  if (runtime.resources().Has(ProvingGroundSetup::kName))
    if (auto given = runtime.resources().Get<ProvingGroundSetup>(ProvingGroundSetup::kName)) setup = *given;
  Vector3 at = spawn;
  Quaternion facing = Quaternion::Identity();
  if (setup.Start) {
    const game::DriveStart& st = *setup.Start;
    if (st.position.size() == 3) at = {st.position[0], st.position[1], st.position[2]};
    facing = Quaternion::Euler(st.pitch, st.heading, st.roll);
  }
  const engine::Template car = runtime.templates().Get(setup.Car);
  if (!car) {
    engine::Log::Error("proving-ground: no car named {0}; the pad stays empty", setup.Car);
    return nullptr;
  }
  engine::SceneObject* made = s.Instantiate(car, at, facing);
  return made ? made->GetComponent<game::CarController>() : nullptr;
}

}  // namespace

void BuildProvingGround(engine::Scene& s) {
  kit::ApplyLook(s, {{0.18f, 0.42f, 0.82f, 1},
                     {0.78f, 0.86f, 0.94f, 1},
                     {0.45f, 0.47f, 0.48f, 1},
                     {0.55f, 0.63f, 0.78f, 1},
                     {0.52f, 0.53f, 0.54f, 1},
                     {0.30f, 0.28f, 0.25f, 1},
                     0.0012f});
  kit::AddGroundDetection(s, GroundType::Asphalt, kSurfaces);
  kit::AddSun(s, {42.0f, -38.0f, 0.0f}, {1.0f, 0.96f, 0.88f, 1}, 1.15f);

  auto asphalt = Lit({0.25f, 0.26f, 0.28f, 1}, "Asphalt", 0.2f);
  auto concrete = Lit({0.58f, 0.57f, 0.54f, 1}, "Concrete", 0.15f);
  Slab(s, "Pad", {0, 0, 0}, {2 * L::kPadHalf, 1.0f, 2 * L::kPadHalf}, 0.0f, GroundType::Asphalt, asphalt);
  // The runway in 200 m slabs: the renderer culls and picks shadow casters per slab.
  for (float z = L::kPadHalf; z < L::kRunwayEnd - 1.0f; z += 200.0f)
    Slab(s, "Runway", {0, 0, z + 100.0f}, {2 * L::kRunwayHalfWidth, 1.0f, 200.02f}, 0.0f, GroundType::Asphalt, asphalt);
  // Raised 2 cm so the wheel's ray meets the patch, not the pad under it.
  Slab(s, "DirtPatch", {L::kDirtX, 0, 0}, {40.0f, 0.2f, 80.0f}, 0.02f, GroundType::Dirt,
       Lit({0.50f, 0.37f, 0.22f, 1}, "Dirt"));
  // A grass apron around everything, below the pad, for the look only.
  Visual(s, "Grass", engine::MakePlane(8000.0f, 8000.0f, 1), Lit({0.33f, 0.46f, 0.22f, 1}, "Grass"),
         {0, -0.05f, 1000.0f});
  BuildSlope(s, concrete);
  BuildBumps(s);
  BuildTerrain(s);
  BuildLaneMarkings(s);

  BuildBarriers(s, concrete);

  const Vector3 start{0, 0, kSpawnZ};
  game::CarController* car = PlaceCar(s, start);
  const engine::Bounds areas[] = {
      engine::Bounds::FromMinMax({-L::kPadHalf, 0, -L::kPadHalf}, {L::kPadHalf, 0, L::kPadHalf}),
      engine::Bounds::FromMinMax({-L::kRunwayHalfWidth, 0, L::kPadHalf}, {L::kRunwayHalfWidth, 0, L::kRunwayEnd}),
      engine::Bounds::FromMinMax({L::kTerrainX, 0, L::kTerrainZ},
                                 {L::kTerrainX + L::kTerrainSize, 0, L::kTerrainZ + L::kTerrainSize}),
  };
  kit::AddPlay(s, start, Quaternion::Identity(), car, areas);
}

game::CarController* FindPadCar(engine::Runtime& runtime) {
  return runtime.activeScene().FindFirst<game::CarController>();
}

}  // namespace content
