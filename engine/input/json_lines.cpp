/*
 * Finds line and column positions in JSON text for error messages. PositionOf counts up to a byte
 * offset, and ParseErrorText uses it to put our own position in front of the parser's message.
 * ArrayElementLines walks the top-level object with a Scanner, skipping values it does not need
 * without interpreting them.
 */
#include "engine/input/json_lines.h"

namespace engine::detail {

namespace {

// A forward-only cursor. Lines are counted in Advance alone, so every move has to go through it;
// changing pos_ directly would miss newlines.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  int line() const { return line_; }

  void Advance() {
    if (AtEnd()) return;
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) Advance();
  }
  // At an opening quote; returns the raw text between the quotes (escapes left as written).
  std::string_view String() {
    Advance();
    const size_t start = pos_;
    while (!AtEnd() && Peek() != '"') {
      // Steps onto the escaped character so the next Advance consumes it; otherwise an escaped
      // quote would end the string early.
      if (Peek() == '\\') Advance();
      Advance();
    }
    std::string_view s = text_.substr(start, pos_ - start);
    Advance();
    return s;
  }
  void SkipValue() {
    const char c = Peek();
    if (c == '"') {
      String();
    } else if (c == '{' || c == '[') {
      int depth = 0;
      do {
        const char d = Peek();
        // Strings are skipped whole so brackets inside them leave the depth alone: in ["]", 1] the
        // quoted bracket does not close the array.
        if (d == '"') {
          String();
          continue;
        }
        if (d == '{' || d == '[') ++depth;
        if (d == '}' || d == ']') --depth;
        Advance();
      } while (depth > 0 && !AtEnd());
    } else {
      // Numbers, true, false and null run up to a separator, which is left in place for the caller
      // to look at.
      while (!AtEnd() && Peek() != ',' && Peek() != '}' && Peek() != ']' && Peek() != ' ' && Peek() != '\n' &&
             Peek() != '\t' && Peek() != '\r')
        Advance();
    }
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

TextPosition PositionOf(std::string_view text, size_t byte) {
  TextPosition p;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

std::string ParseErrorText(std::string_view text, size_t byte, std::string_view parserMessage) {
  // The parser says "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error ...";
  // keep what follows the position, which we give ourselves.
  const size_t column = parserMessage.find("column ");
  // If either marker is absent, the parser's message is kept whole.
  if (column != std::string_view::npos) {
    const size_t colon = parserMessage.find(": ", column);
    if (colon != std::string_view::npos) parserMessage.remove_prefix(colon + 2);
  }
  // The parser reports the byte after the offending one.
  const TextPosition p = PositionOf(text, byte > 0 ? byte - 1 : 0);
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " + std::string(parserMessage);
}

std::vector<int> ArrayElementLines(std::string_view text, std::string_view key) {
  std::vector<int> lines;
  Scanner s(text);
  s.SkipSpace();
  if (s.Peek() != '{') return lines;
  s.Advance();
  for (;;) {
    s.SkipSpace();
    if (s.Peek() != '"') return lines;
    const std::string_view k = s.String();
    s.SkipSpace();
    s.Advance();  // ':'
    s.SkipSpace();
    if (k == key && s.Peek() == '[') {
      lines.clear();
      s.Advance();
      for (;;) {
        s.SkipSpace();
        if (s.Peek() == ']' || s.AtEnd()) break;
        // Taken after the space before the element and ahead of SkipValue, since the element
        // itself may span several lines.
        lines.push_back(s.line());
        s.SkipValue();
        s.SkipSpace();
        if (s.Peek() == ',') s.Advance();
      }
      s.Advance();
    } else {
      s.SkipValue();
    }
    s.SkipSpace();
    if (s.Peek() != ',') return lines;
    s.Advance();
  }
}

}  // namespace engine::detail
