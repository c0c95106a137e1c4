#pragma once
// A coloured rect, optionally textured, optionally filled only in part (progress bars, radial
// timers). The rect transform's rotation turns it (the steering wheel).
#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { kSimple, kFilled };
enum class FillMethod { kHorizontal, kVertical, kRadial360 };

class Image final : public Graphic {
 public:
  std::shared_ptr<const Texture> sprite;  // none: solid colour
  Rect uvRect{0, 0, 1, 1};                // part of the sprite drawn ((0, 0) bottom-left)
  ImageType type = ImageType::kSimple;
  FillMethod fillMethod = FillMethod::kHorizontal;
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial 360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;       // 0..1 of the rect (or of the full turn) shown, filled type only
  bool fillClockwise = true;  // radial direction on screen
  // Canvas units; rounds the rect's corners. A fill is cut by the whole rounded rect, so a bar keeps
  // its round ends as it empties. Panels and buttons with shadows and rings use RoundedBox.
  float cornerRadius = 0;

  // Radial fills give up to four quads, one per quarter turn, each drawn as the triangles (0, 1, 2)
  // and (0, 2, 3) of its corners; hits always use the whole rect.
  void Populate(const UiFrame& frame, float pixelsPerUnit, std::vector<UiQuad>& out) override;
};

}  // namespace engine
