#pragma once
// A label: UTF-8 text in a rect, wrapped and aligned, with an optional shadow or outline so it reads
// over a busy 3D scene. Layout and measurement work headless; glyphs are rasterised only when the
// draw list is built.
#include <memory>
#include <string>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

enum class TextEffect { kNone, kShadow, kOutline };

class Text final : public Graphic {
 public:
  std::string text;
  float fontSize = 14;  // em height (canvas units)
  TextAnchor alignment = TextAnchor::kUpperLeft;
  bool wrap = true;       // break lines at the rect's width
  float lineSpacing = 1;  // multiplies the font's line height
  TextEffect effect = TextEffect::kNone;
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};  // shadow offset, or outline thickness per axis (canvas units)
  std::shared_ptr<Font> font;     // none: Font::Default()

  const Font* resolvedFont() const;
  // Width of the longest line when nothing wraps (canvas units).
  float preferredWidth() const;
  // Height of the lines wrapped at the current rect's width (canvas units).
  float preferredHeight() const;
  int lineCount() const { return layout().lineCount(); }
  // Layout in the current rect (cached until an input changes).
  const TextLayout& layout() const;

  void Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) override;
  std::uint64_t AtlasResets() const override;

 private:
  const TextLayout& LayoutIn(const Rect& rect) const;

  struct CacheKey {
    std::string text;
    const Font* font = nullptr;
    TextStyle style;
    Rect rect;
    bool operator==(const CacheKey& o) const {
      return text == o.text && font == o.font && style.fontSize == o.style.fontSize &&
             style.alignment == o.style.alignment && style.wrap == o.style.wrap &&
             style.lineSpacing == o.style.lineSpacing && rect == o.rect;
    }
  };
  mutable CacheKey cacheKey_;
  mutable TextLayout cache_;
  mutable bool cacheValid_ = false;
};

}  // namespace engine
