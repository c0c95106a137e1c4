/*
 * Takes a glass component from intact to broken and back, and checks the sound it asks its car to
 * make. The fixture builds a pane with optional renderer, shards and broken material, and keeps
 * pointers to the newest pane's parts for the assertions. The tests damage or kill the pane, look
 * at material, renderer and shards, then restore it and look again. The sound test uses a whole
 * car rig instead, because there the pane has to find a sound component elsewhere in the car's
 * hierarchy.
 */
#include "game/damage/glass_do.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

struct PaneOptions {
  bool withBrokenMaterial = true;
  bool withShards = true;
  bool withRenderer = true;
  int glassIndex = 0;
};

class GlassTest : public ::testing::Test {
 protected:
  GlassDO& MakePane(const PaneOptions& o) {
    engine::Scene& s = rt.activeScene();
    // The fields below are set after AddComponent, so the component's set-up must wait until this
    // batch closes on return. The glass index test relies on that: it finds its warning right
    // after the call, with no frame run.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& pane = s.CreateObject("Windscreen");
    renderer = o.withRenderer ? &pane.AddComponent<engine::MeshRenderer>() : nullptr;
    if (renderer) renderer->material = glass;
    // Cleared because the loops call MakePane repeatedly; a pane without shards would otherwise
    // leave the previous pane's system here.
    shards = nullptr;
    if (o.withShards) {
      shards = &s.CreateObject("Shards", &pane.transform()).AddComponent<engine::ParticleSystem>();
      // With autoplay on, isPlaying() could be true without the pane having started the shards.
      shards->playOnAwake = false;
    }
    GlassDO& g = pane.AddComponent<GlassDO>();
    g.Health = 10.0f;
    g.GlassMaterialIndex = o.glassIndex;
    g.SoundShardsType = VehicleSFX::GlassShardsType::Medium;
    if (o.withBrokenMaterial) g.BrokenGlassMaterial = broken;
    if (shards) g.ShardsParticles = shards;
    return g;
  }

  engine::Runtime rt;
  std::shared_ptr<engine::Material> glass = engine::Material::Glass({0.8f, 0.9f, 1.0f, 0.3f}, "Glass");
  std::shared_ptr<engine::Material> broken = engine::Material::Glass({0.8f, 0.8f, 0.8f, 0.6f}, "Cracked");
  engine::MeshRenderer* renderer = nullptr;
  engine::ParticleSystem* shards = nullptr;
};

TEST_F(GlassTest, BreaksAndMendsWithOrWithoutABrokenMaterial) {
  for (bool withBroken : {true, false}) {
    SCOPED_TRACE(withBroken ? "broken material" : "no broken material");
    GlassDO& pane = MakePane({.withBrokenMaterial = withBroken});
    EXPECT_FALSE(shards->object().activeSelf()) << "shards wait for the pane to break";

    // Damage equal to the full Health of 10 leaves exactly nothing, which already counts as dead.
    pane.SetDamage(10.0f);
    ASSERT_TRUE(pane.IsDead());
    if (withBroken) {
      EXPECT_EQ(renderer->material, broken);
      EXPECT_TRUE(renderer->enabled());
    } else {
      EXPECT_EQ(renderer->material, glass);
      EXPECT_FALSE(renderer->enabled()) << "a pane without a broken look vanishes";
    }
    EXPECT_TRUE(shards->object().activeSelf());
    EXPECT_TRUE(shards->isPlaying());

    pane.RestoreObject();
    EXPECT_EQ(renderer->material, glass);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_FALSE(shards->object().activeSelf());
    EXPECT_FALSE(pane.IsDead());

    pane.Kill();  // alive again, so it breaks again
    EXPECT_EQ(renderer->material, withBroken ? broken : glass);
    EXPECT_EQ(renderer->enabled(), withBroken);
  }
}

