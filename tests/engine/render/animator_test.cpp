// The animator: parameters by name and hash, clips with curves and events, transitions.
#include "engine/render/animator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Exercises the animator's parameter store, clip playback and transitions by moving time by hand,
// so the state time after each step is known exactly. The fixture puts one component on an object
// in a runtime's active scene, and the runtime's own frame is used just once, to show that a
// disabled component stays still. Callbacks write to locals captured by reference, which the tests
// compare after each advance.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : anim(rt.activeScene().CreateObject("Door").AddComponent<Animator>()) {}
  // Must stay declared above anim: members are built in declaration order, and the initializer of
  // anim creates its object inside rt.
  Runtime rt;
  Animator& anim;
};

TEST_F(AnimatorTest, ParametersByNameOrHash) {
  const int speedId = Animator::StringToHash("Speed");
  EXPECT_EQ(speedId, Animator::StringToHash("Speed"));
  EXPECT_NE(speedId, Animator::StringToHash("speed"));
  anim.SetFloat("Speed", 3.5f);
  anim.SetInteger("Gear", 2);
  anim.SetBool("Open", true);
  EXPECT_FLOAT_EQ(anim.GetFloat(speedId), 3.5f);
  EXPECT_EQ(anim.GetInteger(Animator::StringToHash("Gear")), 2);
  EXPECT_TRUE(anim.GetBool("Open"));
  anim.SetFloat(speedId, -1);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), -1.0f);

  LogCapture cap;
  EXPECT_FLOAT_EQ(anim.GetFloat("Missing"), 0.0f);
  EXPECT_EQ(anim.GetInteger("Speed"), 0);  // a float, not an int
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
}

TEST_F(AnimatorTest, ClipsDriveTracksAndFireEventsOncePerPass) {
  float angle = -1;
  int clicks = 0, shuts = 0;
  AnimationClip open{"Open",
                     1.0f,
                     false,
                     {{Curve::Linear(0, 0, 1, 90), [&](float v) { angle = v; }}},
                     {{0.5f, "Click"}, {1.0f, "Shut"}}};
  anim.AddState(open);
  anim.RegisterEvent("Click", [&] { ++clicks; });
  anim.RegisterEvent("Shut", [&] { ++shuts; });
  anim.Advance(0.25f);
  EXPECT_EQ(anim.currentState(), "Open");
  // A quarter of the way along a line from 0 to 90 is 22.5.
  EXPECT_NEAR(angle, 22.5f, 1e-3f);
  EXPECT_EQ(clicks, 0);
  // Time goes from 0.25 to 0.75 and so crosses the Click at 0.5.
  anim.Advance(0.5f);
  EXPECT_EQ(clicks, 1);
  anim.Advance(5.0f);  // clamped at the end of a one-shot clip
  EXPECT_EQ(shuts, 1);
  EXPECT_NEAR(angle, 90, 1e-3f);
  anim.Advance(1.0f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shuts, 1);

  // A looping clip fires on every loop, even several in one advance.
  AnimationClip idle{"Idle", 0.5f, true, {}, {{0.1f, "Click"}}};
  anim.AddState(idle);
  anim.Play("Idle");
  anim.Advance(1.2f);  // passes 0.1, 0.6 and 1.1
  // Three passes on top of the single click from the Open clip.
  EXPECT_EQ(clicks, 4);

  // Disabled, the component no longer advances in frames.
  anim.SetEnabled(false);
  rt.Frame(1.0f);
  EXPECT_EQ(clicks, 4);
}

TEST_F(AnimatorTest, TransitionsOnParametersAndTriggersAndUnheardEventsWarnOnce) {
  anim.AddState({"Closed", 1, true, {}, {}});
  anim.AddState({"Opening", 1, false, {}, {{0.0f, "Creak"}}});
  // The last argument names the trigger that is reset when the transition is taken.
  anim.AddTransition(
      "Closed", "Opening", [](const Animator& a) { return a.GetBool("Knock"); }, "Knock");
  // An empty source name lets this leave from Opening below without naming it.
  anim.AddTransition("", "Closed", [](const Animator& a) { return a.GetFloat("Wind") > 5; });
  anim.SetFloat("Wind", 0);
  // No Play call is needed: the first state added is the one that starts.
  anim.Advance(0.1f);
  EXPECT_TRUE(anim.IsInState("Closed"));

  LogCapture cap;
  anim.SetTrigger("Knock");
  anim.Advance(0.1f);
  EXPECT_TRUE(anim.IsInState("Opening"));
  EXPECT_FALSE(anim.GetBool("Knock"));  // consumed
  EXPECT_NEAR(anim.stateTime(), 0.1f, 1e-4f);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);  // Creak has no callback
  anim.Play("Opening");
  // The replay passes the Creak at time 0 again, still without a callback.
  anim.Advance(0.1f);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);  // said once

  anim.SetFloat("Wind", 9);
  anim.Advance(0.1f);
  EXPECT_TRUE(anim.IsInState("Closed"));
  anim.Play("Nowhere");
  EXPECT_TRUE(anim.IsInState("Closed"));
}

}  // namespace
}  // namespace engine
