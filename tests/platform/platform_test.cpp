// The windowed run loop, offscreen: what it applies from the runtime after each frame.
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
