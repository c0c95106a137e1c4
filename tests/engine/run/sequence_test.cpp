// Timed sequences and scheduled named calls, as components use them.
#include "engine/run/sequence.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "../scene/probe.h"

namespace engine {
namespace {

using testing::Journal;
using testing::kFrame;

// The sequences write to j without a null check, and StartSequence already runs them up to their
// first wait, so j must be set before one is started.
struct Blinker : Component {
  Journal* j = nullptr;
  int ticks = 0;
  // The tag is taken by value so that the suspended sequence holds its own copy; a reference to
  // the caller's temporary would dangle after the first wait. The wait also follows the last
  // entry, so one more resume is needed before the sequence ends.
  Sequence Count(std::string tag, int n) {
    for (int i = 0; i < n; ++i) {
      j->push_back(tag + std::to_string(i));
      co_await NextFrame();
    }
  }
  Sequence Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Sequence Timed(float seconds) {
    j->push_back("begin");
    co_await WaitSeconds(seconds);
    j->push_back("end@" + std::to_string(runtime().time().frameCount()));
  }
  // The outer sequence goes on only when the awaited child has finished, so its last entry must
  // follow both of the child's.
  Sequence Outer() {
    j->push_back("outer-begin");
    co_await Count("inner", 2);
    j->push_back("outer-end");
  }
  Sequence Steps() {
    for (;;) {
      co_await NextStep();
      // Read after the wait, so the entry tells where the sequence was resumed, not where it began
      // to wait.
      j->push_back(runtime().time().inPhysicsStep() ? "in-step" : "outside");
    }
  }
  Sequence RealWait() {
    co_await WaitRealSeconds(0.5f);
    j->push_back("real");
  }
  Sequence AtEnd() {
    co_await EndOfFrame();
    j->push_back("end-of-frame");
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the journal outlives the runtime,
  // and b, which uses both, is made last.
  Journal j;
  Runtime rt;
  Blinker& b = [this]() -> Blinker& {
    Blinker& c = rt.activeScene().CreateObject("Lamp").AddComponent<Blinker>();
    c.j = &j;
    return c;
  }();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
};

TEST_F(SequenceTest, RunsToTheFirstWaitAtOnceThenOncePerFrame) {
  b.StartSequence(b.Count("c", 3));
  EXPECT_EQ(j, Journal{"c0"});
  Frames(1);
  EXPECT_EQ(j, (Journal{"c0", "c1"}));
  // c2 comes in the second frame overall and the loop ends in the third; the spare frames show
  // that nothing more is written.
  Frames(5);
  EXPECT_EQ(j, (Journal{"c0", "c1", "c2"}));
  EXPECT_EQ(rt.sequencer().RunningCount(), 0u);
}

TEST_F(SequenceTest, AwaitingAChildRunsItToCompletionFirst) {
  b.StartSequence(b.Outer());
  Frames(3);
  EXPECT_EQ(j, (Journal{"outer-begin", "inner0", "inner1", "outer-end"}));
}

TEST_F(SequenceTest, WaitsOnGameTimeRealTimeStepsAndEndOfFrame) {
  // The runtime is new, so the frame count in the entry equals the frames waited: 6 * 1/60 = 0.1
  // s, hence "end@6".
  b.StartSequence(b.Timed(0.1f));  // 6 frames of 1/60 s
  Frames(10);
  EXPECT_EQ(j, (Journal{"begin", "end@6"}));

  j.clear();
  rt.time().setTimeScale(0);
  b.StartSequence(b.RealWait());
  b.StartSequence(b.Timed(0.1f));
  // 40 frames are about 0.67 s of real time, past the 0.5 s wait, while game time stands still.
  Frames(40);
  EXPECT_EQ(j, (Journal{"begin", "real"})) << "paused game time holds the game-time wait only";
  rt.time().setTimeScale(1);
  // Seven frames give about 0.117 s of game time, enough for the 0.1 s wait with a frame to spare.
  Frames(7);
  EXPECT_EQ(j.size(), 3u) << "and it ends once game time moves again";

  j.clear();
  SequenceHandle h = b.StartSequence(b.Steps());
  // Steps carry over from earlier frames: 17 unpaused frames (0.283 s) made 14 steps, and 23
  // frames (0.383 s) make 19, so these six bring exactly 5.
  Frames(6);  // 0.1 s: 5 steps
  EXPECT_EQ(j, Journal(5, "in-step"));
  b.StopSequence(h);
  EXPECT_FALSE(h);

  j.clear();
  b.StartSequence(b.AtEnd());
  EXPECT_TRUE(j.empty());
  Frames(1);
  EXPECT_EQ(j, Journal{"end-of-frame"});
}

TEST_F(SequenceTest, StopByHandleByNameAndAll) {
  SequenceHandle h = b.StartSequence(b.Forever());
  // Each named sequence writes entry 0 at the start and one more per frame. After two frames both
  // are at 2; the stopped one never writes d3, while the other goes on to a4.
  b.StartSequence("DriftFactor", b.Count("d", 100));
  b.StartSequence("AirFactor", b.Count("a", 100));
  Frames(2);
  b.StopSequence(h);
  EXPECT_FALSE(b.IsRunning(h));
  int ticks = b.ticks;
  b.StopSequence("DriftFactor");
  Frames(2);
  EXPECT_EQ(b.ticks, ticks);
  EXPECT_EQ(j.back(), "a4");
  EXPECT_EQ(std::count(j.begin(), j.end(), "d3"), 0);
  b.StopAllSequences();
  EXPECT_EQ(rt.sequencer().RunningCount(), 0u);
}

TEST_F(SequenceTest, OwnerDeactivatedOrDestroyedStopsThemButDisabledDoesNot) {
  b.StartSequence(b.Forever());
  b.SetEnabled(false);
  Frames(3);
  // One tick at the start and one in each of the three frames.
  EXPECT_EQ(b.ticks, 4) << "a disabled component's sequences keep running";

  // Deactivating ends the sequences instead of pausing them: the running count is zero, so
  // activating the object again has nothing to resume.
  b.object().SetActive(false);
  Frames(3);
  EXPECT_EQ(b.ticks, 4);
  EXPECT_EQ(rt.sequencer().RunningCount(), 0u);

  LogCapture cap;
  // A refused start hands back a handle that reads false and logs one warning.
  EXPECT_FALSE(b.StartSequence(b.Forever())) << "cannot start on an inactive object";
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);

