// The level-select panel the main menu places: a tile per career level, open or locked by the saved
// flags, and a pick that stores the level and plays it.
#include "content/ui/level_select_ui.h"

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/hud/hud_widgets.h"
#include "content/levels/career_levels.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "game/flow/level_buttons_controller.h"
#include "game/flow/player_data.h"

namespace content {
namespace {

TEST(LevelSelectUi, OneTilePerLevelOpenOnlyWhereUnlockedAndAPickStoresThenPlays) {
  engine::Runtime rt;
  Register(rt);
  game::Write(rt.store(), game::CareerLevelKey(1), game::kUnlocked);
  engine::SceneObject& menu = rt.activeScene().CreateObject("Menu");
  hud::AddHudCanvas(menu, 10);
  int played = -1;
  game::LevelButtonsController& select = BuildLevelSelect(menu, {.play = [&played](int level) { played = level; }});
  const int count = static_cast<int>(CareerLevels(rt).size());
  ASSERT_GE(count, 6);
  ASSERT_EQ(static_cast<int>(select.Levels.size()), count);
  for (int j = 0; j < count; ++j) {
    SCOPED_TRACE(j);
    engine::SceneObject& tile = *select.Levels[static_cast<size_t>(j)];
    const bool open = j <= 1;  // level 0 always, level 1 by its flag
    EXPECT_EQ(tile.GetComponent<engine::Button>()->interactable, open);
    EXPECT_EQ(tile.transform().children()[game::LevelButtonsController::kLockChild]->object().activeSelf(), !open);
  }
  select.Levels[2]->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(played, -1) << "a locked level cannot be picked";
  select.Levels[1]->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(played, 1);
  EXPECT_EQ(game::Read(rt.store(), game::keys::kCurrentLevel), 1);

  engine::SceneObject* mode = rt.activeScene().FindByName("ModeButton");
  ASSERT_NE(mode, nullptr);
  EXPECT_FALSE(mode->GetComponent<engine::Button>()->interactable) << "level 15 is not open";
}

}  // namespace
}  // namespace content
