#pragma once
// The level editor's panels over the 1920 x 1080 HUD canvas: the key/value panel at the top right.
namespace engine {
class SceneObject;
}
namespace game {
class ExtraInfoPanel;
class LevelEditor;
}  // namespace game

namespace content {

struct ExtraInfoPanelLayout {
  static constexpr int kRows = 8;       // pairs shown at once
  static constexpr float kRight = -30;  // panel's top-right corner from the canvas's (canvas units)
  static constexpr float kTop = -150;
  static constexpr float kWidth = 640;
  static constexpr float kRowHeight = 56;
  static constexpr float kTitleHeight = 60;
  static constexpr float kKeyWidth = 250;  // the key field; the value field takes the rest but the button
  static constexpr float kButtonWidth = 56;
};

// Builds the panel under `canvasRoot` and binds it to `editor`.
game::ExtraInfoPanel& BuildExtraInfoPanel(engine::SceneObject& canvasRoot, game::LevelEditor& editor);

}  // namespace content
