/*
 * Maps key codes to the names used in the axis table and back. Both directions read one table,
 * built on first use from generated ranges plus the fixed list below, so a name KeyName returns is
 * one KeyFromName can look up. Lookup ignores case and outer white space.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

struct Named {
  KeyCode key;
  const char* name;
};

// Names that are not generated from a range below.
constexpr Named kNamed[] = {
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::KeypadPeriod, "[.]"},
    {KeyCode::KeypadDivide, "[/]"},
    {KeyCode::KeypadMultiply, "[*]"},
    {KeyCode::KeypadMinus, "[-]"},
    {KeyCode::KeypadPlus, "[+]"},
    {KeyCode::KeypadEnter, "enter"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"},
    {KeyCode::RightAlt, "right alt"},
    {KeyCode::LeftCommand, "left cmd"},
    {KeyCode::RightCommand, "right cmd"},
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Tab, "tab"},
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Delete, "delete"},
    {KeyCode::Insert, "insert"},
    {KeyCode::Home, "home"},
    {KeyCode::End, "end"},
    {KeyCode::PageUp, "page up"},
    {KeyCode::PageDown, "page down"},
    {KeyCode::Pause, "pause"},
    {KeyCode::CapsLock, "caps lock"},
    {KeyCode::Equals, "="},
    {KeyCode::Minus, "-"},
    {KeyCode::Comma, ","},
    {KeyCode::Period, "."},
    {KeyCode::Slash, "/"},
    {KeyCode::Backslash, "\\"},
    {KeyCode::Semicolon, ";"},
    {KeyCode::Quote, "'"},
    {KeyCode::LeftBracket, "["},
    {KeyCode::RightBracket, "]"},
    {KeyCode::BackQuote, "`"},
};

// Relies on the codes of a range being consecutive: Offset(KeyCode::Alpha0, 3) has to be the code
// of the 3 key.
KeyCode Offset(KeyCode first, int i) {
  return static_cast<KeyCode>(static_cast<int>(first) + i);
}

// Indexed by key code; a code without a name holds an empty string. The array is static and
// constant, so the views KeyName hands out stay valid after the call.
const std::array<std::string, kKeyCodeCount>& Names() {
  static const std::array<std::string, kKeyCodeCount> names = [] {
    std::array<std::string, kKeyCodeCount> n;
    // Appends to the slot, so the generated ranges must not overlap, or two names would run
    // together.
    auto set = [&](KeyCode key, std::string_view prefix, std::string_view body, std::string_view suffix) {
      std::string& s = n[static_cast<int>(key)];
      s.append(prefix).append(body).append(suffix);
    };
    for (int i = 0; i < 26; ++i) set(Offset(KeyCode::A, i), "", std::string(1, char('a' + i)), "");
    for (int i = 0; i < 10; ++i) {
      const std::string digit(1, char('0' + i));
      set(Offset(KeyCode::Alpha0, i), "", digit, "");
      set(Offset(KeyCode::Keypad0, i), "[", digit, "]");
    }
    // Function keys count from 1, so offset 0 is "f1" and offset 11 is "f12"; the mouse and
    // joystick names below keep the index as it is, from 0.
    for (int i = 0; i < 12; ++i) set(Offset(KeyCode::F1, i), "f", std::to_string(i + 1), "");
    for (int i = 0; i < kMouseButtonCount; ++i) set(MouseButtonKey(i), "mouse ", std::to_string(i), "");
    for (int i = 0; i < kJoystickButtonCount; ++i) set(JoystickButtonKey(i), "joystick button ", std::to_string(i), "");
    for (const Named& k : kNamed) n[static_cast<int>(k.key)] = k.name;
    return n;
  }();
  return names;
}

// " Left Shift " becomes "left shift", but space between words is kept, so two blanks there match
// nothing. The casts to unsigned char are needed because isspace and tolower are undefined for
// negative char values.
std::string Normalised(std::string_view name) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  std::string out;
  out.reserve(name.size());
  for (char c : name) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
  const std::string n = Normalised(name);
  // Must come before the search, where an empty string would match the first code that has no
  // name.
  if (n.empty()) return KeyCode::None;
  const auto& names = Names();
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (names[i] == n) return static_cast<KeyCode>(i);
  return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
  const int i = static_cast<int>(key);
  // Guards the array index. The empty view also stands for an in-range code without a name, and
  // ToText shows both as "none".
  if (i <= 0 || i >= kKeyCodeCount) return {};
  return Names()[i];
}

std::string ToText(KeyCode key) {
  std::string_view n = KeyName(key);
  return n.empty() ? std::string("none") : std::string(n);
}

}  // namespace engine
