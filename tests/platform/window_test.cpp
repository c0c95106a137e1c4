// What the window tells about the GL driver it got.
#include "engine/platform/window.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Window, SoftwareRenderersAreToldFromGpus) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // A match on LLVM would be too broad: the Radeon string contains it just as llvmpipe does, yet
  // is a GPU. The ANGLE string shows that the telling name may sit in the middle.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Google SwiftShader", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
      {"GDI Generic", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"Mali-G78", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSoftwareGlRenderer(c.renderer), c.software) << c.renderer;
}

TEST(Window, OffscreenWindowReportsItsRenderer) {
  WindowSettings ws;
  ws.width = 64, ws.height = 64, ws.offscreen = true, ws.vsync = false;
  auto window = Window::Open(ws);
  ASSERT_NE(window, nullptr);
  // Which driver answers depends on the machine, so the window is compared with the function's
  // verdict on its own description and not with a fixed value.
  EXPECT_EQ(window->isSoftwareRenderer(), IsSoftwareGlRenderer(window->glDescription()));
}

}  // namespace
}  // namespace engine
