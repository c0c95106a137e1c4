// The frame loop: clocks, physics steps, time scale and the order of the phases.
#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "../scene/probe.h"

namespace engine {
namespace {

using testing::Journal;
using testing::kFrame;

struct StepClock : Component {
  std::vector<float> stepDeltas;
  std::vector<float> frameDeltas;
  void OnStep() override { stepDeltas.push_back(time().deltaTime()); }
  void OnFrame() override { frameDeltas.push_back(time().deltaTime()); }
};

TEST(Loop, FrameTimeInsideAStepIsTheFixedStep) {
  Runtime rt;
  StepClock& c = rt.activeScene().CreateObject("Clock").AddComponent<StepClock>();
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  ASSERT_FALSE(c.stepDeltas.empty());
  for (float d : c.stepDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
  for (float d : c.frameDeltas) EXPECT_FLOAT_EQ(d, kFrame);
}

TEST(Loop, StepCountFollowsScaledGameTime) {
  struct Case {
    float frameDt;
    float timeScale;
    int frames;
    std::int64_t steps;
  };
  const Case cases[] = {
      {0.02f, 1.0f, 50, 50},      // 50 Hz frames: exactly one step each, none lost to rounding
      {1 / 60.0f, 1.0f, 60, 50},  // 1 s at 60 Hz
      {1 / 60.0f, 0.5f, 60, 25},  // slow motion halves the steps
      {1 / 60.0f, 0.0f, 60, 0},   // paused: no physics at all
      {5.0f, 1.0f, 1, 5},         // a 5 s stall is clamped to 0.1 s
  };
  for (const Case& c : cases) {
    Runtime rt;
    rt.time().setTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) rt.Frame(c.frameDt);
    EXPECT_EQ(rt.time().stepCount(), c.steps) << "dt " << c.frameDt << " scale " << c.timeScale;
  }
}

TEST(Loop, RealTimeIgnoresTimeScaleAndLevelTimeRestartsOnLoad) {
  Runtime rt;
  rt.scenes().Add(0, "A", [](Scene&) {});
  rt.time().setTimeScale(0);
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(rt.time().time(), 0);
  EXPECT_NEAR(rt.time().realtimeSinceStartup(), 1.0f, 1e-4f);
  rt.time().setTimeScale(1);
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  rt.LoadScene(0);
  EXPECT_FLOAT_EQ(rt.time().timeSinceLevelLoad(), 0);
  EXPECT_NEAR(rt.time().time(), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rt.time().timeScale(), 1) << "time scale survives loads";
}

// A loader scene asks for the next scene while it is being built (no frame running yet, as with
// --scene loader): the next scene loads once the loader's build is done, not inside it.
TEST(Loop, ASceneThatLoadsAnotherWhileBuiltHandsOverAfterItsBuild) {
  struct LoadsOnCreate : Component {
    void OnCreate() override { runtime().LoadScene("menu"); }
  };
  Runtime rt;
  int menuBuilds = 0;
  rt.scenes().Add(0, "loader", [](Scene& s) {
    s.CreateObject("loading").AddComponent<LoadsOnCreate>();
    s.CreateObject("after");  // the build goes on after the request
  });
  rt.scenes().Add(1, "menu", [&menuBuilds](Scene& s) {
    ++menuBuilds;
    s.CreateObject("menu");
  });
  ASSERT_TRUE(rt.LoadScene("loader"));
  EXPECT_EQ(rt.activeScene().name(), "menu");
  EXPECT_EQ(menuBuilds, 1);
  EXPECT_NE(rt.FindByName("menu"), nullptr);
  EXPECT_EQ(rt.FindByName("after"), nullptr) << "the loader's objects went with it";
  rt.Frame(kFrame);
  EXPECT_EQ(rt.activeScene().name(), "menu");
}

TEST(Loop, EverySceneLoadStartsAtTimeScaleOne) {
  // A scene left from a pause screen (0) or in slow motion (0.5) must not freeze or slow the next.
  for (float left : {0.0f, 0.5f, 2.0f}) {
    Runtime rt;
    rt.scenes().Add(0, "A", [](Scene&) {});
    rt.scenes().Add(1, "B", [](Scene&) {});
    rt.LoadScene(0);
    rt.Frame(kFrame);
    rt.time().setTimeScale(left);
    rt.LoadScene(1);  // outside a frame: at once
    EXPECT_FLOAT_EQ(rt.time().timeScale(), 1) << "left at " << left;
    rt.time().setTimeScale(left);
    struct Loader : Component {
      void OnFrame() override { runtime().LoadScene(0); }  // inside a frame: at its end
    };
    rt.activeScene().CreateObject("Loader").AddComponent<Loader>();
    rt.Frame(kFrame);
    EXPECT_EQ(rt.activeScene().name(), "A");
    EXPECT_FLOAT_EQ(rt.time().timeScale(), 1) << "left at " << left << " during a frame";
  }
}

TEST(Loop, PhasesRunInTheirOrder) {
  struct Phases : Component {
    Journal* j;
    void OnStep() override { j->push_back("step"); }
    void OnFrame() override { j->push_back("frame"); }
    void OnLateFrame() override { j->push_back("late"); }
  };
  struct Recorder : System {
    Journal* j;
    void OnBeginFrame(Runtime&) override { j->push_back("input"); }
    void OnStep(Runtime&, float) override { j->push_back("world"); }
    void OnFrame(Runtime&, float) override { j->push_back("tweens"); }
    void OnRender(Runtime&) override { j->push_back("render"); }
  };
  Journal j;
  Runtime rt;
  auto rec = std::make_unique<Recorder>();
  rec->j = &j;
  rt.AddSystem(std::move(rec));
  rt.activeScene().CreateObject("P").AddComponent<Phases>().j = &j;
  rt.Frame(0.02f);
  EXPECT_EQ(j, (Journal{"input", "step", "world", "frame", "tweens", "late", "render"}));
}

TEST(Loop, SameSeedSameStream) {
  Runtime a, b;
  a.random().Seed(42);
  b.random().Seed(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.random().Value(), b.random().Value());
}

}  // namespace
}  // namespace engine
