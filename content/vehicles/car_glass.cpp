/*
 * Lays window panes on the cabin's glass band and sets lamps into the ends of the shell. Panes and
 * lamps are built alike: a visual gets a damage component (GlassDO or LightObject) that holds its
 * cracked material and an inactive shard emitter made as its child. BuildGlass needs the panels
 * built first, because side windows are cut to the doors' extents and parented to them. BuildLamps
 * needs only the body object and the tuning. Both draw their own crack texture and share it among
 * the parts they make.
 */
#include "content/vehicles/car_glass.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_mesh.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/damage/glass_do.h"
#include "game/damage/light_object.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using Shards = game::VehicleSFX::GlassShardsType;

// Safety glass crazed from a point: dark cracks radiating out, broken rings around the point.
std::shared_ptr<engine::Texture> CrackTexture() {
  constexpr int kSize = 128;
  auto tex = std::make_shared<engine::Texture>(kSize, kSize, Color::White());
  tex->name = "GlassCracks";
  // A fixed seed draws the same cracks on every call, so the panes and the lamps match although
  // their textures are separate.
  engine::Random rng(0x6c617373);
  const Color crack{0.32f, 0.34f, 0.36f, 1};
  const float cx = kSize * 0.42f, cy = kSize * 0.56f;
  for (int k = 0; k < 16; ++k) {
    // Each crack starts within its own 22.5 degree sector, shifted by at most 0.7 of it, so
    // neighbours begin at least 6.75 degrees apart.
    float angle = 2.0f * engine::math::kPi * (static_cast<float>(k) + rng.Range(0.0f, 0.7f)) / 16.0f;
    float x = cx, y = cy;
    // A step is one pixel long and the small turns add up, which makes the crack wander. The step
    // limit ends one that curls round without reaching the edge.
    for (int step = 0; step < kSize * 2; ++step) {
      angle += rng.Range(-0.12f, 0.12f);
      x += std::cos(angle);
      y += std::sin(angle);
      // Tested before the cast to int, which would round -0.5 to 0 and smear the crack along the
      // border.
      if (x < 0 || y < 0 || x >= kSize || y >= kSize) break;
      tex->SetPixel(static_cast<int>(x), static_cast<int>(y), crack);
    }
  }
  // No bounds test is needed here: the widest ring reaches 39.5 pixels from a centre near (54,
  // 72), which stays inside the 128 pixel square.
  for (float radius : {9.0f, 21.0f, 38.0f}) {
    // The angle step is half a pixel of arc at any radius, so gaps come only from the random skips
    // below.
    for (float a = 0.0f; a < 2.0f * engine::math::kPi; a += 0.5f / radius) {
      if (rng.Value() < 0.3f) continue;  // rings break up
      const float r = radius + rng.Range(-1.5f, 1.5f);
      tex->SetPixel(static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a)), crack);
    }
  }
  tex->Apply();
  return tex;
}

std::shared_ptr<engine::Material> Broken(const Color& color, const std::shared_ptr<engine::Texture>& cracks,
                                         const std::string& name) {
  auto m = kit::Lit(color, name, 0.15f);
  m->SetMainTexture(cracks);
  return m;
}

// A burst of small bright bits when the pane goes; the object stays inactive until then.
engine::ParticleSystem& AddShards(SceneObject& pane, const Color& color, float radius, int count,
                                  const std::shared_ptr<engine::Material>& material) {
  SceneObject& o = pane.scene().CreateObject("Shards", &pane.transform());
  auto& ps = o.AddComponent<engine::ParticleSystem>();
  ps.material = material;
  ps.shadowCasting = engine::ShadowCasting::Off;
  ps.duration = 0.08f;
  ps.looping = false;
  ps.playOnAwake = false;
  ps.startLifetime = {0.5f, 1.2f};
  ps.startSpeed = {1.0f, 3.5f};
  ps.startSize = {0.012f, 0.035f};
  ps.startRotation = {0.0f, 360.0f};
  ps.startColor = color;
  ps.startColor2 = Color::White();
  ps.gravityModifier = 1.0f;
  ps.drag = 0.6f;
  // Bits already thrown stay behind in the world instead of being carried along by a moving car.
  ps.simulationSpace = engine::SimulationSpace::World;
  ps.maxParticles = count;
  // The whole burst fits into the short duration: 40 bits over 0.08 s is a rate of 500 per second,
  // and maxParticles caps it at the same 40.
  ps.rateOverTime = static_cast<float>(count) / ps.duration;
  ps.shape = engine::EmitShape::Sphere;
  ps.shapeRadius = radius;
  o.SetActive(false);
  return ps;
}

