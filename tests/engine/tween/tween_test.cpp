// Tweens: easing curves, exact ends, loops, delays, kills, targets that die and the two clocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"

namespace engine {
namespace {

// A power of two: 0.25 s is exactly four frames.
constexpr float kDt = 0.0625f;

// Steps a whole runtime by fixed frames, so the tweens are driven as they are in a game. The frame
// length is exact in binary, so sums of frames hit ends such as 0.25 s without rounding, and tests
// can name the frame on which something happens.
class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  // Makes a new object on each call, even under the same default name, so a test that needs one
  // object twice has to keep the reference.
  SceneObject& Object(const char* name = "Box") { return rt.activeScene().CreateObject(name); }

  Runtime rt;
  // Must stay declared after the runtime: members are initialised in declaration order, and this
  // one registers the system with it.
  TweenSystem& tweens = rt.AddSystem(std::make_unique<TweenSystem>());
};

// The count of setter calls lets a test tell "not touched" from "set to the value it already had".
struct Slider : Component {
  float value = -1;
  int sets = 0;
  void SetValue(float v) {
    value = v;
    ++sets;
  }
  float Value() const { return value; }
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the curves by casting the index, which relies on the Ease values running from 0 without
  // gaps up to kEaseCount.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    // Exact comparison is deliberate: a curve that ends at 0.9999999 would fail here.
    EXPECT_EQ(EaseValue(e, 0), 0) << ToText(e);
    EXPECT_EQ(EaseValue(e, 1), 1) << ToText(e);
    EXPECT_EQ(EaseValue(e, -0.5f), 0) << ToText(e) << " clamps below";
    EXPECT_EQ(EaseValue(e, 2), 1) << ToText(e) << " clamps above";
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, MidValues) {
  struct Case {
    Ease ease;
    float t;
    float value;
  };
  // Values follow from the curve formulas. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and
  // OutCubic at 0.5 is 1 - 0.5 * 0.5 * 0.5 = 0.875.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 1 - std::cos(math::kPi / 4)},
      {Ease::OutSine, 0.5f, std::sin(math::kPi / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-6f) << ToText(c.ease);
  // The Back curves overshoot by about a tenth.
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0);
  // Samples the curve at 101 points, 0.01 apart, to find its highest value. The tolerance also
  // covers a true peak lying between two samples.
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
  EXPECT_NEAR(peak, 1.1f, 0.005f);
  EXPECT_NEAR(EaseValue(Ease::OutBack, 0.7f), 1.0802f, 1e-4f);
}

// The ends are decimals without an exact float form, where start + (end - start) can miss the end
// by a rounding step. Exact comparison therefore demands that the last step gives the target
// itself, also for curves that overshoot on the way.
TEST_F(TweenTest, EveryKindEndsExactlyOnItsTarget) {
  Slider& slider = Object().AddComponent<Slider>();
  Transform& box = Object().transform();
  float f = 0;
  int n = 0;
  Vector2 v2;
  tweens
      .To<float>(
          nullptr, [&](float v) { f = v; }, 0.1f, 0.7f, 0.3f)
      .SetEase(Ease::OutBack);
  tweens
      .To<int>(
          nullptr, [&](int v) { n = v; }, -3, 250, 0.3f)
      .SetEase(Ease::InOutSine);
  tweens.To<Vector2>(
      nullptr, [&](Vector2 v) { v2 = v; }, Vector2(0.1f, 3), Vector2(-7.3f, 0.2f), 0.3f);
  tweens.To(box, &Transform::SetLocalScale, Vector3(0.1f, 0.2f, 0.3f), Vector3(1.7f, 2.9f, 0.01f), 0.3f)
      .SetEase(Ease::InBack);
  tweens.To(box, &Transform::localPosition, &Transform::SetLocalPosition, Vector3(3.3f, -1.1f, 9.7f), 0.3f);
  tweens.To(slider, &Slider::SetValue, 0.0f, 0.9f, 0.3f).SetEase(Ease::InOutCubic);
  // 0.125 s of 0.3 s, so the int tween has to be somewhere between its ends, not waiting or
  // already finished.
  Frames(2);
  EXPECT_GT(n, -3);
  EXPECT_LT(n, 250);
  Frames(4);  // 0.375 s
  EXPECT_EQ(f, 0.7f);
  EXPECT_EQ(n, 250);
  EXPECT_TRUE(ExactlyEqual(v2, Vector2(-7.3f, 0.2f)));
  EXPECT_TRUE(ExactlyEqual(box.localScale(), Vector3(1.7f, 2.9f, 0.01f)));
  EXPECT_TRUE(ExactlyEqual(box.localPosition(), Vector3(3.3f, -1.1f, 9.7f)));
  EXPECT_EQ(slider.value, 0.9f);
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, GetterTweensStartFromTheValueWhenTheDelayEnds) {
  Slider& slider = Object().AddComponent<Slider>();
  slider.value = 2;
  // The delay lasts two frames and the play four. No start value is passed; it is read through the
  // getter.
  tweens.To(slider, &Slider::Value, &Slider::SetValue, 4.0f, 0.25f).SetEase(Ease::Linear).SetDelay(0.125f);
  Frames(1);
  EXPECT_EQ(slider.sets, 0) << "nothing is applied during the delay";
  slider.value = 3;  // moved by someone else meanwhile
  Frames(1);         // the delay ends: the play starts where the value is now
  EXPECT_EQ(slider.value, 3);
  Frames(1);  // 0.0625 s into the play
  // A quarter of the way from 3 to 4. Had the start been read when the tween was made, the value
  // would be 2.5.
  EXPECT_FLOAT_EQ(slider.value, 3.25f);
  Frames(3);
  EXPECT_EQ(slider.value, 4.0f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoTheirCount) {
  struct Case {
    const char* what;
    int loops;
    LoopType type;
    // Where two plays meet, Restart shows the start of the next play, so frame 4 gives 0 and not
    // 1. With Yoyo the frame at the turn gives 1, and the next one 0.75.
    std::vector<float> trace;  // value after each frame, 0.25 s per play, linear 0 -> 1
  };
  const Case cases[] = {
      {"once", 1, LoopType::Restart, {0.25f, 0.5f, 0.75f, 1}},
      {"restart twice", 2, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}},
      {"yoyo twice ends at the start", 2, LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
      {"yoyo three times ends at the end",
       3,
       LoopType::Yoyo,
       {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    std::vector<float> trace;
    int completions = 0;
    float value = 0;
    TweenHandle h = tweens
                        .To<float>(
                            nullptr, [&](float v) { value = v; }, 0, 1, 0.25f)
                        .SetEase(Ease::Linear)
                        .SetLoops(c.loops, c.type)
                        .OnUpdate([&] { trace.push_back(value); })
                        .OnComplete([&] { ++completions; })
                        .handle();
    // Stops one frame short of the end, where the tween must still be active. Of the three frames
    // after it, the first finishes the tween, and the other two would lengthen the trace if it
    // went on updating.
    Frames(static_cast<int>(c.trace.size()) - 1);
    EXPECT_TRUE(tweens.IsActive(h)) << c.what;
    EXPECT_EQ(completions, 0) << c.what;
    Frames(3);
    EXPECT_EQ(trace, c.trace) << c.what;
    EXPECT_EQ(completions, 1) << c.what;
    EXPECT_FALSE(tweens.IsActive(h)) << c.what;
  }
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
  float value = 0;
  bool completed = false;
  TweenHandle h = tweens
                      .To<float>(
                          nullptr, [&](float v) { value = v; }, 0, 1, 0.25f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { completed = true; })
                      .handle();
  // 4002 frames are 1000 full plays plus two frames. Counting from zero, play 1000 is even and
  // runs forward, so the value is 0.5 and then 0.75.
  Frames(1000 * 4 + 2);  // a thousand plays and a half, each way
  EXPECT_TRUE(tweens.IsActive(h));
  EXPECT_FALSE(completed);
  EXPECT_FLOAT_EQ(value, 0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(value, 0.75f) << "an even play runs forward";
  // An endless tween has no last play, yet completing it still has a result: here the value goes
  // to 1 and the completion callback runs.
  EXPECT_TRUE(tweens.Kill(h, /*complete=*/true));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, KillByHandleStopsWithOrWithoutCompleting) {
  float a = 0, b = 0;
  int completions = 0;
  TweenHandle ha = tweens
                       .To<float>(
                           nullptr, [&](float v) { a = v; }, 0, 10, 1)
                       .OnComplete([&] { ++completions; })
                       .handle();
  TweenHandle hb = tweens
                       .To<float>(
                           nullptr, [&](float v) { b = v; }, 0, 10, 1)
                       .OnComplete([&] { ++completions; })
                       .handle();
  Frames(2);
  const float where = a;
  EXPECT_TRUE(tweens.Kill(ha));
  EXPECT_TRUE(tweens.Kill(hb, /*complete=*/true));
  EXPECT_EQ(b, 10);
  // The one completion belongs to the second tween. A plain kill runs no completion callback.
  EXPECT_EQ(completions, 1);
  Frames(20);
  EXPECT_EQ(a, where) << "a killed tween stays where it was";
  EXPECT_EQ(completions, 1);
  // A handle that outlived its tween is harmless to use: the call reports false, as it does for a
  // default handle.
  EXPECT_FALSE(tweens.Kill(ha)) << "already gone";
  EXPECT_FALSE(tweens.Kill(TweenHandle{}));
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
  Slider& a = Object("A").AddComponent<Slider>();
  Slider& b = Object("B").AddComponent<Slider>();
  tweens.To(a, &Slider::SetValue, 0.0f, 1.0f, 1);
  tweens.To(a.transform(), &Transform::SetLocalScale, Vector3::One(), Vector3::Zero(), 1);  // another target
  auto doubled = [&](float v) { a.value = v * 2; };
  tweens.To(&a, doubled, 0.0f, 1.0f, 1);  // owned by a
  tweens.To(b, &Slider::SetValue, 0.0f, 1.0f, 1);
  Frames(1);
  // Two of the four match: the setter tween and the lambda owned by the same component. The scale
  // tween belongs to the Transform, a different target on the same object, so it survives with the
  // other slider's tween.
  EXPECT_EQ(tweens.KillTarget(a), 2);
  const float aWas = a.value;
  Frames(4);
  EXPECT_EQ(a.value, aWas);
  EXPECT_GT(b.value, 0);
  EXPECT_EQ(tweens.activeCount(), 2);
  EXPECT_EQ(tweens.KillTarget(b, /*complete=*/true), 1);
  EXPECT_EQ(b.value, 1);
  tweens.KillAll();
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ATweenOnADestroyedTargetStopsWithoutCallbacks) {
  Slider& s = Object().AddComponent<Slider>();
  int updates = 0;
  bool completed = false;
  TweenHandle h = tweens.To(s, &Slider::SetValue, 0.0f, 1.0f, 0.5f)
                      .OnUpdate([&] { ++updates; })
                      .OnComplete([&] { completed = true; })
                      .handle();
  Frames(2);
  EXPECT_EQ(updates, 2);
  // Checked before another frame runs, so the handle must notice the dead target by itself and not
  // wait for the next update.
  rt.activeScene().Destroy(s.object());
  EXPECT_FALSE(tweens.IsActive(h)) << "gone the moment its target is";
  Frames(20);
  EXPECT_EQ(updates, 2);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens.activeCount(), 0);
  // Asking for completion does not bring the tween back, as its setter would have no object to act
  // on.
  EXPECT_FALSE(tweens.Kill(h, true));

  // A scene load takes its objects' tweens with it; a tween without a target lives on.
  rt.scenes().Add(0, "Next", [](Scene&) {});
  Slider& old = Object().AddComponent<Slider>();
  tweens.To(old, &Slider::SetValue, 0.0f, 1.0f, 0.5f);
  float free = 0;
  tweens.To<float>(
      nullptr, [&](float v) { free = v; }, 0, 1, 0.5f);
  // One frame follows the load before counting. The survivor is the tween with a null target, and
  // it must still be advancing.
  rt.LoadScene(0);
  Frames(1);
  EXPECT_EQ(tweens.activeCount(), 1);
  EXPECT_GT(free, 0);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  float game = 0, real = 0;
  bool realDone = false;
  tweens
      .To<float>(
          nullptr, [&](float v) { game = v; }, 0, 1, 0.25f)
      .SetEase(Ease::Linear);
  tweens
      .To<float>(
          nullptr, [&](float v) { real = v; }, 0, 1, 0.25f)
      .SetEase(Ease::Linear)
      .SetRealTime()
      .OnComplete([&] { realDone = true; });
  // With the scale at 0, game time stands still while real time goes on: two frames are 0.125 s,
  // half of the 0.25 s play.
  rt.time().setTimeScale(0);
  Frames(2);
  EXPECT_EQ(game, 0);
  EXPECT_FLOAT_EQ(real, 0.5f);
  Frames(2);
  EXPECT_TRUE(realDone);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(tweens.activeCount(), 1);
  rt.time().setTimeScale(0.5f);
  // At half scale two frames give 0.0625 s of game time, a quarter of the play. The paused tween
  // continues from 0 without catching up.
  Frames(2);
  EXPECT_FLOAT_EQ(game, 0.25f) << "half speed";
}

TEST_F(TweenTest, ATweenMadeInACallbackStartsNextFrame) {
  float first = 0, second = 0;
  tweens
      .To<float>(
          nullptr, [&](float v) { first = v; }, 0, 1, 0.125f)
      .SetEase(Ease::Linear)
      .OnComplete([&] {
        // Added while the system is working through its tweens, at the end of the second frame's
        // play. It must not be stepped in that same frame, so its value stays 0 until the third
        // frame takes it to 0.25.
        tweens
            .To<float>(
                nullptr, [&](float v) { second = v; }, 0, 1, 0.25f)
            .SetEase(Ease::Linear);
      });
  Frames(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(second, 0.25f);
}

}  // namespace
}  // namespace engine
