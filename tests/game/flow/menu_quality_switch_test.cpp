// The quality button: it starts at the stored level and each click takes the next one, round.
#include "game/flow/menu_quality_switch.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

// A new Runtime is built for each case. The last case needs a store without a quality level, while
// the click in the case before it stores 1.
TEST(QualitySwitch, ClicksCycleTheLevelsAndStoreEachOne) {
  struct Case {
    std::optional<int> stored;
    int startLevel;
    int afterClick;
  };
  // From 2 a click wraps to 0, and from 0 it moves to 1. With nothing stored the level stays at 2,
  // so that click wraps as well.
  for (const Case& c : {Case{2, 2, 0}, Case{0, 0, 1}, Case{std::nullopt, 2, 0}}) {  // High is the engine's own
    SCOPED_TRACE(c.startLevel);
    engine::Runtime rt;
    auto& render = rt.AddSystem(std::make_unique<engine::RenderSystem>());
    // Written before the first frame, so the level is already in the store when the button starts.
    if (c.stored) Write(rt.store(), keys::kQuality, *c.stored);
    engine::SceneObject& o = rt.activeScene().CreateObject("QualityButton");
    auto& label = o.AddComponent<engine::Text>();
    auto& button = o.AddComponent<QualitySwitch>();
    button.CurrentFpsText = &label;
    rt.Frame(1 / 60.0f);
    EXPECT_EQ(render.quality.level(), c.startLevel);
    EXPECT_EQ(label.text, "Quality: " + render.quality.current().name);
    button.Click();
    EXPECT_EQ(render.quality.level(), c.afterClick);
    EXPECT_EQ(Read(rt.store(), keys::kQuality), c.afterClick);
    EXPECT_EQ(label.text, "Quality: " + render.quality.current().name);
  }
}

}  // namespace
}  // namespace game
