// The windowed run loop, offscreen: what it applies from the runtime after each frame.
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>

#include "engine/platform/gl_backend.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

TEST(Platform, RunAppliesTheRuntimesScreenSleepRequest) {
  WindowSettings ws;
  ws.width = 160, ws.height = 120, ws.offscreen = true, ws.vsync = false;
  auto platform = Platform::Open(ws);
  ASSERT_NE(platform, nullptr);
  Runtime runtime;
  runtime.AddSystem(platform->CreateRenderSystem());
  RunSettings rs;
  rs.frames = 2;
  rs.fixedFrameDt = 1 / 60.0f;
  rs.frameTimeLogInterval = 0;
  for (const bool sleepAllowed : {false, true, false}) {
    runtime.screen().sleepAllowed = sleepAllowed;
    rs.frames = runtime.time().frameCount() + 2;
    ASSERT_EQ(platform->Run(runtime, rs), 0);
    EXPECT_EQ(platform->window().screenSaverEnabled(), sleepAllowed);
  }
}

// A screenshot run simulates every frame up to the saved one but draws only that one; a plain run
// draws every frame it runs.
TEST(Platform, ScreenshotRunDrawsOnlyTheSavedFrame) {
  struct Case {
    const char* name;
    bool screenshot;
    std::int64_t frames;  // the screenshot frame, or the frame limit
    std::int64_t drawn;
  };
  const Case cases[] = {
      {"screenshot at frame 25", true, 25, 1},
      {"screenshot at frame 1", true, 1, 1},
      {"plain run of 6 frames", false, 6, 6},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("crumple_platform_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSettings ws;
    ws.width = 160, ws.height = 120, ws.offscreen = true, ws.vsync = false;
    auto platform = Platform::Open(ws);
    ASSERT_NE(platform, nullptr);
    Runtime runtime;
    runtime.AddSystem(platform->CreateRenderSystem());
    RunSettings rs;
    rs.fixedFrameDt = 1 / 60.0f;
    rs.frameTimeLogInterval = 0;
    const std::filesystem::path png = dir / "shot.png";
    std::filesystem::remove(png);
    if (c.screenshot) {
      rs.screenshotPath = png.string();
      rs.screenshotFrame = c.frames;
    } else {
      rs.frames = c.frames;
    }
    ASSERT_EQ(platform->Run(runtime, rs), 0);
    EXPECT_EQ(runtime.time().frameCount(), c.frames);
    EXPECT_EQ(platform->backend().framesRendered(), c.drawn);
    EXPECT_EQ(std::filesystem::exists(png), c.screenshot);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
