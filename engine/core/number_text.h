#pragma once
// Invariant (culture-free) number text: what level files, settings tables and saved strings hold.
// Never depends on the process locale, so "1.5" reads the same on every phone.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Parsers accept surrounding ASCII whitespace, one optional leading '+' or '-', and nothing else around
// the number: the whole text must be consumed. No thousands separators ("1,5" and "1,000" fail).
// A value outside the type's range gives nullopt.
std::optional<int> ParseInt(std::string_view text);

// Decimal point '.', optional exponent ("1e3", "2.5E-2"); ".5" and "5." are accepted.
// "nan" and "inf" are refused: a non-finite number in a transform or a tuning table poisons the
// physics, so it is treated as a bad number. Values too large, or so small that they would read as
// zero, give nullopt as well.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// "true" / "false" in any letter case ("True", "FALSE"), surrounding whitespace ignored.
std::optional<bool> ParseBool(std::string_view text);

// Digits grouped by three with ',': 1234567 -> "1,234,567", -1000 -> "-1,000", 0 -> "0".
// For fixed decimals use FormatFixed in engine/core/format.h.
std::string FormatGrouped(long long value);

}  // namespace engine
