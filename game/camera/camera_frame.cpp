/*
 * Lays four UI images along the edges of the camera's pixel rectangle, reading that rectangle
 * again every late frame so that the frame follows a viewport that changes. The images are built
 * once, on the first frame that has both a texture and a camera. Losing either one hides them, and
 * they reappear when it is back.
 */
#include "game/camera/camera_frame.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

std::array<engine::Rect, 4> CameraFrame::Bars(const engine::Rect& r, float screenHeight, float s) {
  // Converts from a bottom-left to a top-left origin: on a screen 1080 high, a viewport with y 540
  // and height 540 gets top 0.
  const float top = screenHeight - (r.height + r.y);
  return {engine::Rect{r.x, top, r.width, s}, engine::Rect{r.x, top + r.height - s, r.width, s},
          engine::Rect{r.x, top, s, r.height}, engine::Rect{r.x + r.width - s, top, s, r.height}};
}

void CameraFrame::MakeBars() {
  made_ = true;
  engine::SceneObject& overlay = scene().CreateObject("CameraFrame", &transform());
  auto& canvas = overlay.AddComponent<engine::Canvas>();
  canvas.scaleMode = engine::CanvasScaleMode::kConstantPixelSize;
  // At a fixed scale of 1 a canvas unit is one pixel, so the rectangles from Bars can be used
  // unchanged.
  canvas.scaleFactor = 1;
  overlay.AddComponent<engine::RectTransform>();
  for (auto& bar : bars_) {
    engine::SceneObject& o = scene().CreateObject("Bar", &overlay.transform());
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 1};  // top-left, like the screen coordinates
    bar = &o.AddComponent<engine::Image>();
  }
}

void CameraFrame::OnLateFrame() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!FrameTexture || !camera) {
    if (!warned_) {
      if (!camera)
        engine::Log::Error("[{0}] CameraFrame without Camera", object().name());
      else
        engine::Log::Error("Assign a Texture in the inspector.");
    }
    warned_ = true;
    for (auto& bar : bars_)
      if (engine::Image* image = bar.get()) image->object().SetActive(false);
    return;
  }
  if (!made_) MakeBars();
  const engine::Vector2Int screen = camera->screenSize();
  const auto rects = Bars(camera->pixelRect(), static_cast<float>(screen.y), FrameSize);
  for (size_t i = 0; i < bars_.size(); ++i) {
    engine::Image* image = bars_[i].get();
    if (!image) continue;
    image->object().SetActive(true);
    image->sprite = FrameTexture;
    auto* rect = image->GetComponent<engine::RectTransform>();
    // The anchor is the top-left corner and UI y grows upwards, so a distance down the screen is
    // negative.
    rect->anchoredPosition = {rects[i].x, -rects[i].y};
    rect->sizeDelta = {rects[i].width, rects[i].height};
  }
}

}  // namespace game
