#pragma once
// The input service: keys, mouse, game-pads, touches and tilt as they stand this frame, plus the
// named axes and buttons of the axis table. Registered on the Runtime as a System; it polls its
// sources at the start of every frame, so everything reads the same state for the whole frame
// (physics steps included). Components reach it with `Input::Of(runtime())`.
//
//   Input& input = runtime.AddSystem(std::make_unique<Input>());
//   input.LoadAxes(axesJsonText, "content/input/axes.json");
//   input.AddSource(std::make_unique<SdlInputSource>());
//   ... float steer = Input::Of(runtime()).GetAxis("Horizontal");
//
// Screen positions (mouse, touches) are pixels with the origin at the BOTTOM-left, y up, like the
// rest of our screen and UI space. Axis smoothing runs on real (unscaled) frame time, so menus
// still respond while the game is paused.
//
// Game-pads sit in slots 0..kMaxPads-1. Axes, -1..1: 0 left stick x, 1 left stick y, 2 right stick
// x, 3 right stick y (sticks read +1 right and +1 up), 4 left trigger, 5 right trigger (0..1).
// Buttons 0..19 as numbered in key_code.h.
//
// Typed text comes apart from keys: `textInput()` is what the keyboard (with its layout, dead keys
// and input methods) produced this frame, as UTF-8. Editing keys that repeat while held (backspace,
// the arrows) also report `GetKeyRepeat`. A text field asks for typing with `BeginTextEntry`, which
// on a phone brings up the on-screen keyboard; `textEntry()` tells shortcuts to stay quiet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/input/input_axis.h"
#include "engine/input/input_source.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/run/system.h"

namespace engine {

class Input final : public System {
 public:
  static constexpr int kMaxPads = 8;
  static constexpr int kPadAxisCount = 6;
  static constexpr int kPadButtonCount = kJoystickButtonCount;
  static constexpr int kMouseFingerId = -1;

  // Settings.
  bool simulateTouchWithMouse = false;  // mouse button 0 also reports a touch, finger kMouseFingerId
  bool mobilePlatform = false;          // `--mobile`: play the phone layout on a desktop

  Input();
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The runtime's service. Without one, logs one error and hands out an idle service that reads
  // nothing, so a scene without input still runs.
  static Input& Of(Runtime& runtime);

  // Sources are polled in the order added; the service owns them.
  template <typename T>
  T& AddSource(std::unique_ptr<T> source) {
    T& ref = *source;
    sources_.push_back(std::move(source));
    return ref;
  }
  void RemoveSource(const InputSource& source);

  // ---- The axis table ----
  // Replaces the table with the one in `json` (see input_axis.h). Text that is no table at all keeps
  // the current one and returns false; bad entries are logged and left out.
  bool LoadAxes(std::string_view json, std::string_view source = "axis table");
  void SetAxes(std::vector<InputAxis> axes);
  const std::vector<InputAxis>& axes() const { return axes_; }
  bool HasAxis(std::string_view name) const;

  // ---- Keys (also mouse buttons and any pad's buttons, by their codes) ----
  bool GetKey(KeyCode key) const { return Bit(held_, key); }
  bool GetKeyDown(KeyCode key) const { return Bit(down_, key); }  // pressed this frame
  bool GetKeyUp(KeyCode key) const { return Bit(up_, key); }      // released this frame
  bool anyKey() const;
  bool anyKeyDown() const;
  // Pressed this frame, or repeated by the keyboard while held.
  bool GetKeyRepeat(KeyCode key) const { return Bit(down_, key) || Bit(repeat_, key); }

  // ---- Text ----
  const std::string& textInput() const { return text_; }  // UTF-8 typed this frame, in order
  // A text field holds the keyboard: sources deliver text, and shortcuts should ignore keys and
  // presses. Not counted: one field types at a time. textEntry() stays true for the rest of the
  // frame in which entry ended, so the Enter or the press that ended it does nothing else.
  void BeginTextEntry() { textEntry_ = true; }
  void EndTextEntry();
  bool textEntry() const { return textEntry_ || textEntryEnded_; }
  bool textEntryWanted() const { return textEntry_; }  // what a source should tell the keyboard

