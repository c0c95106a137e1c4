/*
 * Decodes UTF-8, maps each code point to a glyph, splits the glyphs into lines and places them on
 * baselines inside the rect. Code points and glyphs stay index-aligned, so a Line's range
 * addresses both. Breaking, width measurement and placement add up the same advances and kerning,
 * which keeps aligned lines flush with the edge. MeasureText runs the full layout and keeps only
 * its size.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <string>

#include "engine/ui/font.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow, or -1 if it cannot start a sequence.
    // For C3 A9, extra is 1, the lead contributes 3, and (3 << 6) | 0x29 gives U+00E9.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips only the lead byte, so a valid character right after a broken sequence survives: C3
      // 41 reads as U+FFFD, then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

namespace {

struct Line {
  size_t begin, end;  // into the code points, end exclusive
};

float LineWidth(const Font& font, const std::vector<int>& glyphs, const std::u32string& cps, const Line& line,
                float size) {
  size_t end = line.end;
  while (end > line.begin && cps[end - 1] == U' ') --end;  // trailing spaces do not count for alignment
  float w = 0;
  for (size_t i = line.begin; i < end; ++i) {
    if (i > line.begin) w += font.Kerning(glyphs[i - 1], glyphs[i], size);
    w += font.Advance(glyphs[i], size);
  }
  return w;
}

std::vector<Line> BreakLines(const Font& font, const std::vector<int>& glyphs, const std::u32string& cps, float size,
                             float maxWidth) {
  std::vector<Line> lines;
  size_t i = 0;
  const size_t n = cps.size();
  while (true) {
    // One paragraph per pass.
    size_t pe = i;
    while (pe < n && cps[pe] != U'\n') ++pe;
    size_t start = i, lastSpace = std::u32string::npos;
    float w = 0;
    while (i < pe) {
      float adv = font.Advance(glyphs[i], size);
      if (i > start) adv += font.Kerning(glyphs[i - 1], glyphs[i], size);
      // A line takes at least one glyph however narrow the rect, so the loop always advances.
      // Spaces may overhang without causing a break, and the small tolerance absorbs rounding when
      // text exactly fits. Zero maxWidth turns wrapping off.
      if (maxWidth > 0 && i > start && cps[i] != U' ' && w + adv > maxWidth + 1e-3f) {
        const bool atSpace = lastSpace != std::u32string::npos;
        lines.push_back({start, atSpace ? lastSpace : i});
        // Goes back to the start of the word that did not fit and measures it again on the new
        // line. With advances of 10 and width 35, "ab cd" overflows at 'c' and becomes "ab" and
        // "cd".
        i = atSpace ? lastSpace + 1 : i;
        while (i < pe && cps[i] == U' ') ++i;
        start = i;
        lastSpace = std::u32string::npos;
        w = 0;
        continue;
      }
      if (cps[i] == U' ') lastSpace = i;
      w += adv;
      ++i;
    }
    // Also adds an empty line for an empty paragraph, so "a\n" has two lines.
    lines.push_back({start, pe});
    if (pe >= n) break;
    i = pe + 1;
  }
  return lines;
}

}  // namespace

TextLayout LayoutText(const Font* font, std::string_view utf8, const TextStyle& style, const Rect& rect) {
  TextLayout out;
  if (!font || utf8.empty() || style.fontSize <= 0) return out;
  const std::u32string cps = DecodeUtf8(utf8);
  std::vector<int> glyphs(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) glyphs[i] = font->GlyphIndex(cps[i]);

  const float size = style.fontSize;
  const std::vector<Line> lines = BreakLines(*font, glyphs, cps, size, style.wrap ? rect.width : 0);
  const FontLineMetrics m = font->Metrics(size);
  const float lineHeight = font->LineHeight(size) * style.lineSpacing;
  // At least one line exists here, so the subtraction cannot wrap. Ascent 12, descent -4, line
  // height 20 and three lines give 16 + 40 = 56.
  const float blockHeight = (m.ascent - m.descent) + lineHeight * static_cast<float>(lines.size() - 1);

  // Relies on TextAnchor listing its values row by row, left to right: kMiddleRight is 5, so
  // column 2, row 1.
  const int col = static_cast<int>(style.alignment) % 3, row = static_cast<int>(style.alignment) / 3;
  const float blockTop = row == 0   ? rect.yMax()
                         : row == 1 ? rect.center().y + blockHeight * 0.5f
                                    : rect.yMin() + blockHeight;
  float widest = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    const float w = LineWidth(*font, glyphs, cps, line, size);
    out.lineWidths.push_back(w);
    widest = std::max(widest, w);
    float x = col == 0 ? rect.xMin() : col == 1 ? rect.center().x - w * 0.5f : rect.xMax() - w;
    // y points up, so later lines get smaller values: from a block top of 100 with the numbers
    // above, the baselines are 88, 68 and 48.
    const float baseline = blockTop - m.ascent - lineHeight * static_cast<float>(k);
    for (size_t i = line.begin; i < line.end; ++i) {
      if (i > line.begin) x += font->Kerning(glyphs[i - 1], glyphs[i], size);
      // Spaces move the pen but produce no glyph, so glyphs can hold fewer entries than the text
      // has code points.
      if (cps[i] != U' ') out.glyphs.push_back({glyphs[i], {x, baseline}});
      x += font->Advance(glyphs[i], size);
    }
  }
  out.size = {widest, blockHeight};
  return out;
}

Vector2 MeasureText(const Font* font, std::string_view utf8, const TextStyle& style, float wrapWidth) {
  TextStyle s = style;
  // The wrapWidth argument overrides the style's own wrap flag.
  s.wrap = wrapWidth > 0;
  return LayoutText(font, utf8, s, Rect(0, 0, wrapWidth > 0 ? wrapWidth : 0, 0)).size;
}

}  // namespace engine
