#pragma once
// Input from SDL: keyboard, mouse, touch, window focus (through events), game-pads with hot-plug and
// the accelerometer (polled). Events come from the window (Listen, or HandleEvent from any other
// loop); they are queued and reported to the Input service in the next Poll, at the start of the
// frame. Without a window pumping events, set pumpEvents and Poll drains SDL's queue itself.
//
//   auto& sdl = input.AddSource(std::make_unique<SdlInputSource>());
//   sdl.Listen(window->events());
//
// Positions are turned into pixels with the origin at the bottom-left, as Input reports them.
#include <memory>

#include "engine/input/input_source.h"

namespace engine {

class PlatformEvents;

class SdlInputSource final : public InputSource {
 public:
  // Settings.
  bool pumpEvents = false;  // Poll reads SDL's event queue itself (no window loop feeding HandleEvent)
  // Focus changes call Runtime::SetFocus. Turn off under Platform::Run, which already does; keys are
  // released and touches canceled on focus loss either way.
  bool reportFocus = true;

  // Starts SDL's game-controller and sensor parts (SDL itself may already be up for the window).
  // Without them, keys, mouse and touches still work.
  SdlInputSource();
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  // Takes every SDL event the window pumps from now on. Safe whichever of the two goes first: once
  // this source is gone its listener does nothing. A second call replaces the first.
  void Listen(PlatformEvents& events);
  // One SDL_Event, passed as `&event`. Kinds input does not use are ignored. A copy is kept.
  void HandleEvent(const void* sdlEvent);

  void Poll(Runtime& runtime, Input& input) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
