/*
 * Lays out the career's level tiles in a grid sized from the level count and the options, with a
 * hard-mode button beneath it. A click on a tile stores its zero-based index as the current level,
 * then hands over to the caller's callback or loads the career scene. Open and locked looks are
 * not chosen here: each tile is made with both, and the controller, given the tiles in level
 * order, is refreshed last to settle them.
 */
#include "content/ui/level_select_ui.h"

#include <string>

#include "content/hud/hud_widgets.h"
#include "content/levels/career_levels.h"
#include "content/scenes/career.h"
#include "engine/core/format.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/level_buttons_controller.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::SceneObject;

constexpr Color kOpen{0.16f, 0.42f, 0.72f, 1};
constexpr Color kLocked{0.14f, 0.15f, 0.18f, 0.9f};
constexpr Color kGold{1.0f, 0.78f, 0.2f, 1};

// One tile: the button on the tile, child 0 the open face, children 1-3 its decorations, child 4 the
// lock marker (the order LevelButtonsController reads).
SceneObject& Tile(SceneObject& parent, int level, engine::Vector2 at, float size) {
  // The background has the locked colour, so hiding the open face over it is enough to make the
  // tile look locked.
  engine::Image& back = hud::Panel(parent, engine::Format("Level{0}", level + 1), AnchorPreset::kTopLeft, at,
                                   {size, size}, kLocked, nullptr, true);
  SceneObject& tile = back.object();
  tile.AddComponent<engine::Button>();
  // The next four children must keep their order and stay ahead of the lock, since they are found
  // by index. The shackle hangs under the lock and so does not shift the count.
  hud::Panel(tile, "Face", AnchorPreset::kStretchAll, {}, {}, kOpen);
  hud::Label(tile, "Number", AnchorPreset::kStretchAll, {}, {}, std::to_string(level + 1), size * 0.4f);
  hud::Panel(tile, "Rim", AnchorPreset::kBottomCenter, {0, 0}, {size, 8}, kGold);
  hud::Label(tile, "Caption", AnchorPreset::kTopCenter, {0, -6}, {size, 30}, "LEVEL", size * 0.13f);
  // A padlock badge in the corner, so a locked tile still shows its number.
  engine::Image& lock = hud::Panel(tile, "Lock", AnchorPreset::kBottomRight, {-size * 0.08f, size * 0.12f},
                                   {size * 0.15f, size * 0.12f}, {0.75f, 0.76f, 0.8f, 1});
  // The padlock's shackle.
  hud::Panel(lock.object(), "Shackle", AnchorPreset::kTopCenter, {0, size * 0.05f}, {size * 0.09f, size * 0.07f},
             {0.75f, 0.76f, 0.8f, 1}, hud::RingTexture(0.6f));
  return tile;
}

}  // namespace

game::LevelButtonsController& BuildLevelSelect(SceneObject& parent, const LevelSelectOptions& options) {
  engine::Runtime& runtime = parent.scene().runtime();
  const int count = static_cast<int>(CareerLevels(runtime).size());
  // Zero or negative columns would break the division and the remainder below, so they fall back
  // to one.
  const int columns = options.columns > 0 ? options.columns : 1;
  // Rounds up so a part-filled last row still counts: 10 levels in 4 columns give (10 + 3) / 4 = 3
  // rows.
  const int rows = (count + columns - 1) / columns;
  // With the default options the pitch is 190 + 28 = 218, so four columns make the panel 4 * 218 +
  // 28 = 900 wide. The 120 added to the height is room for the title.
  const float pitch = options.tileSize + options.spacing;
  const float width = static_cast<float>(columns) * pitch + options.spacing;
  const float height = static_cast<float>(rows) * pitch + options.spacing + 120;
  engine::RectTransform& panel =
      hud::Node(parent, "LevelSelect", AnchorPreset::kMiddleCenter, {}, {width, height + options.tileSize * 0.6f});
  SceneObject& root = panel.object();
  hud::Label(root, "Title", AnchorPreset::kTopCenter, {0, -10}, {width, 80}, "Career", 60);

  // The controller reads the unlock flags when created: the tiles must stand before it does.
  std::vector<engine::Ref<SceneObject>> tiles;
  for (int j = 0; j < count; ++j) {
    // Level index 5 in four columns is column 1, row 1, so it lands at x = 28 + 218 = 246 and y =
    // -110 - 218 = -328.
    const engine::Vector2 at{options.spacing + static_cast<float>(j % columns) * pitch,
                             -110 - static_cast<float>(j / columns) * pitch};
    SceneObject& tile = Tile(root, j, at, options.tileSize);
    tiles.push_back(&tile);
    // Copied into the click handler, because the handler outlives this call and `options` may be a
    // temporary, as the default argument is.
    const std::function<void(int)> play = options.play;
    engine::Runtime* rt = &runtime;
    tile.GetComponent<engine::Button>()->onClick.Subscribe(&tile, [rt, j, play] {
      // Stored before anything else runs, so the callback or the career scene finds the picked
      // level already set.
      game::SetCurrentLevel(*rt, j);
      if (play)
        play(j);
      else
        rt->LoadScene(CareerLayout::kBuildIndex);
    });
  }

  // The second career mode: locked until level 15 is open.
  engine::Image& mode = hud::Panel(root, "ModeButton", AnchorPreset::kBottomCenter, {0, 20},
                                   {options.tileSize * 2.4f, options.tileSize * 0.5f}, kOpen, nullptr, true);
  auto& modeButton = mode.object().AddComponent<engine::Button>();
  hud::Label(mode.object(), "Label", AnchorPreset::kStretchAll, {}, {}, "Hard mode", options.tileSize * 0.2f);
  engine::Runtime* rt = &runtime;
  modeButton.onClick.Subscribe(&mode.object(), [rt] { game::CareerModSelector(*rt, 1); });
  // Added after the label and stretched over the whole button, so while shown it covers the "Hard
  // mode" text with its own.
  engine::Image& modeLock = hud::Panel(mode.object(), "ModeLock", AnchorPreset::kStretchAll, {}, {}, kLocked);
  // The unlock level is a zero-based index like the tiles' own, hence the one added for display.
  hud::Label(modeLock.object(), "Label", AnchorPreset::kStretchAll, {}, {},
             engine::Format("Unlocks at level {0}", game::ModController::kUnlockLevel + 1), options.tileSize * 0.16f);
  modeLock.object().AddComponent<game::ModController>();

  auto& controller = root.AddComponent<game::LevelButtonsController>();
  controller.Levels = tiles;
  controller.Refresh();  // also when built into a running scene, where creation hooks have already run
  return controller;
}

}  // namespace content