struct PaneLooks {
  std::shared_ptr<engine::Material> glass, broken, shards;
};

// Position and rotation are local to the parent, so a caller hanging a pane on a door must pass
// door-relative values. The shard radius follows the longest edge: a pane 1.4 m wide scatters from
// a sphere of 0.49 m.
void MakePane(SceneObject& parent, const std::string& name, const Vector3& size, const Vector3& position,
              const Quaternion& rotation, Shards sound, const PaneLooks& looks) {
  SceneObject& o = kit::Visual(parent, name, engine::MakeBox(size), looks.glass, position, rotation);
  auto& pane = o.AddComponent<game::GlassDO>();
  pane.BrokenGlassMaterial = looks.broken;
  pane.SoundShardsType = sound;
  pane.ShardsParticles =
      &AddShards(o, {0.85f, 0.92f, 1.0f, 1}, std::max({size.x, size.y, size.z}) * 0.35f, 40, looks.shards);
}

struct LampLooks {
  Color lens;  // unlit
  Color glow;  // emission while lit
  Color shards;
};

constexpr LampLooks kHead{{0.86f, 0.86f, 0.82f, 1}, {1.6f, 1.55f, 1.35f, 1}, {0.95f, 0.95f, 1.0f, 1}};
constexpr LampLooks kBrake{{0.42f, 0.04f, 0.03f, 1}, {1.7f, 0.08f, 0.05f, 1}, {1.0f, 0.2f, 0.15f, 1}};
constexpr LampLooks kReverse{{0.8f, 0.8f, 0.82f, 1}, {1.4f, 1.4f, 1.4f, 1}, {0.95f, 0.95f, 1.0f, 1}};
constexpr LampLooks kTurn{{0.72f, 0.4f, 0.05f, 1}, {1.7f, 0.8f, 0.05f, 1}, {1.0f, 0.65f, 0.2f, 1}};

struct LampKit {
  std::shared_ptr<engine::Texture> cracks;
  std::shared_ptr<engine::Material> shards;
};

// Builds a lamp that starts in its unlit material, with the lit and broken ones handed to the
// LightObject. These materials are made per lamp; only the crack texture and the shard material
// are shared through the kit.
game::LightObject& MakeLamp(SceneObject& body, const std::string& name, game::CarLightType role, const LampLooks& looks,
                            const Vector3& size, const Vector3& position, const LampKit& lampKit) {
  auto off = kit::Lit(looks.lens, name + "Off", 0.85f);
  // The unlit lens keeps 4% of its glow, so a brake lamp's red of 1.7 becomes 0.068. WithAlpha
  // sets the alpha to 1 whatever the scaling did to it.
  off->properties.SetColor(engine::Material::kEmissionColor, (looks.glow * 0.04f).WithAlpha(1.0f));
  auto on = kit::Lit(looks.lens, name + "On", 0.85f);
  on->properties.SetColor(engine::Material::kEmissionColor, looks.glow);
  // The rounding stays below half the lens height: a 0.12 m head lamp gets the full 0.03 m, a 0.05
  // m turn lamp 0.02 m.
  SceneObject& o = kit::Visual(body, name, MakeRoundedBox(size, std::min(0.03f, size.y * 0.4f), 3), off, position);
  auto& lamp = o.AddComponent<game::LightObject>();
  lamp.CarLightType = role;
  lamp.OnLightMaterial = on;
  lamp.BrokenGlassMaterial = Broken((looks.lens * 0.45f).WithAlpha(1.0f), lampKit.cracks, name + "Broken");
  lamp.SoundShardsType = Shards::Easy;
  lamp.ShardsParticles = &AddShards(o, looks.shards, size.x * 0.4f, 16, lampKit.shards);
  return lamp;
}

}  // namespace

