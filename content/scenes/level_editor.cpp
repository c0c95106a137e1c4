// Scene 10: the level editor over the runner demo's templates (see game/levels/level_editor.h for
// the keys). It edits the level files of the checkout, content/resources/LevelForge. While the
// runtime's edit session says so, the scene is built as a test drive of the edit instead.
#include "content/scenes/level_editor.h"

#include "content/hud/hud_widgets.h"
#include "content/kit/mesh_kit.h"
#include "content/levels/level_templates.h"
#include "content/scenes/level_test_drive.h"
#include "content/scenes/scene_kit.h"
#include "content/ui/level_editor_ui.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/levels/level_edit_session.h"
#include "game/levels/level_editor.h"

namespace content {
namespace {

constexpr kit::Look kLook{{0.3f, 0.45f, 0.7f, 1},
                          {0.8f, 0.84f, 0.9f, 1},
                          {0.4f, 0.42f, 0.4f, 1},
                          {0.6f, 0.64f, 0.75f, 1},
                          {0.55f, 0.56f, 0.55f, 1},
                          {0.3f, 0.3f, 0.28f, 1},
                          0.002f};

}  // namespace

// Leaves the wanted level in the runtime's resources, where BuildLevelEditor picks it up, so call
// it before that scene is built. Clearing the session's live flag also keeps the builder out of
// its test drive branch, even if driving is still set.
void SetEditLevel(engine::Runtime& runtime, int level) {
  auto setup = std::make_shared<LevelEditorSetup>();
  setup->level = level;
  runtime.resources().Add(LevelEditorSetup::kName, setup);
  // The level asked for opens afresh, whatever was being edited.
  if (std::shared_ptr<game::LevelEditSession> session = game::LevelEditSession::Find(runtime)) session->live = false;
}

void BuildLevelEditor(engine::Scene& s) {
  engine::Runtime& runtime = s.runtime();
  // Both flags must be set for a test drive. The return comes before anything is created, so the
  // scene holds either the editor or the test drive, not a mix. The local shared pointer keeps the
  // session alive during the call.
  if (std::shared_ptr<game::LevelEditSession> session = game::LevelEditSession::Find(runtime))
    if (session->live && session->driving) return BuildLevelTestDrive(s, *session);
  kit::ApplyLook(s, kLook);
  kit::AddSun(s, {55.0f, -30.0f, 0.0f}, {1.0f, 0.97f, 0.92f, 1}, 1.0f);
  // Ground, grid and cursor are stacked by height: the ground at -0.02, the grid lines at -0.01
  // and the cursor at 0. At equal heights the flat planes would flicker through each other.
  kit::Visual(s, "Ground", engine::MakePlane(400, 400), kit::Lit({0.33f, 0.42f, 0.3f, 1}, "EditorGround"),
              {0, -0.02f, 0});
  // Gives 41 lines in each direction, from 5 * -20 = -100 m to +100 m, which matches the 200 m
  // length of each line. The ground reaches further out than the grid.
  for (int i = -20; i <= 20; ++i) {  // the grid, one line every 5 m
    auto line = kit::Lit({0.45f, 0.52f, 0.42f, 1}, "GridLine");
    kit::Visual(s, "GridX", engine::MakePlane(0.05f, 200), line, {5.0f * static_cast<float>(i), -0.01f, 0});
    kit::Visual(s, "GridZ", engine::MakePlane(200, 0.05f), line, {0, -0.01f, 5.0f * static_cast<float>(i)});
  }
  // At 0.9 m the marker is a little smaller than the 1 m grid step, so it stays within one step's
  // width.
  engine::SceneObject& marker = kit::Visual(s, "Cursor", engine::MakeBox({0.9f, 0.1f, 0.9f}),
                                            kit::Lit({1.0f, 0.85f, 0.1f, 1}, "EditorCursor"), {0, 0, 0});

  engine::SceneObject& eye = s.CreateObject("MainCamera");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>();
  // From 22 m up and pitched down 50 degrees, the centre of the view meets the ground about 22 /
  // tan(50°) = 18.5 m ahead, at z = 0.5, so the cursor's starting point is nearly centred.
  eye.transform().SetPositionAndRotation({0, 22, -18}, engine::Quaternion::Euler(50, 0, 0));

  engine::SceneObject& ui = s.CreateObject("EditorUI");
  hud::AddHudCanvas(ui, 10);
  // Starts out empty; the editor gets a pointer to this label below.
  engine::Text& status = hud::Label(ui, "Status", engine::AnchorPreset::kTopLeft, {30, -20}, {1800, 110}, "", 30,
                                    engine::TextAnchor::kUpperLeft);
  hud::Label(
      ui, "Keys", engine::AnchorPreset::kBottomLeft, {30, 16}, {1860, 64},
      "arrows: cursor  \xC2\xB7  Tab: template  \xC2\xB7  Space: place  \xC2\xB7  [ ]: select  \xC2\xB7  G: move "
      "here  \xC2\xB7  Q E: turn  \xC2\xB7  - =: scale  \xC2\xB7  Del: remove\nCtrl+Z/Y: undo/redo  \xC2\xB7  I: pairs "
      "of the selected object or the level  \xC2\xB7  F5: drive it, F5 again: back  \xC2\xB7  Ctrl+S: save",
      24, engine::TextAnchor::kMiddleLeft);

  auto& editor = s.CreateObject("LevelEditor").AddComponent<game::LevelEditor>();
  // The config is copied, not shared, so a setting changed on the editor's copy doesn't alter the
  // object that LevelConfig handed out.
  editor.config = std::make_shared<game::LevelForgeConfig>(*LevelConfig(runtime));  // its own folder setting
  editor.gridStep = LevelEditorLayout::kGridStep;
  // Without a setup in the resources the editor keeps its own default level number. The inner
  // check covers a lookup that yields nothing.
  if (runtime.resources().Has(LevelEditorSetup::kName))
    if (auto setup = runtime.resources().Get<LevelEditorSetup>(LevelEditorSetup::kName))
      editor.levelNumber = setup->level;
  // The editor works on the label and marker created above, so both have to exist by now. The info
  // panel comes after these assignments and is handed the editor already set up.
  editor.statusText = &status;
  editor.cursorMarker = &marker.transform();
  BuildExtraInfoPanel(ui, editor);
}

}  // namespace content
