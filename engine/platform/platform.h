#pragma once
// The windowed side of a run: opens the window and its GL renderer, and drives the runtime's frames
// with the real clock (or a fixed step for reproducible screenshots), presenting each frame. What the
// app calls:
//
//   auto platform = engine::Platform::Open(windowSettings);          // nullptr: no window possible
//   runtime.AddSystem(platform->CreateRenderSystem());                // before the first scene loads
//   return platform->Run(runtime, runSettings);
//
// The platform owns the GL backend; the render system only forwards to it, so the runtime and the
// platform may be destroyed in either order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/render_system.h"

namespace engine {

class GlBackend;
class Runtime;

struct RunSettings {
  std::optional<std::int64_t> frames;  // stop after this many frames
  std::string screenshotPath;          // non-empty: write frame `screenshotFrame` to this PNG, then stop;
                                       // the frames before it are simulated, not drawn
  std::int64_t screenshotFrame = 60;
  float fixedFrameDt = 0;          // > 0: every frame advances this much game time (s); 0: the real clock
  bool showFrameTime = false;      // a frame-time bar in the bottom-left corner
  float frameTimeLogInterval = 5;  // a frame-time log line this often (s); 0: none
};

class Platform {
 public:
  static std::unique_ptr<Platform> Open(const WindowSettings& settings);
  ~Platform();

  Window& window() { return *window_; }
  GlBackend& backend() { return *backend_; }
  // A render system that draws into this window.
  std::unique_ptr<RenderSystem> CreateRenderSystem();

  // Runs frames until the window closes, the runtime asks to quit, the frame limit or the
  // screenshot. Returns the process exit code: 0, or 1 when the screenshot could not be written.
  // F11 toggles fullscreen; focus changes reach Runtime::SetFocus.
  int Run(Runtime& runtime, const RunSettings& settings);

 private:
  Platform() = default;
  std::unique_ptr<Window> window_;
  std::shared_ptr<GlBackend> backend_;
  std::shared_ptr<bool> drawFrames_ = std::make_shared<bool>(true);  // false: render systems skip the GL draw
};

}  // namespace engine
