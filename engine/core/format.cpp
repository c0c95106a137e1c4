/*
 * Turns numbers into text and fills numbered placeholders in message patterns. Format in the
 * header converts the arguments with ToText first, so FormatArgs only splices finished strings.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
// Generic because the shortest digits depend on the type: 0.1f prints as 0.1, but widened to
// double it would print as 0.10000000149011612.
template <typename T>
std::string ShortestText(T v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
}  // namespace

std::string ToText(double v) { return ShortestText(v); }
std::string ToText(float v) { return ShortestText(v); }

std::string ToText(long long v) { return std::to_string(v); }
std::string ToText(unsigned long long v) { return std::to_string(v); }

std::string FormatFixed(double v, int decimals) {
  if (std::isnan(v) || std::isinf(v)) return ShortestText(v);
  char buf[128];
  // Text that does not fit the 128 characters, such as that of 1e200, comes back as "?".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

namespace detail {
std::string FormatArgs(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view inner = pattern.substr(i + 1, close - i - 1);
        size_t index = 0;
        auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
        // The whole inside must be a number, so "{}", "{x}" and "{0:2}" fail here and are copied
        // as written. Inserted text is not scanned again, so braces in an argument stay as they
        // are.
        if (ec == std::errc() && p == inner.data() + inner.size() && index < args.size()) {
          out += args[index];
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}
}  // namespace detail

}  // namespace engine
