#pragma once
// Plays a timeline of input events: what tests and `crumple --input FILE` drive the game with.
//
//   {"events": [
//     {"frame": 1,   "type": "key", "key": "right", "down": true},
//     {"time": 0.5,  "type": "key", "key": "right", "down": false},
//     {"frame": 2,   "type": "mouseMove", "position": [320, 200]},
//     {"frame": 2,   "type": "mouseButton", "button": 0, "down": true},
//     {"frame": 3,   "type": "scroll", "delta": [0, 1]},
//     {"frame": 4,   "type": "padConnect", "pad": 0, "name": "Test pad"},
//     {"frame": 4,   "type": "padAxis", "pad": 0, "axis": 0, "value": -0.8},
//     {"frame": 5,   "type": "padButton", "pad": 0, "button": 0, "down": true},
//     {"frame": 6,   "type": "padDisconnect", "pad": 0},
//     {"frame": 7,   "type": "touch", "finger": 0, "phase": "began", "position": [100, 50]},
//     {"frame": 8,   "type": "touch", "finger": 0, "phase": "moved", "position": [140, 50]},
//     {"frame": 9,   "type": "touch", "finger": 0, "phase": "ended", "position": [140, 50]},
//     {"frame": 10,  "type": "tilt", "acceleration": [0.3, -0.9, -0.2]},
//     {"frame": 11,  "type": "focus", "focused": false},
//     {"frame": 12,  "type": "text", "text": "Çay 1.5"}
//   ]}
//
// "frame" counts the frames this source has played, the first being 1; "time" is seconds of real
// (unscaled, clamped) frame time since it started, and fires on the first frame that reaches it.
// Events due in the same frame play in file order. Pad events for a pad not yet connected connect
// it first. Positions are pixels, origin bottom-left. A touch phase is began, moved, ended or
// canceled. A text event is what the keyboard typed that frame (UTF-8); it presses no keys, so
// editing keys (backspace, return) are key events of their own.
//
// A bad timeline logs one error naming the line and field, and the source stays inactive: the game
// goes on without it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/input/input_source.h"
#include "engine/input/key_code.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
 public:
  ScriptedInputSource() = default;

  // Replaces the timeline and restarts playback. False (and inactive) when the timeline is bad.
  bool Load(std::string_view json, std::string_view source = "input timeline");
  bool LoadFile(const std::filesystem::path& file);

  bool active() const { return active_; }
  // Every event has been played (true for an inactive source).
  bool finished() const { return !active_ || (nextFrame_ >= byFrame_.size() && nextTime_ >= byTime_.size()); }
  size_t eventCount() const { return events_.size(); }

  void Poll(Runtime& runtime, Input& input) override;

  enum class Kind : std::uint8_t {
    Key,
    MouseMove,
    MouseButton,
    Scroll,
    PadConnect,
    PadDisconnect,
    PadAxis,
    PadButton,
    Touch,
    Tilt,
    Focus,
    Text
  };
  enum class TouchStep : std::uint8_t { Began, Moved, Ended, Canceled };
  struct Event {
    Kind kind = Kind::Key;
    std::int64_t frame = 0;  // 0 when keyed by time
    double time = -1;        // < 0 when keyed by frame
    KeyCode key = KeyCode::None;
    bool down = false;  // key, mouseButton, padButton; focus: focused
    int index = 0;      // mouse button, pad slot or finger
    int item = 0;       // pad axis or pad button
    float value = 0;
    TouchStep touch = TouchStep::Began;
    Vector3 vector;    // position / delta (x, y) or acceleration
    std::string name;  // pad name; text: what is typed
  };

 private:
  void Clear();
  void Play(const Event& e, Runtime& runtime, Input& input);

  std::vector<Event> events_;    // file order
  std::vector<size_t> byFrame_;  // indices of frame-keyed events, by frame then file order
  std::vector<size_t> byTime_;   // indices of time-keyed events, by time then file order
  size_t nextFrame_ = 0;
  size_t nextTime_ = 0;
  std::int64_t frame_ = 0;
  double elapsed_ = 0;
  bool active_ = false;
};

}  // namespace engine
