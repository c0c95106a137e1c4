#pragma once
// Window and input events from the platform, as plain structs: the seam the input module plugs into.
// Listeners get every event the window pumps. A module that needs SDL's full event can register a raw
// listener and decode the opaque pointer (an SDL_Event) in its own .cpp inside engine/platform.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class PlatformEventType {
  Quit,           // window closed, or the OS asked the app to end
  WindowResized,  // width/height: new drawable size (pixels)
  FocusGained,
  FocusLost,
  KeyDown,
  KeyUp,
  TextInput,
  PointerMove,
  PointerDown,
  PointerUp,
  Wheel,
  TouchDown,
  TouchMove,
  TouchUp,
  Background,  // phone app sent to the background
  Foreground,
};

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::Quit;
  int scancode = 0;   // keys: physical key, USB HID usage id (as SDL scancodes)
  int keycode = 0;    // keys: layout-dependent key (SDL keycode value)
  int modifiers = 0;  // keys: shift 1, ctrl 2, alt 4, gui 8
  bool repeat = false;
  float x = 0, y = 0;    // pointer/touch: drawable pixels, origin bottom-left, y up
  float dx = 0, dy = 0;  // motion (pixels, y up) or wheel steps
  int button = 0;        // pointer: 1 left, 2 middle, 3 right
  std::int64_t fingerId = 0;
  float pressure = 0;
  int width = 0, height = 0;  // WindowResized
  std::string text;           // TextInput (UTF-8)
};

class PlatformEvents {
 public:
  using Listener = std::function<void(const PlatformEvent&)>;
  using RawListener = std::function<void(const void* sdlEvent)>;

  // Returns an id for Remove.
  int Add(Listener listener);
  int AddRaw(RawListener listener);
  void Remove(int id);

  void Dispatch(const PlatformEvent& e) const;
  void DispatchRaw(const void* sdlEvent) const;

 private:
  struct Entry {
    int id;
    Listener listener;
    RawListener raw;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace engine
