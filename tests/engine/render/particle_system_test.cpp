// Particle systems: lifetimes, gravity, emission rates, play state, spaces, billboards.
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Steps particle systems through emission, motion and death, then checks the quads they turn into
// for drawing. Most tests call Simulate directly with a fixed step, which needs no playing system;
// those about activation and rendering go through the runtime's frame instead. The fixture's
// helper adds a system that does not start by itself unless asked, so a test can change its
// settings before the first particle appears.
class ParticleTest : public ::testing::Test {
 protected:
  ParticleSystem& Add(bool playOnAwake = false) {
    SceneObject& o = rt.activeScene().CreateObject("Fx");
    // The batch stays open until the function returns, so playOnAwake has its value before the
    // batch closes and the component's start-up reads it.
    Scene::CreationBatch batch(rt.activeScene());
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    return ps;
  }
  Runtime rt;
};

TEST_F(ParticleTest, EmittedParticlesFallUnderGravityAndDieAfterTheirLifetime) {
  ParticleSystem& ps = Add();
  ps.gravityModifier = 1;
  ps.simulationSpace = SimulationSpace::World;
  // The values are position, velocity, size, lifetime and colour: this one is 0.5 in size and
  // lives for 1 s.
  ps.Emit(EmitParams{Vector3(0, 10, 0), Vector3(2, 0, 0), 0.5f, 1.0f, Color::Red()});
  ps.Emit(EmitParams{Vector3(0, 0, 0), Vector3::Zero(), 1.0f, 3.0f, Color::Green()});
  ASSERT_EQ(ps.particleCount(), 2);
  for (int i = 0; i < 30; ++i) ps.Simulate(1 / 60.0f);  // 0.5 s

  const Particle& p = ps.particles()[0];
  EXPECT_EQ(p.startColor, Color::Red());
  EXPECT_FLOAT_EQ(p.startSize, 0.5f);
  EXPECT_NEAR(p.position.x, 1.0f, 1e-3f);
  // Stepping the motion adds an error of about half of g * time * step, here 0.5 * 9.81 * 0.5 / 60
  // = 0.04 m, which the tolerance of 0.05 has to cover. The velocity below is a plain sum over the
  // steps and can be held to a much tighter one.
  EXPECT_NEAR(p.position.y, 10 - 0.5f * 9.81f * 0.25f, 0.05f);  // about 1.23 m fallen
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
  EXPECT_NEAR(p.remainingLifetime, 0.5f, 1e-4f);

  // 61 steps in all, one more than 1 s needs, so rounding in the summed steps cannot keep the red
  // particle alive. The 130 steps further down bring the total to about 3.18 s, past the green
  // one's 3 s.
  for (int i = 0; i < 31; ++i) ps.Simulate(1 / 60.0f);  // past 1 s
  ASSERT_EQ(ps.particleCount(), 1);
  EXPECT_EQ(ps.particles()[0].startColor, Color::Green());
  for (int i = 0; i < 130; ++i) ps.Simulate(1 / 60.0f);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, UnsetEmitValuesComeFromTheStartSettings) {
  ParticleSystem& ps = Add();
  ps.startLifetime = 2.5f;
  // Two values make a range from which each particle gets its own size, hence the bounds checked
  // below instead of one number.
  ps.startSize = {0.2f, 0.4f};
  ps.startColor = ps.startColor2 = Color::Yellow();
  ps.startSpeed = 0;
  ps.Emit(EmitParams{Vector3(1, 2, 3)});
  ps.Emit(20);
  ASSERT_EQ(ps.particleCount(), 21);
  EXPECT_EQ(ps.particles()[0].position, Vector3(1, 2, 3));
  for (const Particle& p : ps.particles()) {
    EXPECT_FLOAT_EQ(p.startLifetime, 2.5f);
    EXPECT_GE(p.startSize, 0.2f);
    EXPECT_LE(p.startSize, 0.4f);
    EXPECT_EQ(p.startColor, Color::Yellow());
  }
  ps.maxParticles = 25;
  // With 21 alive and a limit of 25, just four of the hundred are added.
  ps.Emit(100);
  EXPECT_EQ(ps.particleCount(), 25);
}

