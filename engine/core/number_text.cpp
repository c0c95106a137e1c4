/*
 * Turns text into numbers and booleans, and integers into comma-grouped digits. The numeric
 * parsers share one template that trims, drops a plus, hands the rest to std::from_chars and
 * accepts the value only if no character is left over. Boolean parsing shares just the trimming.
 * No state is kept between calls, and text that does not parse comes back as nullopt.
 */
#include "engine/core/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace engine {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// std::from_chars takes '-' but not '+'; drop one '+' so "+5" reads, while "+-5" and "++5" still fail.
bool StripPlus(std::string_view& s) {
  // Text without a plus passes untouched, even when empty, so the caller still has to test for
  // emptiness.
  if (s.empty() || s.front() != '+') return true;
  s.remove_prefix(1);
  return !s.empty() && s.front() != '+' && s.front() != '-';
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  std::string_view s = Trim(text);
  if (!StripPlus(s) || s.empty()) return std::nullopt;
  T value{};
  const char* end = s.data() + s.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>) {
    r = std::from_chars(s.data(), end, value, std::chars_format::general);
  } else {
    r = std::from_chars(s.data(), end, value);
  }
  // from_chars stops at the first character it cannot use and still reports success: "12px" yields
  // 12 with ptr at 'p'. Comparing ptr with end rejects that.
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars itself reads "inf" and "nan" as valid floating-point text, so they have to be
    // filtered here.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// Only `a` is folded, so lowerB must already be lower case or its capitals never match.
bool EqualsIgnoreCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerB[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) {
  return ParseNumber<int>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
  return ParseNumber<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
  return ParseNumber<double>(text);
}

std::optional<bool> ParseBool(std::string_view text) {
  std::string_view s = Trim(text);
  if (EqualsIgnoreCase(s, "true")) return true;
  if (EqualsIgnoreCase(s, "false")) return false;
  return std::nullopt;
}

std::string FormatGrouped(long long value) {
  // Work on the magnitude as unsigned so the most negative value has a magnitude too.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[32];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  (void)ec;  // 20 digits always fit
  const size_t count = static_cast<size_t>(end - digits);

  std::string out;
  out.reserve(count + count / 3 + 1);
  if (value < 0) out += '-';
  for (size_t i = 0; i < count; ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 (6
    // left) and i = 4 (3 left). The i > 0 test keeps 123 from starting with one.
    if (i > 0 && (count - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace engine
