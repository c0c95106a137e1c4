#pragma once
// Lines and glyph positions of a text inside a rect: word wrapping at the rect's width (a word wider
// than the rect breaks between letters), nine-way alignment, kerning. Text is UTF-8; '\n' starts a
// new line. Without a font everything measures zero.
#include <string_view>
#include <vector>

#include "engine/core/rect.h"
#include "engine/core/vector2.h"

namespace engine {

class Font;

enum class TextAnchor {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

struct TextStyle {
  float fontSize = 14;  // em height (canvas units)
  TextAnchor alignment = TextAnchor::kUpperLeft;
  bool wrap = true;       // break lines at the rect's width
  float lineSpacing = 1;  // multiplies the font's line height
};

struct PlacedGlyph {
  int glyph = 0;
  Vector2 pen;  // on the baseline, in the rect's space
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  Vector2 size;  // widest line, height of the block of lines
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
};

TextLayout LayoutText(const Font* font, std::string_view utf8, const TextStyle& style, const Rect& rect);
// Size of the text laid out from the origin; wrapWidth <= 0 breaks only at '\n'.
Vector2 MeasureText(const Font* font, std::string_view utf8, const TextStyle& style, float wrapWidth = 0);
// Code points of UTF-8 text; malformed bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace engine
