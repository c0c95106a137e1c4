#pragma once
// Where things are in a JSON text, so errors in the axis table and input timelines can name a line.
// The parser we use keeps no positions for values, so this scans the (already validated) text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct TextPosition {
  int line = 1;    // 1-based
  int column = 1;  // 1-based, in bytes
};

TextPosition PositionOf(std::string_view text, size_t byte);

// "line 3, column 7: syntax error ..." from the parser's message and the byte it stopped at.
std::string ParseErrorText(std::string_view text, size_t byte, std::string_view parserMessage);

// The line each element of the array under the top-level key `key` starts on. `text` must be valid
// JSON with an object at the top; empty when the key is missing or not an array. With duplicate keys
// the last one counts, as for the parser.
std::vector<int> ArrayElementLines(std::string_view text, std::string_view key);

}  // namespace engine::detail
