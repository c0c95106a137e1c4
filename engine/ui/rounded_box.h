#pragma once
// A rect with rounded corners, optionally only its outline, optionally over a soft drop shadow: the
// face of every themed panel and button. The renderer cuts the shape per pixel (quad_shape.h), so it
// is one quad (two with the shadow) at any size; the draw list carries the shape headless too.
#include "engine/ui/graphic.h"
#include "engine/ui/theme.h"

namespace engine {

class RoundedBox final : public Graphic {
 public:
  float cornerRadius = 16;  // canvas units; at most half the shorter side
  float outlineWidth = 0;   // canvas units; 0 fills, more draws only a ring this wide inside the edge
  // Grows the box past its rect on every side (canvas units): a focus ring around a button.
  float outset = 0;
  ShadowStyle shadow{.blur = 0};  // no shadow by default; drawn under the box, fading with it

  void Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) override;
};

}  // namespace engine
