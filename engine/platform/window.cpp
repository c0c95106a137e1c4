/*
 * Brings up SDL video, a window and a GL context together, and takes them down together in the
 * destructor. Open picks the video driver, tries the allowed GL flavours in turn and returns a
 * Window only if the context is recent enough. After that the owner calls PumpEvents and Present
 * repeatedly. PumpEvents hands out each SDL event raw and then, if it is a known kind, as a
 * PlatformEvent in bottom-left pixel coordinates.
 */
#include "engine/platform/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

// Keeps SDL's types out of the header. Either pointer may be null while Open is still working or
// has failed, and the destructor allows for that.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

namespace {
// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Must run before SDL_CreateWindow, because SDL chooses the window's pixel format from these
// attributes. The reset clears what an earlier attempt asked for.
void SetContextAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Packs SDL's modifier state into bits, left and right keys alike: Shift 1, Ctrl 2, Alt 4, GUI 8.
// Ctrl with Shift gives 3.
int Modifiers(Uint16 mod) {
  int m = 0;
  if (mod & KMOD_SHIFT) m |= 1;
  if (mod & KMOD_CTRL) m |= 2;
  if (mod & KMOD_ALT) m |= 4;
  if (mod & KMOD_GUI) m |= 8;
  return m;
}
// The GL driver keeps a few allocations of its own past the context (Mesa's, not ours), and SDL
// unloads it at exit, so a leak checker would see them with no library to name. Pinned, they stay
// attributable: the sanitizer build suppresses exactly those, by library (tests/lsan.supp).
int PinGlDriver(dl_phdr_info* info, size_t, void*) {
  const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
  for (std::string_view driver : {"/dri/", "libEGL", "libGL", "libglapi", "libLLVM", "libgallium"})
    if (name.find(driver) != std::string_view::npos) {
      // NOLOAD limits this to a library that is already loaded, and NODELETE keeps it mapped from
      // then on. The handle is not needed, since the flag is the whole purpose.
      dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
      break;
    }
  // Zero tells dl_iterate_phdr to go on to the next library.
  return 0;
}

}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Window> Window::Open(const WindowSettings& s) {
  // A driver named in the environment wins over both the `offscreen` setting and the missing
  // display. The hints are set before SDL_Init, which is where the driver is chosen.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if ((s.offscreen || !HasDisplay()) && !(forced && *forced)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, s.highDpi ? "0" : "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("Window: SDL video did not start: {0}", SDL_GetError());
    return nullptr;
  }
  // From here on the Window owns SDL, so each early return below also cleans up through its
  // destructor.
  std::unique_ptr<Window> w(new Window());
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // Taken from the driver SDL really started, not from the request, since the environment may have
  // chosen another.
  w->offscreen_ = w->driver_ == "offscreen";

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!w->offscreen_) {
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }

#if defined(__ANDROID__) || defined(__IPHONEOS__)
  const bool preferEs = true;
#else
  const bool preferEs = false;
#endif
  // Flavours in order of preference, true meaning GLES. Auto on a desktop gives {false, true}: GL
  // 3.3 core first, then GLES 3.0.
  std::vector<bool> attempts;
  if (s.api == GlApi::Desktop)
    attempts = {false};
  else if (s.api == GlApi::ES)
    attempts = {true};
  else
    attempts = {preferEs, !preferEs};

  // Each attempt needs a window of its own, because the attributes are fixed when the window is
  // created.
  for (bool gles : attempts) {
    SetContextAttributes(gles);
    w->impl_->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(s.width, 1), std::max(s.height, 1), flags);
    if (!w->impl_->window) {
      Log::Warning("Window: cannot create a {0} window: {1}", gles ? "GLES" : "GL", SDL_GetError());
      continue;
    }
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (w->impl_->context) {
      w->gles_ = gles;
      break;
    }
    Log::Warning("Window: no {0} context: {1}", gles ? "GLES 3.0" : "GL 3.3 core", SDL_GetError());
    SDL_DestroyWindow(w->impl_->window);
    // Nulled so that the destructor does not destroy it a second time if no attempt is left.
    w->impl_->window = nullptr;
  }
  if (!w->impl_->context) {
    Log::Error("Window: no usable GL context (driver {0})", w->driver_);
    return nullptr;  // the destructor quits SDL
  }
  // epoxy and the glGetString calls below query the current context, so it has to be current
  // first.
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // epoxy gives ten times the major version plus the minor, so 3.3 is 33. A version of 30 passes
  // for GLES but not for desktop GL.
  const int version = epoxy_gl_version();
  if (version < 30 || (!w->gles_ && version < 33)) {
    Log::Error("Window: GL {0}.{1} is too old", version / 10, version % 10);
    return nullptr;
  }
  // Done once the context exists, when the driver's libraries have been loaded and can be found.
  dl_iterate_phdr(PinGlDriver, nullptr);
  w->SetVsync(s.vsync);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->glDescription_ = Format("{0} on {1}", reinterpret_cast<const char*>(glGetString(GL_VERSION)), renderer);
  w->softwareRenderer_ = IsSoftwareGlRenderer(renderer ? renderer : "");
  const Vector2Int d = w->drawableSize();
  Log::Info("Window: {0}x{1} pixels, {2}, video driver {3}", d.x, d.y, w->glDescription_, w->driver_);
  return w;
}

