/*
 * Checks the four bars around a camera viewport, first as plain rectangles, then as Image objects
 * that appear while a runtime steps its frames.
 */
#include "game/camera/camera_frame.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"

namespace game {
namespace {

TEST(CameraFrame, FourBarsAlongTheViewportEdgesInTopLeftCoordinates) {
  // A 400 x 300 viewport 100 px from the left and 50 px from the bottom of a 1280 x 720 screen.
  const auto bars = CameraFrame::Bars({100, 50, 400, 300}, 720, 5);
  // Viewport y counts up from the bottom of the screen, bar y down from the top: 720 - (300 + 50)
  // = 370. The bottom bar then starts at 370 + 295 = 665 and the right one at 100 + 400 - 5 = 495,
  // both inside the viewport.
  const float top = 720 - (300 + 50);
  const engine::Rect expected[] = {
      {100, top, 400, 5}, {100, top + 295, 400, 5}, {100, top, 5, 300}, {495, top, 5, 300}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars[static_cast<size_t>(i)].x, expected[i].x);
    EXPECT_EQ(bars[static_cast<size_t>(i)].y, expected[i].y);
    EXPECT_EQ(bars[static_cast<size_t>(i)].width, expected[i].width);
    EXPECT_EQ(bars[static_cast<size_t>(i)].height, expected[i].height);
  }
}

TEST(CameraFrame, WithoutATextureOneErrorAndNoBars) {
  engine::LogCapture log;
  engine::Runtime rt;
  engine::SceneObject& eye = rt.activeScene().CreateObject("Eye");
  eye.AddComponent<engine::Camera>();
  auto& frame = eye.AddComponent<CameraFrame>();
  // Five frames may log only one error in total, not one each.
  for (int i = 0; i < 5; ++i) rt.Frame(1 / 60.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Assign a Texture in the inspector."));
  EXPECT_TRUE(rt.FindAll<engine::Image>().empty());

  // The texture arrives after the failed frames, and a single further frame must produce all four
  // bars.
  frame.FrameTexture = engine::Texture::White();
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.FindAll<engine::Image>().size(), 4u);
}

}  // namespace
}  // namespace game
