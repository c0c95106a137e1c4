// The shipped phone controls in free drive: the pedals and commands carry their icons, and the keys
// that drive never move a menu focus onto them or press them.
#include "content/hud/mobile_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/content.h"
#include "engine/input/input.h"
#include "engine/input/navigation_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/icon.h"
#include "engine/ui/ui_system.h"

namespace content {
namespace {

// Copies the whole stream buffer into a string. A file that cannot be opened gives an empty string
// here, not an error.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Boots the content on a scripted keyboard in phone mode. Members initialize in declaration order:
// `rt` must come first because `input` is a system added to it, and `script` is in turn a source
// added to `input`.
struct PhoneRun {
  engine::Runtime rt;
  engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
  engine::ScriptedInputSource& script = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
  engine::UiSystem* ui = nullptr;
  engine::NavigationSampler sampler;

  explicit PhoneRun(std::string_view events) {
    input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    // Set ahead of the scene load and the first frame, so both already run as on a phone.
    input.mobilePlatform = true;
    EXPECT_TRUE(script.Load(events));
    ui = &rt.AddSystem(std::make_unique<engine::UiSystem>());
    // The callback keeps `this`, so a PhoneRun has to stay where it was constructed for as long as
    // the UI system may sample it.
    ui->SetNavigationSource([this] { return sampler.Sample(input, rt.time().realtimeSinceStartup()); });
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
    EXPECT_TRUE(rt.LoadScene(3));
    // One frame has already run when the constructor returns; the tests look at the scene after
    // it.
    rt.Frame(1 / 60.0f);
  }
  // Searches only objects with a Selectable, so a plain label of the same name is not found. The
  // first match wins, and null means there is none.
  engine::SceneObject* Find(const std::string& name) {
    for (engine::Selectable* s : rt.FindAll<engine::Selectable>())
      if (s->object().name() == name) return &s->object();
    return nullptr;
  }
};

TEST(MobileControls, PedalsAndCommandsCarryTheirIcons) {
  PhoneRun run(R"({"events": []})");
  struct Case {
    const char* control;
    engine::IconKind icon;
  };
  const Case cases[] = {{"Gas", engine::IconKind::kGas},           {"Brake", engine::IconKind::kBrake},
                        {"ChangeView", engine::IconKind::kCamera}, {"RestoreCar", engine::IconKind::kRepair},
                        {"ResetCar", engine::IconKind::kReset},    {"Left", engine::IconKind::kArrowLeft},
                        {"Right", engine::IconKind::kArrowRight}};
  for (const Case& c : cases) {
    engine::SceneObject* control = run.Find(c.control);
    ASSERT_NE(control, nullptr) << c.control;
    // The lookup covers children, so the icon need not sit on the control's own object.
    const auto* icon = control->GetComponentInChildren<engine::Icon>();
    ASSERT_NE(icon, nullptr) << c.control;
    EXPECT_EQ(icon->kind, c.icon) << c.control;
  }
}

TEST(MobileControls, DrivingKeysNeverFocusOrPressTheControls) {
  // Up is held from frame 2 to the end. Return is pressed at frame 6 while right is also down, so
  // a focus moved by the arrows would be submitted at once. Left and down then try the other
  // directions.
  PhoneRun run(R"({"events": [
    {"frame": 2, "type": "key", "key": "up", "down": true},
    {"frame": 4, "type": "key", "key": "right", "down": true},
    {"frame": 6, "type": "key", "key": "return", "down": true},
    {"frame": 7, "type": "key", "key": "return", "down": false},
    {"frame": 8, "type": "key", "key": "right", "down": false},
    {"frame": 9, "type": "key", "key": "left", "down": true},
    {"frame": 12, "type": "key", "key": "left", "down": false},
    {"frame": 13, "type": "key", "key": "down", "down": true}
  ]})");
  int clicks = 0;
  for (engine::Button* b : run.rt.FindAll<engine::Button>()) b->onClick.Subscribe([&] { ++clicks; });
  // Without the controls in the scene, nothing could be focused or clicked and the test would pass
  // for no reason.
  ASSERT_NE(run.Find("Gas"), nullptr);
  for (int frame = 0; frame < 30; ++frame) {
    run.rt.Frame(1 / 60.0f);
    // Checked after each frame, because a focus that came and went would not show at the end.
    ASSERT_EQ(run.ui->focused(), nullptr) << "frame " << frame;
  }
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace content