bool IsSoftwareGlRenderer(std::string_view renderer) {
  // Mesa's CPU rasterisers, Google's, and Microsoft's fallback; matched without letter case.
  static constexpr std::string_view kNames[] = {
      "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic", "basic render",
  };
  std::string lower(renderer);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A substring is enough, as drivers add details: "llvmpipe (LLVM, 256 bits)" matches "llvmpipe".
  for (std::string_view name : kNames)
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

// The context goes before its window, and SDL itself last. Also runs for a Window that Open gave
// up on.
Window::~Window() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_Quit();
}

Vector2Int Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {w, h};
}

// Falls back to the window size when SDL gives no drawable size, and never returns less than 1x1,
// so callers can divide by it.
Vector2Int Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(impl_->window, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

// Measured on the width: 2560 pixels over 1280 units gives 2. A window without width counts as 1.
float Window::pixelDensity() const {
  const Vector2Int s = size(), d = drawableSize();
  return s.x > 0 ? static_cast<float>(d.x) / static_cast<float>(s.x) : 1.0f;
}

bool Window::fullscreen() const {
  // The desktop-fullscreen flag contains the plain fullscreen bit as well, so the whole mask is
  // compared; a non-zero test would also accept exclusive fullscreen.
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::SetFullscreen(bool on) {
  if (offscreen_) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning("Window: fullscreen switch failed: {0}", SDL_GetError());
}

void Window::SetScreenSaverEnabled(bool enabled) {
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool Window::screenSaverEnabled() const {
  return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void Window::SetVsync(bool on) {
  // Records what was asked for, even if the driver refuses it below.
  vsync_ = on;
  // Adaptive vsync where there is one (a late frame tears instead of waiting a whole refresh).
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached when vsync is being turned off or the adaptive mode was refused. Only a failure to
  // turn it on is logged.
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) Log::Warning("Window: vsync unavailable: {0}", SDL_GetError());
}

void Window::Present() {
  SDL_GL_SwapWindow(impl_->window);
}

// Positions are scaled to pixels and flipped to a bottom-left origin. With 1280x720 units and
// 2560x1440 pixels, the mouse at (100, 50) becomes (200, 1440 - 100) = (200, 1340); vertical
// movement changes sign for the same reason.
bool Window::PumpEvents() {
  const Vector2Int s = size(), d = drawableSize();
  const float sx = s.x > 0 ? static_cast<float>(d.x) / s.x : 1.0f, sy = s.y > 0 ? static_cast<float>(d.y) / s.y : 1.0f;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Raw listeners, such as SdlInputSource's, get every event first, including kinds the switch
    // does not know. The pointer is to a local that the next event overwrites, so they must copy
    // what they keep.
    events_.DispatchRaw(&e);
    PlatformEvent p;
    bool known = true;
    switch (e.type) {
      case SDL_QUIT:
        p.type = PlatformEventType::Quit;
        // Never reset, so every later call returns false as well.
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Measured again because the event carries screen units, while listeners are given
          // pixels.
          const Vector2Int now = drawableSize();
          p.type = PlatformEventType::WindowResized;
          p.width = now.x, p.height = now.y;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          p.type = PlatformEventType::FocusGained;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          p.type = PlatformEventType::FocusLost;
        } else {
          known = false;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        p.type = e.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
        // The scancode is the key's position, the keycode what the current layout puts there.
        p.scancode = e.key.keysym.scancode;
        p.keycode = e.key.keysym.sym;
        p.modifiers = Modifiers(e.key.keysym.mod);
        p.repeat = e.key.repeat != 0;
        break;
      case SDL_TEXTINPUT:
        p.type = PlatformEventType::TextInput;
        p.text = e.text.text;
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) known = false;  // touches arrive as touches
        p.type = PlatformEventType::PointerMove;
        p.x = e.motion.x * sx, p.y = d.y - e.motion.y * sy;
        p.dx = e.motion.xrel * sx, p.dy = -e.motion.yrel * sy;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // `known` only stops the translated event; the raw one has already gone out.
        if (e.button.which == SDL_TOUCH_MOUSEID) known = false;
        p.type = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
        // Stays in SDL's numbering (left 1, middle 2, right 3), unlike the button numbers Input
        // receives.
        p.button = e.button.button;
        p.x = e.button.x * sx, p.y = d.y - e.button.y * sy;
        break;
      case SDL_MOUSEWHEEL:
        p.type = PlatformEventType::Wheel;
        p.dx = e.wheel.preciseX, p.dy = e.wheel.preciseY;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        p.type = e.type == SDL_FINGERDOWN ? PlatformEventType::TouchDown
                 : e.type == SDL_FINGERUP ? PlatformEventType::TouchUp
                                          : PlatformEventType::TouchMove;
        p.fingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
        // Finger coordinates run 0..1 from the top, so 0.25 in a drawable 1440 high becomes 0.75 *
        // 1440 = 1080 from the bottom.
        p.x = e.tfinger.x * d.x, p.y = (1 - e.tfinger.y) * d.y;
        p.dx = e.tfinger.dx * d.x, p.dy = -e.tfinger.dy * d.y;
        p.pressure = e.tfinger.pressure;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        p.type = PlatformEventType::Background;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        p.type = PlatformEventType::Foreground;
        break;
      default:
        known = false;
    }
    if (known) events_.Dispatch(p);
  }
  return !quit_;
}

}  // namespace engine
