#pragma once
// The OpenGL renderer (GL 3.3 core / GLES 3.0), a forward renderer: per camera a shadow map pass for
// the sun, opaque draws front to back, the sky gradient at the far plane, transparent draws back to
// front; then the 2D quads over the whole target. MSAA and the quality level's resolution scale
// render the 3D scene into an offscreen target that is resolved into the window. Small meshes that
// draw alike are merged into few draws (draw_batcher.h); a quality level without per-pixel lighting
// draws lit surfaces with the per-vertex shader. Needs the window's context current on the calling
// thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

class Window;

struct GlFrameStats {
  int drawCalls = 0;
  int shadowDrawCalls = 0;
  std::int64_t triangles = 0;  // drawn, shadow pass included
  int meshUploads = 0;       // whole-mesh uploads this frame
  int meshRangeUploads = 0;  // partial re-uploads this frame
  std::int64_t uploadedBytes = 0;
};

class GlBackend final : public RenderBackend {
 public:
  explicit GlBackend(Window& window);
  ~GlBackend() override;

  Vector2Int targetSize() const override;
  void Render(const FrameDescription& frame) override;
  const char* name() const override { return "gl"; }

  // The window's pixels as drawn by the last Render (call before Window::Present): RGBA, rows top
  // to bottom.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
  // Writes them to a PNG file; false (with an error logged) when that fails.
  bool SaveScreenshot(const std::string& path) const;

  const GlFrameStats& stats() const;
  std::int64_t framesRendered() const;  // Render calls since the backend started
  bool ok() const;                      // shaders compiled; Render draws nothing otherwise

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