TEST_F(GlassTest, MissingPartsAreSkipped) {
  const PaneOptions cases[] = {
      {.withShards = false},
      {.withRenderer = false},
      {.withBrokenMaterial = false, .withShards = false, .withRenderer = false},
  };
  for (const PaneOptions& c : cases) {
    SCOPED_TRACE(testing::Message() << "shards " << c.withShards << ", renderer " << c.withRenderer);
    // Opened before the pane is built so that messages from set-up count too; the last check
    // expects no line of any level.
    engine::LogCapture cap;
    GlassDO& pane = MakePane(c);
    pane.Kill();
    if (renderer) {
      EXPECT_EQ(renderer->material, c.withBrokenMaterial ? broken : glass);
    }
    if (shards) {
      EXPECT_TRUE(shards->isPlaying());
    }
    pane.RestoreObject();
    if (renderer) {
      EXPECT_EQ(renderer->material, glass);
    }
    EXPECT_EQ(cap.Lines().size(), 0u);
  }
}

TEST_F(GlassTest, AGlassIndexOutsideTheListWarnsOnceAndKeepsTheMaterial) {
  // The renderer is given a single material, so 0 is the one valid index; 1 lies just past the end
  // and -1 just before the start.
  for (int index : {1, -1}) {
    SCOPED_TRACE(index);
    engine::LogCapture cap;
    GlassDO& pane = MakePane({.glassIndex = index});
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "Windscreen"));
    pane.Kill();
    EXPECT_EQ(renderer->material, glass);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(shards->isPlaying()) << "the rest of the breaking still happens";
    pane.RestoreObject();
    EXPECT_EQ(renderer->material, glass);
    // Still one after a kill and a restore, so the warning belongs to set-up and is not repeated
    // when a swap is due.
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
  }
}

// One-shot sources playing `clip`, with where they play.
std::vector<engine::Vector3> ShardSounds(engine::Runtime& rt, const engine::AudioClip& clip) {
  std::vector<engine::Vector3> at;
  // Clips are matched by name, so the name given to the test clip must not be used by another clip
  // in the scene.
  for (engine::AudioSource* s : rt.Enabled<engine::AudioSource>())
    if (s->clip.name() == clip.name()) at.push_back(s->transform().position());
  return at;
}

TEST(GlassSound, ABreakingPaneAsksItsCarForShards) {
  // 4410 mono samples at 44100 Hz last 0.1 s. The sources are looked up straight after Kill(),
  // with no frame between.
  const engine::AudioClip clip = engine::AudioClip::FromSamples(std::vector<float>(4410, 0.1f), 1, 44100, "Shards");
  GlassDO* onCar = nullptr;
  GlassDO* loose = nullptr;
  test::VehicleRig<CarController> rig({}, [&](test::VehicleRig<CarController>& r) {
    engine::Scene& s = r.runtime.activeScene();
    // The sound sits on a child of the car; the pane two levels below it.
    s.CreateObject("Sound", &r.car->transform()).AddComponent<VehicleSFX>().MediumShardsClip = clip;
    engine::SceneObject& frame = s.CreateObject("DoorFrame", &r.car->transform());
    engine::SceneObject& pane = s.CreateObject("Window", &frame.transform());
    // The offset sets the pane apart from the Sound object, so the distance check at the end tells
    // which of the two places the clip plays at.
    pane.transform().SetLocalPosition({0.9f, 0.6f, 0.3f});
    onCar = &pane.AddComponent<GlassDO>();
    onCar->SoundShardsType = VehicleSFX::GlassShardsType::Medium;
    loose = &s.CreateObject("LoosePane").AddComponent<GlassDO>();
    loose->SoundShardsType = VehicleSFX::GlassShardsType::Medium;
  });
  // The loose pane goes first, while no shard source exists; after the car's pane breaks, the same
  // clip would be found anyway.
  loose->Kill();
  EXPECT_TRUE(ShardSounds(rig.runtime, clip).empty()) << "no car, no sound";
  onCar->Kill();
  const std::vector<engine::Vector3> at = ShardSounds(rig.runtime, clip);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_LT(engine::Vector3::Distance(at[0], onCar->transform().position()), 1e-4f);
}

}  // namespace
}  // namespace game
