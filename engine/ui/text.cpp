/*
 * Lays out a label through a one-entry cache and turns its glyphs into textured quads. Populate
 * and the measuring getters share LayoutIn, so drawing and measuring at the same rect reuse one
 * layout; glyph bitmaps are fetched from the font's atlas only in Populate.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

const Font* Text::resolvedFont() const {
  return font ? font.get() : Font::Default(runtime()).get();  // the runtime keeps the default
}

const TextLayout& Text::LayoutIn(const Rect& rect) const {
  // Must list every input of LayoutText, since a field missing from the key would leave a stale
  // layout on screen.
  CacheKey key{text, resolvedFont(), TextStyle{fontSize, alignment, wrap, lineSpacing}, rect};
  if (!cacheValid_ || !(key == cacheKey_)) {
    cache_ = LayoutText(key.font, text, key.style, rect);
    cacheKey_ = std::move(key);
    cacheValid_ = true;
  }
  return cache_;
}

const TextLayout& Text::layout() const {
  return LayoutIn(UiFrameOf(object()).rect);
}

float Text::preferredWidth() const {
  return MeasureText(resolvedFont(), text, TextStyle{fontSize, alignment, false, lineSpacing}).x;
}

float Text::preferredHeight() const {
  return layout().size.y;
}

std::uint64_t Text::AtlasResets() const {
  const Font* f = resolvedFont();
  return f ? f->atlasResets() : 0;
}

void Text::Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) {
  const Font* f = resolvedFont();
  if (!f || text.empty()) return;
  const TextLayout& lay = LayoutIn(frame.rect);
  if (lay.glyphs.empty()) return;
  GlyphAtlas& atlas = const_cast<Font*>(f)->atlas();
  // Glyphs are rasterised at their on-screen size: font size 14 at 1.5 px per unit gives 21 px,
  // and each texel then covers 14 / 21 of a unit. The floor of 1 keeps the division below valid.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
  const float unitsPerTexel = fontSize / static_cast<float>(pixelSize);
  const Color main = drawColor();

  auto emit = [&](const Vector2& offset, const Color& c) {
    for (const PlacedGlyph& g : lay.glyphs) {
      const AtlasGlyph& a = atlas.Get(g.glyph, pixelSize);
      if (a.size.x <= 0 || a.size.y <= 0) continue;
      const Rect local(g.pen + offset + a.min * unitsPerTexel, a.size * unitsPerTexel);
      out.push_back(MakeQuad(frame, local, a.uv, c, atlas.texture()));
    }
  };
  if (effect != TextEffect::kNone) {
    // Fades the effect together with the text: 0.5 at half-faded text gives 0.25.
    const Color fx = effectColor.WithAlpha(effectColor.a * main.a);
    if (effect == TextEffect::kShadow) {
      emit(effectDistance, fx);
    } else {
      const Vector2 d = effectDistance;
      for (const Vector2& o : {Vector2(d.x, d.y), Vector2(-d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, -d.y)})
        emit(o, fx);
    }
  }
  // Emitted last so the text lies over its shadow or outline copies.
  emit({0, 0}, main);
}

}  // namespace engine