  // ---- Mouse ----
  Vector2 mousePosition() const { return mousePosition_; }  // pixels, origin bottom-left
  Vector2 mouseDelta() const { return mouseDelta_; }        // pixels moved this frame
  Vector2 mouseScrollDelta() const { return scroll_; }      // wheel notches this frame; y > 0 away from the user
  bool mousePresent() const { return hasMousePosition_; }   // a mouse has reported a position
  bool GetMouseButton(int button) const;                    // 0 left, 1 right, 2 middle
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  // ---- Named axes and buttons. An unknown name logs one error (once per name) and reads 0 / false.
  float GetAxis(std::string_view name) const;     // smoothed, -1..1 for keys and pads
  float GetAxisRaw(std::string_view name) const;  // keys -1, 0 or 1; pads after the dead zone
  bool GetButton(std::string_view name) const;    // a positive button of the name is held
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  // ---- Game-pads ----
  bool padConnected(int pad) const;
  const std::string& padName(int pad) const;
  int padCount() const;                       // connected pads
  float GetPadAxis(int pad, int axis) const;  // as reported, no dead zone; 0 when not connected
  bool GetPadButton(int pad, int button) const;
  bool GetPadButtonDown(int pad, int button) const;
  bool GetPadButtonUp(int pad, int button) const;

  // ---- Touches ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Index 0..touchCount()-1, this frame's order; out of range logs an error and gives a Canceled touch.
  Touch GetTouch(int index) const;

  // ---- Tilt ----
  // In g along the device's axes (x right, y up the screen, z out of the screen), as the pull of
  // gravity plus motion: a phone lying face up reads about (0, 0, -1). Zero without an accelerometer.
  Vector3 acceleration() const { return acceleration_; }
  bool accelerometerAvailable() const { return accelerometerAvailable_; }

  bool isMobilePlatform() const { return mobilePlatform; }

  // ---- Source-facing: called by InputSource::Poll to report this frame's events ----
  void SetKey(KeyCode key, bool down);  // repeats of the same state are ignored
  void RepeatKey(KeyCode key);          // the keyboard's auto-repeat of a held key
  void AddText(std::string_view utf8);  // appended to this frame's textInput()
  void SetMousePosition(Vector2 pixels);
  void SetMouseButton(int button, bool down);
  void AddScroll(Vector2 notches);
  void ConnectPad(int pad, std::string name);
  void DisconnectPad(int pad);                      // releases its buttons and zeroes its axes
  void SetPadAxis(int pad, int axis, float value);  // clamped to -1..1; ignored for a pad not connected
  void SetPadButton(int pad, int button, bool down);
  void BeginTouch(int fingerId, Vector2 pixels);
  void MoveTouch(int fingerId, Vector2 pixels);
  void EndTouch(int fingerId, Vector2 pixels);
  void CancelTouch(int fingerId);
  void SetAcceleration(Vector3 g);  // also marks the accelerometer available
  void SetAccelerometerAvailable(bool available);
  // Focus lost: every key and button goes up and every touch is canceled, so nothing stays stuck.
  void ReleaseAll();

  void OnBeginFrame(Runtime& runtime) override;

 private:
  using KeyBits = std::array<bool, kKeyCodeCount>;
  struct Pad {
    bool connected = false;
    std::string name;
    std::array<float, kPadAxisCount> axes{};
    std::array<bool, kPadButtonCount> held{}, down{}, up{};
  };
  enum class PendingEnd : std::uint8_t { None, Ended, Canceled };
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, std::vector<int>, StringHash, std::equal_to<>>;

  static bool Bit(const KeyBits& bits, KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCodeCount && bits[i];
  }
  void BeginFrame();
  void UpdateAxes(float realDeltaTime);
  void SetKeyState(KeyCode key, bool down);
  bool ButtonHeld(KeyCode key, int joyNum) const;
  bool ButtonEdge(KeyCode key, int joyNum, bool wantDown) const;
  const std::vector<int>* Entries(std::string_view name) const;
  float Strongest(const std::vector<int>& entries, const std::vector<float>& values) const;
  bool AnyPositive(std::string_view name, int which) const;
  int LiveTouch(int fingerId) const;
  void FinishTouch(int fingerId, Vector2 pixels, PendingEnd how, bool movePosition);

  std::vector<std::unique_ptr<InputSource>> sources_;

  KeyBits held_{}, down_{}, up_{}, repeat_{};
  std::string text_;
  bool textEntry_ = false;
  bool textEntryEnded_ = false;  // this frame
  Vector2 mousePosition_;
  Vector2 mouseDelta_;
  Vector2 scroll_;
  bool hasMousePosition_ = false;
  std::array<Pad, kMaxPads> pads_;
  std::vector<Touch> touches_;
  std::vector<PendingEnd> touchEnds_;  // parallel to touches_
  Vector3 acceleration_;
  bool accelerometerAvailable_ = false;

  std::vector<InputAxis> axes_;
  NameIndex byName_;
  std::vector<float> axisState_;  // per entry, before invert
  std::vector<float> axisValue_;  // per entry, as read
  std::vector<float> axisRaw_;
  mutable std::unordered_set<std::string, StringHash, std::equal_to<>> reportedNames_;
  mutable bool reportedTouchIndex_ = false;
};

}  // namespace engine
