/*
 * Packs glyph bitmaps into shelves of one texture and remembers where they went. Get answers from
 * the map or rasterises, finds room at the pen, writes the alpha and uploads. With no room left it
 * empties the atlas through Reset and starts over, so references and texture coordinates handed
 * out before that no longer hold.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"

namespace engine {

namespace {
constexpr int kPadding = 1;  // clear texels between glyphs so filtering does not bleed
}  // namespace

GlyphAtlas::GlyphAtlas(const Font& font, int textureSize)
    : font_(font), texture_(std::make_shared<Texture>(textureSize, textureSize, Color(1, 1, 1, 0))), shared_(texture_) {
  texture_->name = font.name() + " glyphs";
  texture_->filterMode = FilterMode::Bilinear;
  texture_->wrapMode = WrapMode::Clamp;
  texture_->mipmaps = false;
}

void GlyphAtlas::Reset() {
  glyphs_.clear();
  auto& px = texture_->mutablePixels();
  // Only alpha is cleared: the colour stays white, so filtering at glyph edges does not pull in
  // black.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  texture_->Apply();
  penX_ = penY_ = kPadding;
  rowHeight_ = 0;
  ++resets_;
}

const AtlasGlyph& GlyphAtlas::Get(int glyph, int pixelSize) {
  // The casts through 32 bits keep a negative glyph from spilling over; glyph 5 at 32 px gives
  // 0x0000000500000020.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(glyph)) << 32) | static_cast<std::uint32_t>(pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  std::vector<std::uint8_t> bitmap;
  int w = 0, h = 0, left = 0, top = 0;
  font_.Rasterize(glyph, static_cast<float>(pixelSize), bitmap, w, h, left, top);
  AtlasGlyph g;
  // Flips the y axis: top -20 and height 24 put the bottom edge at -4, under the baseline.
  g.min = Vector2(static_cast<float>(left), static_cast<float>(-(top + h)));
  g.size = Vector2(static_cast<float>(w), static_cast<float>(h));
  const int tw = texture_->width(), th = texture_->height();
  if (w > 0 && h > 0) {
    if (w + 2 * kPadding > tw || h + 2 * kPadding > th) {
      Log::Warning("ui: glyph {0} at {1} px does not fit a {2} px atlas", glyph, pixelSize, tw);
      // The empty entry is kept, so the warning is not repeated until a reset.
      return glyphs_[key] = AtlasGlyph{Rect(), g.min, Vector2()};
    }
    // Shelves fill upwards from the bottom row, like the texture's rows.
    if (penX_ + w + kPadding > tw) penX_ = kPadding, penY_ += rowHeight_ + kPadding, rowHeight_ = 0;
    // The size check above guarantees room in an empty atlas, so the retry recurses once at most.
    if (penY_ + h + kPadding > th) {
      Reset();
      return Get(glyph, pixelSize);
    }
    auto& px = texture_->mutablePixels();
    for (int row = 0; row < h; ++row) {
      const int texRow = penY_ + h - 1 - row;  // bitmap rows run top down
      for (int x = 0; x < w; ++x)
        px[(static_cast<size_t>(texRow) * tw + penX_ + x) * 4 + 3] = bitmap[static_cast<size_t>(row) * w + x];
    }
    texture_->Apply();
    g.uv = Rect(static_cast<float>(penX_) / tw, static_cast<float>(penY_) / th, static_cast<float>(w) / tw,
                static_cast<float>(h) / th);
    penX_ += w + kPadding;
    rowHeight_ = std::max(rowHeight_, h);
  }
  return glyphs_[key] = g;
}

}  // namespace engine