TEST_F(ParticleTest, PlaysOnActivationAndEmitsAtItsRate) {
  ParticleSystem& ps = Add(true);
  EXPECT_TRUE(ps.isPlaying());
  ps.rateOverTime = 10;
  // Long enough that no particle dies during the test, so the count equals the number emitted: 10
  // a second for one second, give or take one for rounding at the last frame.
  ps.startLifetime = 100;
  for (int i = 0; i < 60; ++i) rt.Frame(1 / 60.0f);
  EXPECT_NEAR(ps.particleCount(), 10, 1);

  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  const int count = ps.particleCount();
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.0f);
  EXPECT_EQ(ps.particleCount(), count);  // no new ones, the old ones live on
  ps.Stop(true);
  // With true the system is stopped at once, although its particles had most of their 100 s left.
  EXPECT_TRUE(ps.isStopped());

  // Deactivated, it neither simulates nor plays; activated again, playOnAwake starts it.
  ps.object().SetActive(false);
  EXPECT_FALSE(ps.isVisible());
  ps.object().SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(ParticleTest, ANonLoopingSystemStopsAfterItsCycleAndLastParticle) {
  ParticleSystem& ps = Add();
  ps.looping = false;
  ps.duration = 0.5f;
  ps.rateOverTime = 20;
  ps.startLifetime = 0.25f;
  ps.Play();
  // The cycle should end after about 0.5 / 0.05 = 10 steps; the limit of 30 keeps the test from
  // hanging if emission never ends.
  for (int i = 0; i < 30 && ps.isEmitting(); ++i) ps.Simulate(0.05f);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // its particles still live
  EXPECT_NEAR(ps.playbackTime(), 0.5f, 1e-5f);
  // Another 0.5 s, twice the particle lifetime, so the last one emitted has died.
  for (int i = 0; i < 10; ++i) ps.Simulate(0.05f);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheTransformWorldOnesStay) {
  ParticleSystem& local = Add();
  ParticleSystem& world = Add();
  world.simulationSpace = SimulationSpace::World;
  for (ParticleSystem* ps : {&local, &world}) {
    ps->startSpeed = 0;
    // A point shape with no speed puts the particle exactly on the emitter, which makes the
    // centres below exact.
    ps->shape = EmitShape::Point;
    ps->Emit(1);
    // Moved after emitting: the local particle is carried along to x = 5, the world one keeps the
    // place where it was born.
    ps->transform().SetPosition({5, 0, 0});
  }
  EXPECT_EQ(local.bounds().center, Vector3(5, 0, 0));
  EXPECT_EQ(world.bounds().center, Vector3(0, 0, 0));
}

TEST_F(ParticleTest, ParticlesBecomeCameraFacingQuads) {
  rt.AddSystem(std::make_unique<RenderSystem>());
  rt.activeScene().CreateObject("Cam").AddComponent<Camera>();
  ParticleSystem& ps = Add();
  ps.transform().SetPosition({0, 0, 10});
  ps.startSpeed = 0;
  ps.Emit(EmitParams{Vector3::Zero(), Vector3::Zero(), 2.0f, 5.0f, Color::White()});
  // Emitted second but farther away, at world z = 10 + 3 = 13, so sorting has to put it first in
  // the vertices.
  ps.Emit(EmitParams{Vector3(0, 0, 3), Vector3::Zero(), 2.0f, 5.0f, Color::White()});
  rt.Frame(1 / 60.0f);
  EXPECT_TRUE(ps.isVisible());
  const FrameDescription& f = rt.GetSystem<RenderSystem>()->lastFrame();
  ASSERT_EQ(f.cameras[0].transparent.size(), 1u);
  const DrawItem& d = f.cameras[0].transparent[0];
  // An index into the frame's list of dynamic geometry. It is checked before use because a
  // negative value cast to size_t would become a huge index.
  ASSERT_GE(d.dynamic, 0);
  const DynamicGeometry& g = f.dynamic[static_cast<size_t>(d.dynamic)];
  // Both particles share one draw: two quads of four vertices and six indices.
  ASSERT_EQ(g.vertices.size(), 8u);
  EXPECT_EQ(g.indices.size(), 12u);
  // Farthest first; each quad spans the start size in the camera's x and y.
  EXPECT_NEAR(g.vertices[0].position.z, 13, 1e-4f);
  EXPECT_EQ(g.vertices[0].position, Vector3(-1, -1, 13));
  EXPECT_EQ(g.vertices[2].position, Vector3(1, 1, 13));
}

}  // namespace
}  // namespace engine