  b.object().SetActive(true);
  b.StartSequence(b.Forever());
  rt.activeScene().Destroy(b.object());
  Frames(2);
  EXPECT_EQ(rt.sequencer().RunningCount(), 0u);
}

struct Menu : Component {
  Journal* j = nullptr;
  void OnCreate() override {
    // AddComponent runs OnCreate before the test can set j. The callbacks capture this and read j
    // only when called, so setting it afterwards is early enough.
    RegisterCall("LoadNextScene", [this] { j->push_back("load@" + ToText(runtime().time().frameCount())); });
    RegisterCall("Tick", [this] { j->push_back("tick"); });
  }
};

TEST(ScheduledCalls, RunOnGameTimeInOrderAndCanBeCancelled) {
  Journal j;
  Runtime rt;
  Menu& m = rt.activeScene().CreateObject("Menu").AddComponent<Menu>();
  m.j = &j;
  m.ScheduleCall("LoadNextScene", 0.5f);  // 30 frames of 1/60 s
  // First after 0.1 s, then every 0.1 s: 40 frames are 0.67 s, which holds the six ticks from 0.1
  // to 0.6.
  m.ScheduleCall("Tick", 0.1f, 0.1f);
  for (int i = 0; i < 40; ++i) rt.Frame(kFrame);
  EXPECT_EQ(std::count(j.begin(), j.end(), "tick"), 6);
  EXPECT_NE(std::find(j.begin(), j.end(), "load@30"), j.end());
  m.CancelCall("Tick");
  EXPECT_FALSE(m.IsCallScheduled("Tick"));
  j.clear();
  // "LoadNextScene" had no repeat interval and has already run, so with "Tick" cancelled nothing
  // may be written.
  for (int i = 0; i < 40; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(j.empty());
}

TEST(ScheduledCalls, UnknownNameWarnsAndDoesNothing) {
  LogCapture cap;
  Journal j;
  Runtime rt;
  Menu& m = rt.activeScene().CreateObject("Menu").AddComponent<Menu>();
  m.j = &j;
  m.ScheduleCall("SceneLoadCareer", 3);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "SceneLoadCareer"));
  EXPECT_FALSE(m.IsCallScheduled("SceneLoadCareer"));
}

TEST(ScheduledCalls, DieWithTheirOwnerAndWithASceneLoadButRunWhileInactive) {
  Journal j;
  Runtime rt;
  rt.scenes().Add(1, "Level", [](Scene&) {});
  Menu& m = rt.activeScene().CreateObject("Menu").AddComponent<Menu>();
  m.j = &j;
  // 0.05 s is three frames, so the call falls due well within the ten frames run while the object
  // is inactive.
  m.ScheduleCall("Tick", 0.05f);
  m.object().SetActive(false);
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_EQ(j, Journal{"tick"}) << "a scheduled call is a timer of a living component";

  m.object().SetActive(true);
  m.ScheduleCall("Tick", 0.05f);
  // Called outside a frame, so the load happens at once and takes the owner along before the
  // second tick is due; the journal keeps only the first.
  rt.LoadScene(1);
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_EQ(j, Journal{"tick"});
  EXPECT_EQ(rt.calls().Count(), 0u);
}

}  // namespace
}  // namespace engine
