#pragma once
// A TrueType font: metrics for layout and glyph bitmaps for the atlas. Sizes are the em height in
// the caller's units (canvas units for layout, pixels for rasterising). The game uses DejaVu Sans
// from the system; no font file ships with the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;

class GlyphAtlas;

struct FontLineMetrics {
  float ascent = 0;   // above the baseline, positive
  float descent = 0;  // below the baseline, negative
  float lineGap = 0;
};

class Font {
 public:
  // None, with one logged error, when the file is missing or not a font.
  static std::shared_ptr<Font> Load(const std::filesystem::path& path);
  static std::shared_ptr<Font> FromBytes(std::vector<unsigned char> bytes, std::string name);
  // DejaVu Sans from the usual system places ($CRUMPLE_FONT first when set), loaded once per runtime
  // (its glyph atlas is the runtime's own). None when it is not installed: logged once, and text
  // then measures as zero and draws nothing.
  static std::shared_ptr<Font> Default(Runtime& runtime);
  // The same font, loaded afresh; none, with one warning, when it is not installed.
  static std::shared_ptr<Font> LoadDefault();
  static std::vector<std::filesystem::path> DefaultFontPaths();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  FontLineMetrics Metrics(float size) const;
  // Baseline to baseline.
  float LineHeight(float size) const;
  // 0 (the missing-glyph box) for code points the font lacks.
  int GlyphIndex(char32_t codepoint) const;
  float Advance(int glyph, float size) const;
  float Kerning(int left, int right, float size) const;
  // Coverage bitmap (rows top to bottom) of a glyph at `pixelSize`; `left` and `top` place its
  // top-left corner relative to the pen on the baseline (x right, y down). Empty for blank glyphs.
  void Rasterize(int glyph, float pixelSize, std::vector<std::uint8_t>& pixels, int& width, int& height, int& left,
                 int& top) const;

  // The atlas this font's glyphs are packed into (created on first use).
  GlyphAtlas& atlas();
  // Resets of that atlas so far; 0 before it exists.
  std::uint64_t atlasResets() const;

 private:
  struct Impl;
  Font(std::unique_ptr<Impl> impl, std::string name);

  std::unique_ptr<Impl> impl_;
  std::string name_;
  std::unique_ptr<GlyphAtlas> atlas_;
};

}  // namespace engine
