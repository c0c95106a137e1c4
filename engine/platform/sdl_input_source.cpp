/*
 * Feeds the Input service from SDL by two routes. Events are copied into one queue, whether they
 * come through Listen's listener, HandleEvent or Poll's own pump, and Poll applies them in arrival
 * order. Pads and the accelerometer are read as current state after that, so they need no event
 * beyond the hot-plug ones that ask for a rescan. Losing focus releases everything held and
 * forgets the finger numbers. SDL's text input is switched on and off to match what Input asks
 * for.
 */
#include "engine/platform/sdl_input_source.h"

#include <SDL.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/platform/platform_events.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

// The constructor starts and the destructor quits this same mask, which keeps SDL's per-subsystem
// reference counts balanced.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
// Hot-plug events trigger a rescan; this catches a device whose event went to nobody.
constexpr float kRescanSeconds = 1.0f;

// Works only while KeyCode lists a run of keys in SDL's order without gaps: C is two past A in
// both, so `first` plus 2 is KeyCode::C.
KeyCode Offset(KeyCode first, int i) {
  return static_cast<KeyCode>(static_cast<int>(first) + i);
}

// Scancodes are key positions, so WASD stays WASD on any keyboard layout.
KeyCode FromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Offset(KeyCode::A, s - SDL_SCANCODE_A);
  // SDL orders the digits 1 to 9 and then 0, so 0 falls outside this run and is handled in the
  // switch. Key 3 gives Alpha1 + 2.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Offset(KeyCode::Alpha1, s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Offset(KeyCode::F1, s - SDL_SCANCODE_F1);
  // The keypad has the same order, with its 0 after 9.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return Offset(KeyCode::Keypad1, s - SDL_SCANCODE_KP_1);
  switch (s) {
    case SDL_SCANCODE_0:
      return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0:
      return KeyCode::Keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDL_SCANCODE_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDL_SCANCODE_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDL_SCANCODE_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    case SDL_SCANCODE_LGUI:
      return KeyCode::LeftCommand;
    case SDL_SCANCODE_RGUI:
      return KeyCode::RightCommand;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_INSERT:
      return KeyCode::Insert;
    case SDL_SCANCODE_HOME:
      return KeyCode::Home;
    case SDL_SCANCODE_END:
      return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PageDown;
    case SDL_SCANCODE_PAUSE:
      return KeyCode::Pause;
    case SDL_SCANCODE_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDL_SCANCODE_EQUALS:
      return KeyCode::Equals;
    case SDL_SCANCODE_MINUS:
      return KeyCode::Minus;
    case SDL_SCANCODE_COMMA:
      return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::Period;
    case SDL_SCANCODE_SLASH:
      return KeyCode::Slash;
    case SDL_SCANCODE_BACKSLASH:
      return KeyCode::Backslash;
    case SDL_SCANCODE_SEMICOLON:
      return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return KeyCode::Quote;
    case SDL_SCANCODE_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDL_SCANCODE_GRAVE:
      return KeyCode::BackQuote;
    default:
      // Keys without a counterpart become None; Apply still passes that on to Input.
      return KeyCode::None;
  }
}

// SDL numbers buttons left 1, middle 2, right 3; ours are left 0, right 1, middle 2.
int MouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      // Extra buttons give -1; Apply then updates the pointer position but presses nothing.
      return -1;
  }
}

// An event may carry no window id, or one whose window is gone; the window under the mouse, then
// the one with the keyboard, stands in. Can still return null.
SDL_Window* WindowOf(Uint32 windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  return w;
}

