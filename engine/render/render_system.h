#pragma once
// The rendering system: each frame (System::OnRender, after every OnLateFrame) it collects the live
// cameras, renderers and lights of the runtime, culls renderers against each camera, sorts the draw
// lists (opaque front to back, transparent back to front), fits the sun's shadow map to each camera,
// and hands the frame description to the backend. With the null backend (the default) all of that
// still runs, so visibility, bounds and particles behave the same headless.
#include <memory>
#include <vector>

#include "engine/render/frame_description.h"
#include "engine/render/frustum.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_settings.h"
#include "engine/run/system.h"

namespace engine {

class Renderer;

class RenderSystem : public System {
 public:
  RenderSettings settings;
  QualitySettings quality;

  // nullptr: the null backend.
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
  ~RenderSystem() override;

  RenderBackend& backend() { return *backend_; }
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  // The backend's target size as of the last frame (pixels).
  Vector2Int screenSize() const;

  // 2D pass: quads queued during a frame are drawn after every camera, in the order queued, then
  // dropped. Queue them in OnFrame or OnLateFrame.
  void DrawQuad(const Quad2D& quad) { pendingQuads_.push_back(quad); }

  void OnRender(Runtime& runtime) override;
  // Builds the frame description without drawing it (benchmarks, tools).
  const FrameDescription& BuildFrame(Runtime& runtime);
  const FrameDescription& lastFrame() const { return frame_; }

 private:
  class Context;
  struct Entry {
    Renderer* renderer;
    Bounds bounds;
    std::uint32_t layerBit;
  };
  void BuildCamera(CameraPass& pass, const Camera& camera, Context& context);
  void FitShadow(CameraPass& pass, const Camera& camera, Context& context);
  void PickLights(CameraPass& pass, const Frustum& frustum, Runtime& runtime);

  std::unique_ptr<RenderBackend> backend_;
  FrameDescription frame_;
  std::vector<Quad2D> pendingQuads_;
  std::vector<Entry> entries_;
  std::vector<DrawItem> scratch_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keys_;
  Vector2Int screenSize_{1280, 720};
  Light* sun_ = nullptr;
  size_t dynamicUsed_ = 0;
};

}  // namespace engine
