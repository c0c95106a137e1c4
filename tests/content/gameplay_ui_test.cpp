// The shipped pause panel in free drive, played by keys through the real Input service: its own key
// handling and the menu focus never both act on one key, and its selection wears the focus look.
#include "content/ui/gameplay_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/navigation_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/flow/pause_menu.h"

namespace content {
namespace {

// Plays Escape and two presses of Down into the free-drive scene and checks what the pause panel
// and the menu system make of them. Input, UI and a navigation sampler are wired to one Input
// object, so the panel and the menu focus have the same keys on offer. After the scripted frames
// the test compares the selected entry, the focus and ring of each button, and the number of back
// events.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GameplayUi, PauseKeysActOnceAndTheSelectionWearsTheFocusRing) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto& input = rt.AddSystem(std::make_unique<engine::Input>());
  input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
  auto& script = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
  auto& ui = rt.AddSystem(std::make_unique<engine::UiSystem>());
  engine::NavigationSampler sampler;
  // The sampler gets real time, not game time, so its timing does not depend on the time scale,
  // which a pause may change. The lambda holds references, so sampler, input and rt must exist for
  // as long as frames run.
  ui.SetNavigationSource([&] { return sampler.Sample(input, rt.time().realtimeSinceStartup()); });
  int backs = 0;
  ui.onBack.Subscribe([&] { ++backs; });
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(rt);
  // Each press lasts one frame and is released before the next begins, so the two Down events
  // count as separate steps and not as one held key.
  ASSERT_TRUE(script.Load(R"({"events": [
    {"frame": 5, "type": "key", "key": "escape", "down": true},
    {"frame": 6, "type": "key", "key": "escape", "down": false},
    {"frame": 8, "type": "key", "key": "down", "down": true},
    {"frame": 9, "type": "key", "key": "down", "down": false},
    {"frame": 10, "type": "key", "key": "down", "down": true},
    {"frame": 11, "type": "key", "key": "down", "down": false}
  ]})"));
  ASSERT_TRUE(rt.LoadScene(3));
  game::PauseMenu* menu = rt.FindFirst<game::PauseMenu>();
  ASSERT_NE(menu, nullptr);
  // Frames up to 13 leave a little time after the last event at frame 11 for the panel to react.
  for (int frame = 0; frame < 14; ++frame) rt.Frame(1 / 60.0f);

  ASSERT_TRUE(menu->IsOpen());
  EXPECT_EQ(menu->Selected(), game::PauseMenu::Entry::Controls) << "two steps down, one entry each";
  EXPECT_EQ(ui.focused(), nullptr) << "the panel reads its keys itself; the menu focus stays off it";
  // The count is asserted first because the loop indexes the list by entry number.
  ASSERT_EQ(menu->Buttons.size(), static_cast<size_t>(game::PauseMenu::kEntryCount));
  for (int i = 0; i < game::PauseMenu::kEntryCount; ++i) {
    engine::Button* b = menu->Buttons[static_cast<size_t>(i)].get();
    ASSERT_NE(b, nullptr);
    const bool selected = i == static_cast<int>(game::PauseMenu::Entry::Controls);
    // Just the selected button may have focus, even though the UI system reports none: the panel
    // marks its own button without going through the menu focus.
    EXPECT_EQ(b->hasFocus(), selected) << i;
    ASSERT_NE(b->focusIndicator.get(), nullptr) << i;
    EXPECT_EQ(b->focusIndicator->enabled(), selected) << i;
  }
  EXPECT_EQ(backs, 1) << "Escape is also the menus' back";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "pause: opened"));
}

}  // namespace
}  // namespace content
