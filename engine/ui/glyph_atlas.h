#pragma once
// Glyph bitmaps of one font packed into one texture (white, coverage in alpha), rasterised on first
// use per pixel size.
// When the texture is full it is cleared and refilled with what is asked for next; the UiSystem sees
// that through resets() (Graphic::AtlasResets) and rebuilds the frame's quads once.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/rect.h"
#include "engine/render/texture.h"

namespace engine {

class Font;

struct AtlasGlyph {
  Rect uv;       // texture coordinates ((0, 0) bottom-left); empty for blank glyphs
  Vector2 min;   // bitmap's bottom-left relative to the pen on the baseline (px, y up)
  Vector2 size;  // bitmap size (px)
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(const Font& font, int textureSize = 1024);

  // The glyph at a pixel size, rasterised and packed when first asked for.
  const AtlasGlyph& Get(int glyph, int pixelSize);
  const std::shared_ptr<const Texture>& texture() const { return shared_; }
  size_t glyphCount() const { return glyphs_.size(); }
  void Reset();
  // Resets of this atlas so far (a frame built across a reset must be built again).
  std::uint64_t resets() const { return resets_; }

 private:
  const Font& font_;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<const Texture> shared_;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  std::uint64_t resets_ = 0;
};

}  // namespace engine