void BuildGlass(SceneObject& body, const BodyShape& shape, const game::CarTuning& t, const CarPanels& panels) {
  const game::BodyTuning& b = t.Body;
  PaneLooks looks;
  looks.glass = kit::Lit({0.07f, 0.09f, 0.12f, 1}, "CarGlass", 0.9f);
  looks.broken = Broken({0.62f, 0.66f, 0.7f, 1}, CrackTexture(), "CarGlassBroken");
  looks.shards = engine::Material::Particle(engine::BlendMode::Transparent, "GlassShards");

  const float halfW = shape.cabinHalfWidthAtGlass, halfL = shape.cabinHalfLengthAtGlass;
  // The band's height is vertical, but the pane lies along the slope and must be longer: 0.32 m at
  // a pitch of 37 degrees needs about 0.40 m.
  const float slopeH = shape.glassHeight / std::cos(shape.endPitch * engine::math::kDeg2Rad);
  // The negative angle tips the top edge backwards along the cabin's front slope, and the rear
  // window uses the opposite sign. The extra 5 mm lifts the pane's centre off the cabin's surface.
  MakePane(body, "Windshield", {halfW * 1.7f, slopeH, 0.03f}, {0, shape.glassMidY, b.CabinOffset + halfL + 0.005f},
           Quaternion::AngleAxis(-shape.endPitch, Vector3::Right()), Shards::Hard, looks);
  MakePane(body, "RearWindow", {halfW * 1.6f, slopeH * 0.9f, 0.03f},
           {0, shape.glassMidY, b.CabinOffset - halfL - 0.005f},
           Quaternion::AngleAxis(shape.endPitch, Vector3::Right()), Shards::Medium, looks);

  // The side glass band, split at the doors; what lies behind the last door stays with the body.
  const float band = shape.sideGlassLength;
  const float bandRear = b.CabinOffset - band * 0.5f, bandFront = b.CabinOffset + band * 0.5f;
  constexpr float kFrame = 0.03f, kShortest = 0.15f;
  for (int side : {-1, 1}) {
    const std::string sideName = side < 0 ? "Left" : "Right";
    // The sign of the side tips the top edge inwards on both sides.
    const Quaternion lean = Quaternion::AngleAxis(static_cast<float>(side) * shape.sideLean, Vector3::Forward());
    const Vector3 glassAt{static_cast<float>(side) * (halfW + 0.005f), shape.glassMidY, 0};
    const Vector3 size{0.03f, shape.glassHeight * 0.95f, 0};
    // Starting at the front of the band lets a side without doors get one body pane over nearly
    // its full length.
    float rearmost = bandFront;
    bool rearDoor = false;
    for (const DoorPlace& d : panels.doors) {
      if (d.side != side || !d.door) continue;
      // Both values are updated before the length test below, so a door too short for a window
      // still keeps the body pane off its area.
      rearmost = std::min(rearmost, d.zRear);
      rearDoor = rearDoor || !d.front;
      // The window ends 3 cm inside the door's edges or at the band's end, whichever is tighter.
      // With a band from -0.7 to 0.5 and a door from -0.5 to 0.6, it runs from -0.47 to 0.5.
      const float z0 = std::max(bandRear, d.zRear + kFrame), z1 = std::min(bandFront, d.zFront - kFrame);
      if (z1 - z0 < kShortest) continue;
      const Vector3 at = glassAt + Vector3(0, 0, (z0 + z1) * 0.5f);
      // The pane is a child of the door and moves with it, so the door's own position is
      // subtracted from the body position.
      MakePane(*d.door, std::string("Window") + (d.front ? "Front" : "Rear") + sideName, size + Vector3(0, 0, z1 - z0),
               at - d.door->transform().localPosition(), lean, Shards::Easy, looks);
    }
    const float z1 = rearmost - kFrame;
    // A rear door on this side rules out the body pane. Otherwise a band starting at -0.7 behind a
    // door ending at -0.5 leaves 0.17 m, just above the 0.15 m minimum.
    if (!rearDoor && z1 - bandRear >= kShortest)
      MakePane(body, "WindowRear" + sideName, size + Vector3(0, 0, z1 - bandRear),
               glassAt + Vector3(0, 0, (bandRear + z1) * 0.5f), lean, Shards::Easy, looks);
  }
}