// Window coordinates (top-left origin, points) to pixels with a bottom-left origin. `normalised`
// coordinates (touches) run 0..1 across the window.
Vector2 ToPixels(Uint32 windowId, float x, float y, bool normalised) {
  // For a window of 800x600 points and 1600x1200 pixels, the mouse at (100, 50) scales by 2 and
  // becomes (200, 1200 - 100) = (200, 1100). A touch at (0.25, 0.25) is multiplied by the pixel
  // size instead and becomes (400, 1200 - 300) = (400, 900).
  SDL_Window* w = WindowOf(windowId);
  // With no window to measure, the point passes through unscaled and unflipped.
  if (!w) return {x, y};
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  // Guards the divisions below against a window that reports no size.
  if (ww <= 0 || wh <= 0) return {x, y};
  const float sx = normalised ? static_cast<float>(pw) : static_cast<float>(pw) / static_cast<float>(ww);
  const float sy = normalised ? static_cast<float>(ph) : static_cast<float>(ph) / static_cast<float>(wh);
  return {x * sx, static_cast<float>(ph) - y * sy};
}

}  // namespace

struct SdlInputSource::Impl {
  // The index in `pads` is the pad number Input sees. A null controller marks the slot free; `id`
  // is SDL's instance id, which stays with one connection, unlike the device index.
  struct PadSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };

  // Stays false when SDL refused the subsystems; pads are then never polled and the destructor has
  // nothing to quit.
  bool subsystemsUp = false;
  bool reportedSensor = false;
  // What a window's listener reaches us through; replaced (expiring the old listener) by each
  // Listen and dropped with us, so the window may outlive us or die first.
  struct Link {
    Impl* impl;
  };
  std::shared_ptr<Link> link;
  // Copies of events waiting for the next Poll.
  std::vector<SDL_Event> queue;
  std::array<PadSlot, Input::kMaxPads> pads;
  SDL_Sensor* accelerometer = nullptr;
  std::unordered_map<SDL_FingerID, int> fingers;  // SDL's finger ids to small ones, lowest free first
  // Starts true so that pads plugged in before the start are found by the first Poll.
  bool rescan = true;
  float sinceScan = 0;
  bool textEntryOn = false;  // what SDL was last told
  // False until SDL has been told once, so the first call goes through whatever state SDL started
  // in.
  bool textEntryKnown = false;

  // Returns the small number for an SDL finger. A new finger takes the lowest number not in use:
  // with 0, 1 and 2 down, lifting 1 makes the next finger 1 again. The search ends because n
  // fingers can occupy at most n numbers.
  int FingerOf(SDL_FingerID id, bool create) {
    auto it = fingers.find(id);
    if (it != fingers.end()) return it->second;
    // Movement or release of a finger that was forgotten, for example by LoseFocus, gives -1 and
    // Apply drops it.
    if (!create) return -1;
    for (int next = 0;; ++next) {
      bool taken = false;
      for (const auto& entry : fingers) taken = taken || entry.second == next;
      if (!taken) return fingers[id] = next;
    }
  }

  // Releases that happen while another window has the focus may never reach us, so everything held
  // is let go here. Clearing `fingers` also makes the rest of an interrupted touch count as
  // unknown until that finger goes down again.
  void LoseFocus(Runtime& runtime, Input& input, bool report) {
    input.ReleaseAll();
    fingers.clear();
    if (report) runtime.SetFocus(false);
  }

  // Translates one queued event into calls on Input or Runtime; kinds not listed change nothing.
  void Apply(const SDL_Event& e, Runtime& runtime, Input& input, bool reportFocus) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is reported apart, so holding a key does not look like pressing it again.
        if (e.key.repeat) {
          input.RepeatKey(FromScancode(e.key.keysym.scancode));
          return;
        }
        input.SetKey(FromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        return;
      case SDL_TEXTINPUT:
        // The text is an array inside the event, so it survived the plain copy into the queue.
        input.AddText(e.text.text);
        return;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touches report themselves
        input.SetMousePosition(
            ToPixels(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false));
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        // The position goes first, so that the button change is seen where the click happened,
        // even without a motion event before it.
        input.SetMousePosition(
            ToPixels(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y), false));
        const int b = MouseButtonOf(e.button.button);
        if (b >= 0) input.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        return;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        // Under flipped ("natural") scrolling SDL reports the opposite sign; multiplying by -1
        // gives the same direction for both settings.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.AddScroll(Vector2(e.wheel.preciseX, e.wheel.preciseY) * flip);
        return;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse posing as a finger
        const Vector2 p = ToPixels(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
        // Only a finger going down may claim a new number.
        const int finger = FingerOf(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) return;
        if (e.type == SDL_FINGERDOWN)
          input.BeginTouch(finger, p);
        else if (e.type == SDL_FINGERMOTION)
          input.MoveTouch(finger, p);
        else {
          input.EndTouch(finger, p);
          // Erased after EndTouch has used the number, which frees it for the next finger.
          fingers.erase(e.tfinger.fingerId);
        }
        return;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          if (reportFocus) runtime.SetFocus(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          LoseFocus(runtime, input, reportFocus);
        }
        return;
      // On phones, going to the background counts as losing focus.
      case SDL_APP_WILLENTERBACKGROUND:
        LoseFocus(runtime, input, reportFocus);
        return;
      case SDL_APP_DIDENTERFOREGROUND:
        if (reportFocus) runtime.SetFocus(true);
        return;
      // Only sets a flag: one pad can raise both a joystick and a controller event, and Poll
      // answers them all with a single scan.
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        rescan = true;
        return;
      case SDL_QUIT:
        runtime.RequestQuit();
        return;
      default:
        return;
    }
  }

  // SDL types text only while a field asks for it: a phone shows its keyboard (and a desktop its
  // input-method window) then and only then, instead of SDL's desktop default of always on.
  void FollowTextEntry(const Input& input) {
    // Text input belongs to SDL's video part. Returning before anything is recorded means the
    // request is tried again on later Polls.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (textEntryKnown && textEntryOn == input.textEntryWanted()) return;
    textEntryKnown = true;
    textEntryOn = input.textEntryWanted();
    if (textEntryOn)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  // Closes detached pads before looking for new ones, so a slot freed here can be filled again in
  // the same scan.
  void ScanPads(Input& input) {
    for (int slot = 0; slot < Input::kMaxPads; ++slot) {
      PadSlot& p = pads[slot];
      if (p.controller && !SDL_GameControllerGetAttached(p.controller)) {
        SDL_GameControllerClose(p.controller);
        p = PadSlot{};
        input.DisconnectPad(slot);
      }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      // Joysticks for which SDL has no game-controller mapping are passed over.
      if (!SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      bool open = false;
      int free = -1;
      // Counting down leaves the lowest empty slot in `free`: if 0 and 2 are empty, 2 is stored
      // first and then replaced by 0.
      for (int slot = Input::kMaxPads - 1; slot >= 0; --slot) {
        open = open || (pads[slot].controller && pads[slot].id == id);
        if (!pads[slot].controller) free = slot;
      }
      // A pad that finds every slot taken is left unopened; a later scan picks it up once a slot
      // is free.
      if (open || free < 0) continue;
      SDL_GameController* c = SDL_GameControllerOpen(i);
      if (!c) {
        Log::Warning("game-pad {0} could not be opened: {1}", i, SDL_GetError());
        continue;
      }
      pads[free] = PadSlot{c, id};
      const char* name = SDL_GameControllerName(c);
      input.ConnectPad(free, name ? name : "game-pad");
      Log::Info("game-pad '{0}' connected in slot {1}", input.padName(free), free);
    }
  }

  // Axis and button numbers are cast straight to SDL's enums, so Input's numbering has to follow
  // SDL's order.
  void ReadPads(Input& input) {
    for (int slot = 0; slot < Input::kMaxPads; ++slot) {
      SDL_GameController* c = pads[slot].controller;
      if (!c) continue;
      for (int a = 0; a < Input::kPadAxisCount && a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        // SDL's range is -32768..32767, so the lowest value divides to slightly below -1 and needs
        // the clamp.
        float v =
            math::Clamp(SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)) / 32767.0f, -1.0f, 1.0f);
        if (a == SDL_CONTROLLER_AXIS_LEFTY || a == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;  // ours read +1 up
        input.SetPadAxis(slot, a, v);
      }
      for (int b = 0; b < Input::kPadButtonCount && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        input.SetPadButton(slot, b, SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) != 0);
    }
  }

  // Availability is reported once, on the first Poll, even when there is no sensor.
  void ReadAccelerometer(Input& input) {
    if (!reportedSensor) {
      reportedSensor = true;
      input.SetAccelerometerAvailable(accelerometer != nullptr);
    }
    if (!accelerometer) return;
    float d[3] = {0, 0, 0};
    // After a failed read Input keeps the previous value. Otherwise a reading of (0, 9.80665, 0)
    // at rest becomes (0, -1, 0).
    if (SDL_SensorGetData(accelerometer, d, 3) != 0) return;
    // SDL reports the push away from the earth in m/s^2; we report the pull in g.
    input.SetAcceleration(Vector3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY);
  }
};

