#include "engine/platform/platform.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/gl_backend.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {
// Forwards to the platform's GL backend while it lives and the run loop wants the frame drawn; after
// that it draws nothing.
class ForwardingBackend final : public RenderBackend {
 public:
  ForwardingBackend(std::weak_ptr<GlBackend> target, std::shared_ptr<const bool> draw)
      : target_(std::move(target)), draw_(std::move(draw)) {}
  Vector2Int targetSize() const override {
    auto t = target_.lock();
    return t ? t->targetSize() : Vector2Int{1280, 720};
  }
  void Render(const FrameDescription& frame) override {
    if (!*draw_) return;
    if (auto t = target_.lock()) t->Render(frame);
  }
  const char* name() const override { return "gl"; }

 private:
  std::weak_ptr<GlBackend> target_;
  std::shared_ptr<const bool> draw_;
};

constexpr int kScancodeF11 = 68;  // USB HID usage id
}  // namespace

std::unique_ptr<Platform> Platform::Open(const WindowSettings& settings) {
  std::unique_ptr<Platform> p(new Platform());
  p->window_ = Window::Open(settings);
  if (!p->window_) return nullptr;
  p->backend_ = std::make_shared<GlBackend>(*p->window_);
  if (!p->backend_->ok()) {
    Log::Error("Platform: the GL renderer did not start");
    return nullptr;
  }
  return p;
}

Platform::~Platform() {
  backend_.reset();  // GL resources go while the context is still there
  window_.reset();
}

std::unique_ptr<RenderSystem> Platform::CreateRenderSystem() {
  return std::make_unique<RenderSystem>(std::make_unique<ForwardingBackend>(backend_, drawFrames_));
}

int Platform::Run(Runtime& runtime, const RunSettings& settings) {
  using Clock = std::chrono::steady_clock;
  RenderSystem* renderSystem = runtime.GetSystem<RenderSystem>();
  if (!renderSystem) Log::Warning("Platform: the runtime has no RenderSystem; the window stays black");

  const int listener = window_->events().Add([&](const PlatformEvent& e) {
    switch (e.type) {
      case PlatformEventType::FocusGained:
      case PlatformEventType::Foreground:
        runtime.SetFocus(true);
        break;
      case PlatformEventType::FocusLost:
      case PlatformEventType::Background:
        runtime.SetFocus(false);
        break;
      case PlatformEventType::KeyDown:
        if (e.scancode == kScancodeF11 && !e.repeat) window_->ToggleFullscreen();
        break;
      default:
        break;
    }
  });

  FrameTimer timer;
  timer.logInterval = settings.frameTimeLogInterval;
  int exitCode = 0;
  auto last = Clock::now();
  std::optional<bool> screenSleepAllowed;  // as last applied; SDL's own start-up default is not ours
  while (true) {
    if (!window_->PumpEvents()) {
      runtime.RequestQuit();
      break;
    }
    const auto now = Clock::now();
    const float realDt = std::chrono::duration<float>(now - last).count();
    last = now;

    if (settings.showFrameTime && renderSystem) {
      // Bar of the last frame time; full width is 33 ms, the notch marks 16.7 ms.
      const float unit = window_->pixelDensity();
      const float full = 200 * unit, height = 6 * unit, x = 8 * unit, y = 8 * unit;
      const float ms = timer.lastMs();
      const Color c = ms <= 17.5f ? Color(0.2f, 0.9f, 0.3f, 0.9f)
                      : ms <= 34  ? Color(1, 0.8f, 0.1f, 0.9f)
                                  : Color(1, 0.2f, 0.2f, 0.9f);
      const Rect whole(0, 0, 1, 1);
      renderSystem->DrawQuad(Quad2D::FromRect(Rect(x, y, full, height), whole, nullptr, Color(0, 0, 0, 0.5f)));
      renderSystem->DrawQuad(Quad2D::FromRect(Rect(x, y, full * math::Clamp01(ms / 33.3f), height), whole, nullptr, c));
      renderSystem->DrawQuad(
          Quad2D::FromRect(Rect(x + full * 0.5f, y - unit, unit, height + 2 * unit), whole, nullptr, Color::White()));
    }

    // A screenshot run simulates every frame but draws only the one it saves: the pictures cost a
    // frame each, not the whole run. The frame description is still built, so the game sees the same
    // visibility either way.
    const bool saving = !settings.screenshotPath.empty();
    *drawFrames_ = !saving || runtime.time().frameCount() + 1 >= settings.screenshotFrame;
    runtime.Frame(settings.fixedFrameDt > 0 ? settings.fixedFrameDt : realDt);
    *drawFrames_ = true;
    if (screenSleepAllowed != runtime.screen().sleepAllowed) {
      screenSleepAllowed = runtime.screen().sleepAllowed;
      window_->SetScreenSaverEnabled(*screenSleepAllowed);
    }
    const std::int64_t frame = runtime.time().frameCount();
    if (!settings.screenshotPath.empty() && frame >= settings.screenshotFrame) {
      exitCode = backend_->SaveScreenshot(settings.screenshotPath) ? 0 : 1;
      break;
    }
    if (!saving) window_->Present();
    timer.Add(realDt, backend_->stats().drawCalls);
    if (runtime.quitRequested() || (settings.frames && frame >= *settings.frames)) break;

    // Without vsync doing it, pace to the target frame rate.
    const int target = renderSystem ? renderSystem->quality.targetFrameRate : -1;
    if (target > 0 && (!window_->vsync() || window_->isOffscreen()) && settings.fixedFrameDt <= 0) {
      const auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
      std::this_thread::sleep_until(next);
    }
  }
  window_->events().Remove(listener);
  return exitCode;
}

}  // namespace engine