void BuildLamps(SceneObject& body, const game::CarTuning& t) {
  const game::BodyTuning& b = t.Body;
  LampKit kit{CrackTexture(), engine::Material::Particle(engine::BlendMode::Transparent, "LampShards")};
  const float y = b.Clearance + b.Height * 0.68f;
  // The lamp centres lie 2 cm inside the shell's ends, so a head lamp 8 cm deep stands out by 2
  // cm.
  const float front = b.Length * 0.5f - 0.02f, rear = -front;
  for (int side : {-1, 1}) {
    const float s = static_cast<float>(side), x = s * b.Width * 0.33f;
    const std::string sideName = side < 0 ? "Left" : "Right";
    // Front and rear turn lamps of a side share one role.
    const game::CarLightType turn = side < 0 ? game::CarLightType::TurnLeft : game::CarLightType::TurnRight;

    game::LightObject& head = MakeLamp(body, "HeadLamp" + sideName, game::CarLightType::Main, kHead,
                                       {0.34f, 0.12f, 0.08f}, {x, y, front}, kit);
    head.IsSoftSwitch = true;
    // The beam: ahead and a little down; the lamp switches its object.
    SceneObject& beam = body.scene().CreateObject("Beam", &head.transform());
    beam.transform().SetLocalPosition({0, 0, 0.05f});
    // A positive turn about the right axis lowers the beam: from a lamp 0.7 m up, its centre meets
    // level ground about 10 m ahead.
    beam.transform().SetLocalRotation(Quaternion::AngleAxis(4.0f, Vector3::Right()));
    auto& light = beam.AddComponent<engine::Light>();
    light.type = engine::LightType::Spot;
    light.color = {1.0f, 0.96f, 0.86f, 1};
    light.intensity = 1.6f;
    light.range = 35.0f;
    light.spotAngle = 70.0f;
    light.innerSpotAngle = 45.0f;
    light.shadows = engine::LightShadows::None;
    // Starts off, in step with the unlit material MakeLamp gave the lens.
    beam.SetActive(false);
    head.LightGO = &light;

    MakeLamp(body, "TurnFront" + sideName, turn, kTurn, {0.12f, 0.05f, 0.06f}, {x + s * 0.1f, y - 0.1f, front}, kit);
    MakeLamp(body, "BrakeLamp" + sideName, game::CarLightType::Brake, kBrake, {0.32f, 0.1f, 0.08f}, {x, y, rear}, kit);
    // Moved towards the car's middle to clear the brake lamp: that one ends 0.16 m inwards of x,
    // and this one begins at 0.18 m.
    MakeLamp(body, "ReverseLamp" + sideName, game::CarLightType::Reverse, kReverse, {0.12f, 0.08f, 0.06f},
             {x - s * 0.24f, y, rear}, kit);
    // Sits below the brake lamp with a gap of 1.5 cm, its top at y - 0.065 and the brake lamp's
    // bottom at y - 0.05.
    MakeLamp(body, "TurnRear" + sideName, turn, kTurn, {0.18f, 0.05f, 0.06f}, {x + s * 0.06f, y - 0.09f, rear}, kit);
  }
}

}  // namespace content