SdlInputSource::SdlInputSource() : impl_(std::make_unique<Impl>()) {
  // The accelerometer is read as a sensor, not posed as a game-pad.
  SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
  // On failure the Impl keeps its defaults, and Poll still delivers the queued events.
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    Log::Warning("SDL game-controller and sensor support unavailable ({0}); keys, mouse and touch only",
                 SDL_GetError());
    return;
  }
  impl_->subsystemsUp = true;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    impl_->accelerometer = SDL_SensorOpen(i);
    // The first accelerometer that opens is used; one that fails lets the search go on.
    if (impl_->accelerometer) break;
  }
}

// Devices are closed before the subsystems they belong to are quit.
SdlInputSource::~SdlInputSource() {
  for (auto& p : impl_->pads)
    if (p.controller) SDL_GameControllerClose(p.controller);
  if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
  if (impl_->subsystemsUp) SDL_QuitSubSystem(kSubsystems);
}

void SdlInputSource::Listen(PlatformEvents& events) {
  // Assigning the new link drops the only lasting owner of the old one, so an earlier listener can
  // no longer lock it and goes quiet.
  impl_->link = std::make_shared<Impl::Link>(Impl::Link{impl_.get()});
  events.AddRaw([link = std::weak_ptr<Impl::Link>(impl_->link)](const void* sdlEvent) {
    // The event is copied because the sender's one is only good during the call;
    // Window::PumpEvents reuses a single variable for all of its events.
    if (auto l = link.lock(); l && sdlEvent) l->impl->queue.push_back(*static_cast<const SDL_Event*>(sdlEvent));
  });
}

