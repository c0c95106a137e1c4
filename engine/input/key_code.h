#pragma once
// Keys of the keyboard, the three mouse buttons and the game-pad buttons, as one code space so a
// named button can be bound to any of them. Names are what the axis table and input timelines use:
// "a", "7", "f1", "left", "[8]" (keypad 8), "left shift", "space", "mouse 0", "joystick button 3".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// clang-format off
enum class KeyCode : std::uint16_t {
  None,
  // Letters.
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  // Digits of the top row.
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Pause, CapsLock,
  Equals, Minus, Comma, Period, Slash, Backslash, Semicolon, Quote, LeftBracket, RightBracket, BackQuote,
  // Mouse buttons: 0 left, 1 right, 2 middle.
  Mouse0, Mouse1, Mouse2,
  // Button n of any connected game-pad (numbered as SDL game controllers number them: 0 south face
  // button, 1 east, 2 west, 3 north, 4 back, 5 guide, 6 start, 7/8 stick clicks, 9/10 shoulders,
  // 11-14 d-pad up/down/left/right).
  JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
  JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
  JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
  JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
  Count
};
// clang-format on

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
inline constexpr int kMouseButtonCount = 3;
inline constexpr int kJoystickButtonCount = 20;

constexpr KeyCode MouseButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
constexpr KeyCode JoystickButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}
// The game-pad button a code stands for, or -1.
constexpr int JoystickButtonOf(KeyCode key) {
  const int i = static_cast<int>(key) - static_cast<int>(KeyCode::JoystickButton0);
  return i >= 0 && i < kJoystickButtonCount ? i : -1;
}

// Case-insensitive; surrounding spaces ignored. The empty name is KeyCode::None; an unknown name
// gives nullopt.
std::optional<KeyCode> KeyFromName(std::string_view name);
// The canonical (lower-case) name; "" for None.
std::string_view KeyName(KeyCode key);
std::string ToText(KeyCode key);

}  // namespace engine
