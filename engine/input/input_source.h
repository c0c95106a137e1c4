#pragma once
// Where input comes from: the SDL window and devices, a scripted timeline, a test. The Input service
// polls every source at the start of each frame, before any physics step.
namespace engine {

class Input;
class Runtime;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Feeds this frame's events into `input` through its source-facing calls (SetKey, SetMousePosition,
  // BeginTouch, ...). Last frame's edges have already been cleared.
  virtual void Poll(Runtime& runtime, Input& input) = 0;
};

}  // namespace engine