void SdlInputSource::HandleEvent(const void* sdlEvent) {
  if (!sdlEvent) return;
  impl_->queue.push_back(*static_cast<const SDL_Event*>(sdlEvent));
}

void SdlInputSource::Poll(Runtime& runtime, Input& input) {
  // Polling removes events from SDL's queue, so another loop reading the same queue would miss
  // those taken here.
  if (pumpEvents) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->queue.push_back(e);
  }
  // Swap out first: a focus callback may pump SDL and hand us more events.
  std::vector<SDL_Event> events;
  // Events that arrive while these are applied land in the emptied queue and wait for the next
  // Poll, leaving this loop's vector untouched.
  events.swap(impl_->queue);
  for (const SDL_Event& e : events) impl_->Apply(e, runtime, input, reportFocus);
  impl_->FollowTextEntry(input);

  if (impl_->subsystemsUp) {
    // Unscaled time keeps the periodic scan going while the game is slowed or paused.
    impl_->sinceScan += runtime.time().unscaledDeltaTime();
    if (impl_->rescan || impl_->sinceScan >= kRescanSeconds) {
      impl_->rescan = false;
      impl_->sinceScan = 0;
      impl_->ScanPads(input);
    }
    // Comes after the scan, so a pad just connected already reports its state in this Poll.
    impl_->ReadPads(input);
  }
  // Outside the check above, so that a missing accelerometer is reported even when the subsystems
  // did not start.
  impl_->ReadAccelerometer(input);
}

}  // namespace engine
