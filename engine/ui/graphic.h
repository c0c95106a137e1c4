#pragma once
// Base of everything the UI draws (images, text): a colour, whether it takes pointer hits, and the
// tint that selectables fade in for their states. Graphics draw in their object's RectTransform
// frame, in hierarchy order within their canvas.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_frame.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();  // straight alpha
  bool raycastTarget = true;     // takes pointer hits (also when fully transparent)

  // Fades the tint to `target` over `duration` seconds of real time (0: at once). Selectables drive
  // it; game code sets `color`.
  void CrossFadeTint(const Color& target, float duration);
  Color tint() const;
  Color drawColor() const { return color * tint(); }

  // Appends the quads of this graphic laid out in `frame`. `pixelsPerUnit` is the screen pixels per
  // canvas unit (text rasterises its glyphs at that density).
  virtual void Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) = 0;
  // Resets so far of the glyph atlas the quads sample (text); 0 for graphics without one.
  virtual std::uint64_t AtlasResets() const { return 0; }

 protected:
  // Quad of a local rect with texture coordinates `uv` ((0, 0) bottom-left).
  static UiQuad MakeQuad(const UiFrame& frame, const Rect& local, const Rect& uv, const Color& color,
                         std::shared_ptr<const Texture> texture);

 private:
  double Now() const;

  Color tintFrom_ = Color::White();
  Color tintTo_ = Color::White();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
};

}  // namespace engine
