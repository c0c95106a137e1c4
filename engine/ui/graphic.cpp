/*
 * Fades the tint and builds plain quads for graphics. A fade stores only its two colours, its
 * start and its length; tint() works out the present colour from the clock when asked, so nothing
 * has to be updated per frame.
 */
#include "engine/ui/graphic.h"

#include "engine/run/runtime.h"

namespace engine {

double Graphic::Now() const {
  return runtime().time().realtimeSinceStartup();
}

void Graphic::CrossFadeTint(const Color& target, float duration) {
  // Read before the other fields change, so a fade that is interrupted goes on from the colour it
  // had reached.
  tintFrom_ = tint();
  tintTo_ = target;
  fadeStart_ = Now();
  fadeDuration_ = duration > 0 ? duration : 0;
}

Color Graphic::tint() const {
  if (fadeDuration_ <= 0) return tintTo_;
  const float t = static_cast<float>((Now() - fadeStart_) / fadeDuration_);
  return Color::Lerp(tintFrom_, tintTo_, t);
}

UiQuad Graphic::MakeQuad(const UiFrame& frame, const Rect& local, const Rect& uv, const Color& color,
                         std::shared_ptr<const Texture> texture) {
  UiQuad q;
  // Bottom-left, top-left, top-right, bottom-right; the texture coordinates below must keep this
  // order.
  q.position = {frame.toScreen.Apply({local.xMin(), local.yMin()}), frame.toScreen.Apply({local.xMin(), local.yMax()}),
                frame.toScreen.Apply({local.xMax(), local.yMax()}), frame.toScreen.Apply({local.xMax(), local.yMin()})};
  q.uv = {Vector2(uv.xMin(), uv.yMin()), Vector2(uv.xMin(), uv.yMax()), Vector2(uv.xMax(), uv.yMax()),
          Vector2(uv.xMax(), uv.yMin())};
  q.color = color;
  q.texture = std::move(texture);
  return q;
}

}  // namespace engine
