/*
 * Checks the input queries shared by player code: the escape key, the pointer nearest to a point,
 * the accelerometer and the gamepad list. A scripted source feeds one frame at a time, and the
 * helper is then asked about the state which that frame left behind.
 */
#include "game/player/input_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/run/runtime.h"

namespace game {
namespace {

// Runs the test's feed at the next poll, then nothing until given another.
struct Feed : engine::InputSource {
  // Runs once: Poll clears it after use, so a later frame cannot repeat the same events.
  std::function<void(engine::Input&)> next;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next) next(in);
    next = nullptr;
  }
};

struct InputRig {
  explicit InputRig(bool mobile = false) {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    input->mobilePlatform = mobile;
    feed = &input->AddSource(std::make_unique<Feed>());
  }
  // Without an argument the function is empty and the frame brings no new events. Keys set earlier
  // stay as they were.
  void Frame(std::function<void(engine::Input&)> f = nullptr) {
    feed->next = std::move(f);
    rt.Frame(1 / 60.0f);
  }
  engine::Runtime rt;
  engine::Input* input = nullptr;
  Feed* feed = nullptr;
};

TEST(InputHelper, EscapeCountsOnlyInTheFrameItWentDown) {
  InputRig r;
  r.Frame([](engine::Input& in) { in.SetKey(engine::KeyCode::Escape, true); });
  EXPECT_TRUE(InputHelper::EscapeWasPresed(*r.input));
  r.Frame();
  EXPECT_FALSE(InputHelper::EscapeWasPresed(*r.input)) << "still held";
  r.Frame([](engine::Input& in) { in.SetKey(engine::KeyCode::Escape, false); });
  EXPECT_FALSE(InputHelper::EscapeWasPresed(*r.input));
}

TEST(InputHelper, NearestTouchOnAPhoneAndTheMouseElsewhere) {
  struct Case {
    const char* what;
    bool mobile;
    std::vector<engine::Vector2> touches;
    engine::Vector2 expected;
  };
  const engine::Vector2 mouse{7, 9};
  const engine::Vector2 pos{100, 100};
  // Seen from (100, 100), the squared distances of the two touches are 200² + 60² = 43600 and 20²
  // + 10² = 500, so the second wins. In the tie both are 10 away, and a later touch has to be
  // strictly nearer to replace the first.
  for (const Case& c : {Case{"no touch", true, {}, {0, 0}}, Case{"one touch", true, {{300, 40}}, {300, 40}},
                        Case{"the nearer of two", true, {{300, 40}, {120, 90}}, {120, 90}},
                        Case{"equally near: the first", true, {{110, 100}, {90, 100}}, {110, 100}},
                        Case{"desktop: the mouse", false, {{120, 90}}, mouse}}) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, so that touches begun in one do not count in the next.
    InputRig r(c.mobile);
    r.Frame([&](engine::Input& in) {
      in.SetMousePosition(mouse);
      for (size_t i = 0; i < c.touches.size(); ++i) in.BeginTouch(static_cast<int>(i), c.touches[i]);
    });
    const engine::Vector2 got = InputHelper::GetNearestTouchPosition(*r.input, pos);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
  }
}

TEST(InputHelper, AccelerometerReadsZeroWithoutOneAndNoGamePadsAreNamed) {
  InputRig r(true);
  r.Frame();
  EXPECT_EQ(InputHelper::GetAccelerometerData(*r.input).sqrMagnitude(), 0.0f);
  r.Frame([](engine::Input& in) { in.SetAcceleration({0.25f, 0, -0.9f}); });
  EXPECT_FLOAT_EQ(InputHelper::GetAccelerometerData(*r.input).x, 0.25f);
  // Filled beforehand to show that the list is emptied even when there is nothing to put in it.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(InputHelper::GetGamepadNames(names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(InputHelper::InputSupportSplitScreen());
}

}  // namespace
}  // namespace game
