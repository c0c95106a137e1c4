#pragma once
// The game window with its GL context: desktop GL 3.3 core, or GLES 3.0 on phones (and on desktop
// when asked, to try the phone path). Without a display (no DISPLAY / WAYLAND_DISPLAY, or
// `offscreen`) SDL's offscreen video driver renders into an EGL pbuffer, so screenshots and GL tests
// run on a headless machine (Mesa llvmpipe). Only one window at a time.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/vector2_int.h"
#include "engine/platform/platform_events.h"

namespace engine {

enum class GlApi {
  Auto,     // desktop GL 3.3 core, falling back to GLES 3.0 (GLES first on phones)
  Desktop,  // GL 3.3 core only
  ES,       // GLES 3.0 only
};

struct WindowSettings {
  std::string title = "Crumple";
  int width = 1280;  // window size in screen units (pixels on a normal-density display)
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless
  bool resizable = true;
  bool highDpi = true;  // full-resolution drawable on high-density displays
  bool vsync = true;
  bool offscreen = false;  // force the offscreen driver even with a display
  GlApi api = GlApi::Auto;
};

class Window {
 public:
  // nullptr, with the reason logged, when no window or context could be made.
  static std::unique_ptr<Window> Open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Vector2Int size() const;          // screen units
  Vector2Int drawableSize() const;  // pixels
  // Drawable pixels per screen unit (2 on a typical high-density display).
  float pixelDensity() const;

  bool fullscreen() const;
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  // Lets the display's screen saver and dimming run (true) or holds them off (false).
  void SetScreenSaverEnabled(bool enabled);
  bool screenSaverEnabled() const;
  bool vsync() const { return vsync_; }
  void SetVsync(bool vsync);

  bool isGles() const { return gles_; }
  bool isOffscreen() const { return offscreen_; }
  const std::string& videoDriver() const { return driver_; }
  const std::string& glDescription() const { return glDescription_; }
  // The GL driver draws on the CPU (llvmpipe and the like): every pixel is expensive.
  bool isSoftwareRenderer() const { return softwareRenderer_; }

  // Shows the frame drawn since the last call.
  void Present();
  // Pumps the OS event queue into `events()`. Returns false once the window was asked to close.
  bool PumpEvents();
  PlatformEvents& events() { return events_; }

 private:
  struct Impl;
  Window();
  std::unique_ptr<Impl> impl_;
  PlatformEvents events_;
  bool gles_ = false;
  bool offscreen_ = false;
  bool vsync_ = true;
  bool quit_ = false;
  std::string driver_;
  std::string glDescription_;
  bool softwareRenderer_ = false;
};

// Whether a GL_RENDERER string names a renderer that runs on the CPU.
bool IsSoftwareGlRenderer(std::string_view renderer);

}  // namespace engine
