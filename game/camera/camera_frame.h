#pragma once
// A textured frame round a camera's viewport: four bars of `FrameSize` pixels along the edges of its
// pixel rectangle, drawn over the scene on a canvas of its own. Without a texture it logs one error
// and draws nothing.
#include <array>
#include <memory>

#include "engine/core/rect.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace game {

class CameraFrame : public engine::Component {
 public:
  float FrameSize = 5;                                  // bar thickness (px)
  std::shared_ptr<const engine::Texture> FrameTexture;  // stretched over each bar, alpha-blended

  // The bars top, bottom, left, right in top-left screen coordinates (px) for a viewport given from
  // the bottom-left corner.
  static std::array<engine::Rect, 4> Bars(const engine::Rect& pixelRect, float screenHeight, float size);

  void OnLateFrame() override;

 private:
  void MakeBars();

  std::array<engine::Ref<engine::Image>, 4> bars_;
  bool made_ = false;
  bool warned_ = false;
};

}  // namespace game
