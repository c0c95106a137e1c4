#pragma once
// "{0}"-style message formatting. Arguments are turned into text with `ToText`, found by
// argument-dependent lookup, so engine and game types format by adding one overload next to them.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Invariant (culture-free) text of numbers: '.' as the decimal point, shortest form that reads back
// to the same value.
std::string ToText(double v);
std::string ToText(float v);
std::string ToText(long long v);
std::string ToText(unsigned long long v);
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToText(T v) {
  if constexpr (std::is_signed_v<T>) return ToText(static_cast<long long>(v));
  else return ToText(static_cast<unsigned long long>(v));
}
inline std::string ToText(bool v) { return v ? "True" : "False"; }
inline std::string ToText(char v) { return std::string(1, v); }
inline std::string ToText(std::string_view v) { return std::string(v); }
inline std::string ToText(const std::string& v) { return v; }
inline std::string ToText(const char* v) { return v ? std::string(v) : std::string(); }

// Fixed decimals, invariant: FormatFixed(1.5, 4) == "1.5000".
std::string FormatFixed(double v, int decimals);

namespace detail {
std::string FormatArgs(std::string_view pattern, const std::vector<std::string>& args);
}

// Replaces "{0}", "{1}", ... with the arguments; "{{" and "}}" stand for braces. An index with no
// argument is kept as written, so a wrong message still shows what it meant to say.
template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return detail::FormatArgs(pattern, {});
  } else {
    return detail::FormatArgs(pattern, std::vector<std::string>{ToText(args)...});
  }
}

}  // namespace engine
