// The shipped dashboard template in the free-drive scene: the time-scale keys show a notice.
#include "content/hud/dashboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/player/game_controller.h"

namespace content {
namespace {

// A file that cannot be opened gives an empty string rather than an error, so a wrong path shows
// up only later, in whatever parses the text.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Dashboard, TheTimeScaleKeysFlashTheScaleOverTheDrive) {
  engine::LogCapture cap;
  engine::Runtime rt;
  auto& input = rt.AddSystem(std::make_unique<engine::Input>());
  input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
  // The input system owns the source; the reference is kept so the key events can be loaded
  // further down, before the first frame runs.
  auto& script = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(rt);
  // Two separate taps of "-": each key is held for one frame and released before the next, so the
  // second counts as a new press.
  ASSERT_TRUE(script.Load(R"({"events": [
    {"frame": 10, "type": "key", "key": "-", "down": true},
    {"frame": 11, "type": "key", "key": "-", "down": false},
    {"frame": 12, "type": "key", "key": "-", "down": true},
    {"frame": 13, "type": "key", "key": "-", "down": false}
  ]})"));
  ASSERT_TRUE(rt.LoadScene(3));
  rt.Frame(1 / 60.0f);
  game::GameController* gc = game::GameController::Instance(rt);
  ASSERT_NE(gc, nullptr);
  engine::Text* notice = gc->TimeScaleText.get();
  ASSERT_NE(notice, nullptr) << "the dashboard carries the time-scale text";
  // Hidden before the first tap, so the later active check can only pass if the notice was
  // switched on during the frames in between.
  EXPECT_FALSE(notice->object().activeInHierarchy());

  // With the frame above this makes 15, enough to play the last event at frame 13 and still catch
  // the notice at full alpha.
  for (int frame = 0; frame < 14; ++frame) rt.Frame(1 / 60.0f);
  EXPECT_NEAR(rt.time().timeScale(), 0.8f, 1e-4f);
  EXPECT_TRUE(notice->object().activeInHierarchy());
  EXPECT_EQ(notice->text, "Time scale: 0.80");
  EXPECT_EQ(notice->color.a, 1.0f);
  // 180 frames at 1/60 s are 3 s, or 2.4 s when scaled by 0.8; the fade must finish within that.
  for (int frame = 0; frame < 180; ++frame) rt.Frame(1 / 60.0f);
  EXPECT_EQ(notice->color.a, 0.0f) << "gone after a moment";
  EXPECT_NEAR(rt.time().timeScale(), 0.8f, 1e-4f) << "while the slow motion goes on";
  rt.time().setTimeScale(1.0f);
}

}  // namespace
}  // namespace content
