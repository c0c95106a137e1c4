#pragma once
// The seam between the backend-neutral renderer and a graphics API. The GL backend lives in
// engine/platform; the null backend draws nothing and serves headless runs and tests.
#include <cstdint>

#include "engine/core/vector2_int.h"
#include "engine/render/frame_description.h"

namespace engine {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Pixels of the default render target (the window's drawable area).
  virtual Vector2Int targetSize() const = 0;
  // Draws the frame. Does not present it: the platform swaps buffers.
  virtual void Render(const FrameDescription& frame) = 0;
  virtual const char* name() const = 0;
};

class NullRenderBackend final : public RenderBackend {
 public:
  Vector2Int size{1280, 720};  // what cameras see as the screen (pixels)

  Vector2Int targetSize() const override { return size; }
  void Render(const FrameDescription&) override { ++framesRendered_; }
  const char* name() const override { return "null"; }
  std::int64_t framesRendered() const { return framesRendered_; }

 private:
  std::int64_t framesRendered_ = 0;
};

}  // namespace engine
