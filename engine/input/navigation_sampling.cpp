/*
 * Turns one frame's input state into a single menu move plus submit and cancel flags. Sample takes
 * fresh presses first, then asks Held for the direction being held and compares it with the one
 * kept from the last call, which is what times the repeats. Because of that kept state, a sampler
 * is to be called once per frame with a clock that does not run backwards.
 */
#include "engine/input/navigation_sampling.h"

#include "engine/input/input.h"

namespace engine {

namespace {

// Pad buttons as key_code.h numbers them.
constexpr int kPadSouth = 0, kPadEast = 1, kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14;

struct Directions {
  KeyCode key;
  int padButton;
  Vector2Int direction;
};
constexpr Directions kDirections[] = {
    {KeyCode::LeftArrow, kPadLeft, {-1, 0}},
    {KeyCode::RightArrow, kPadRight, {1, 0}},
    {KeyCode::UpArrow, kPadUp, {0, 1}},
    {KeyCode::DownArrow, kPadDown, {0, -1}},
};

// The held direction, horizontal first: keys and d-pads, then the first stick pushed past the threshold.
Vector2Int Held(const Input& input, float threshold) {
  for (const Directions& d : kDirections)
    if (input.GetKey(d.key) || input.GetKey(JoystickButtonKey(d.padButton))) return d.direction;
  // Keys and d-pads have all been tried by now, so a stick counts only when none of them is held.
  for (int pad = 0; pad < Input::kMaxPads; ++pad) {
    if (!input.padConnected(pad)) continue;
    const float x = input.GetPadAxis(pad, 0), y = input.GetPadAxis(pad, 1);
    if (x <= -threshold) return {-1, 0};
    if (x >= threshold) return {1, 0};
    if (y >= threshold) return {0, 1};
    if (y <= -threshold) return {0, -1};
  }
  return {0, 0};
}

}  // namespace

NavigationInput NavigationSampler::Sample(const Input& input, double now) {
  NavigationInput out;
  // A press is a move even when released within the frame.
  for (const Directions& d : kDirections)
    if (out.move == Vector2Int(0, 0) && (input.GetKeyDown(d.key) || input.GetKeyDown(JoystickButtonKey(d.padButton))))
      out.move = d.direction;

  const Vector2Int held = Held(input, stickThreshold);
  // A changed direction moves at once and restarts both clocks. With the defaults, one held from 0
  // s moves at 0 and then at about 0.45 and 0.57 s.
  if (held != held_) {
    held_ = held;
    heldSince_ = lastRepeat_ = now;
    if (out.move == Vector2Int(0, 0)) out.move = held;
  } else if (held != Vector2Int(0, 0) && now - heldSince_ >= repeatDelay && now - lastRepeat_ >= repeatInterval) {
    lastRepeat_ = now;
    if (out.move == Vector2Int(0, 0)) out.move = held;
  }

  out.submit = input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter) ||
               input.GetKeyDown(JoystickButtonKey(kPadSouth));
  out.cancel = input.GetKeyDown(KeyCode::Escape) || input.GetKeyDown(JoystickButtonKey(kPadEast));
  return out;
}

}  // namespace engine
