/*
 * Turns keys and clicks into edits of the level record held in the shared LevelEditSession, and
 * mirrors that record as objects in the scene. OnStart either resumes a live session or opens a
 * level from the store, and without a configuration it leaves session_ null, which the public
 * operations check for. An edit runs in a fixed order: Edit() copies the level for undo, the
 * record changes, then Rebuild() recreates the shown objects from it. Nothing reaches the level
 * files until Save(). Selection and cursor sit beside the level in the session and are not part of
 * the undo history.
 */
#include "game/levels/level_editor.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/quaternion.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_reader.h"

namespace game {

namespace {
// The accessors return these by reference when there is no template or session, so they must
// outlive the call.
const std::string kNone;
const LevelEditSession kNoSession;

// Rounds to the nearest multiple of step: 1.3 with step 0.5 is 2.6 steps, rounds to 3 and gives
// 1.5. A step of 0 or less leaves the value as it is, which also avoids dividing by zero.
float Snap(float v, float step) {
  return step > 0 ? std::round(v / step) * step : v;
}
}  // namespace

void LevelEditor::OnStart() {
  session_ = LevelEditSession::Find(runtime());
  if (session_ && session_->live && session_->config) {
    // Back from a drive (or a restart): the edit goes on where it was.
    config = session_->config;
    // The session's number replaces the one set on the component, so Save() writes back to the
    // level that was opened.
    levelNumber = session_->levelNumber;
  } else {
    if (!config) {
      engine::Log::Error("[{0}] LevelEditor without a LevelForgeConfig", object().name());
      session_ = nullptr;
      return;
    }
    if (config->folder.empty()) config->folder = runtime().resources().textRoot() / LevelForgeConfig::kFolderName;
    // With 42 levels in the store, a number of 0 becomes 43, the next free one that WriteLevel
    // accepts for appending.
    if (levelNumber <= 0) levelNumber = JSONLevelReader::GetLevelCount(*config) + 1;
    session_ = LevelEditSession::Start(runtime());
    session_->config = config;
    session_->levelNumber = levelNumber;
    if (std::optional<LevelJSON> existing = JSONLevelReader::ReadLevel(*config, levelNumber))
      session_->level = *existing;
    // Set even when no record was read, and over any number stored in the record, because the
    // position in the files decides which level this is.
    session_->level.level = levelNumber;
    session_->live = true;
  }
  // Cleared on both paths: once the editor runs, the scene is no longer a drive.
  session_->driving = false;
  engine::Log::Info("level editor: level {0}, {1} objects", levelNumber, session_->level.objects.size());
  if (cursorMarker) cursorMarker->SetPosition(session_->cursor);
  Rebuild();
  ShowStatus("");
}

const LevelJSON& LevelEditor::level() const {
  return (session_ ? *session_ : kNoSession).level;
}
int LevelEditor::selected() const {
  return session_ ? session_->selected : -1;
}
engine::Vector3 LevelEditor::cursor() const {
  return session_ ? session_->cursor : engine::Vector3::Zero();
}
size_t LevelEditor::undoDepth() const {
  return session_ ? session_->undo.size() : 0;
}

const std::string& LevelEditor::chosenTemplate() const {
  if (!config || config->prefabs.empty() || !session_) return kNone;
  // The remainder keeps the index inside the list even if a resumed session meets fewer templates:
  // index 7 with 5 templates picks number 2.
  return config->prefabs[static_cast<size_t>(session_->templateIndex) % config->prefabs.size()].id;
}

void LevelEditor::OnFrame() {
  if (!session_) return;
  const engine::Input& in = engine::Input::Of(runtime());
  if (in.textEntry()) return;  // the keys are typing into a field
  using engine::KeyCode;
  const bool ctrl = in.GetKey(KeyCode::LeftControl) || in.GetKey(KeyCode::RightControl);
  if (ctrl) {
    if (in.GetKeyDown(KeyCode::Z)) Undo();
    if (in.GetKeyDown(KeyCode::Y)) Redo();
    if (in.GetKeyDown(KeyCode::S)) Save();
    // Leaving here keeps plain shortcuts from acting while Ctrl is held.
    return;
  }
  if (in.GetKeyDown(driveKey)) {
    DriveLevel();
    return;
  }
  if (in.GetKeyDown(KeyCode::LeftArrow)) MoveCursor({-gridStep, 0, 0});
  if (in.GetKeyDown(KeyCode::RightArrow)) MoveCursor({gridStep, 0, 0});
  if (in.GetKeyDown(KeyCode::UpArrow)) MoveCursor({0, 0, gridStep});
  if (in.GetKeyDown(KeyCode::DownArrow)) MoveCursor({0, 0, -gridStep});
  if (in.GetKeyDown(KeyCode::PageUp)) MoveCursor({0, gridStep, 0});
  if (in.GetKeyDown(KeyCode::PageDown)) MoveCursor({0, -gridStep, 0});
  if (in.GetKeyDown(KeyCode::Tab)) NextTemplate();
  if (in.GetKeyDown(KeyCode::Space)) Place();
  if (in.GetKeyDown(KeyCode::LeftBracket)) Select(session_->selected - 1);
  if (in.GetKeyDown(KeyCode::RightBracket)) Select(session_->selected + 1);
  if (in.GetKeyDown(KeyCode::G)) MoveSelectedToCursor();
  if (in.GetKeyDown(KeyCode::Q)) RotateSelected(-rotateStep);
  if (in.GetKeyDown(KeyCode::E)) RotateSelected(rotateStep);
  if (in.GetKeyDown(KeyCode::Minus)) ScaleSelected(-scaleStep);
  if (in.GetKeyDown(KeyCode::Equals)) ScaleSelected(scaleStep);
  if (in.GetKeyDown(KeyCode::Delete)) DeleteSelected();
  if (in.GetKeyDown(KeyCode::I)) ToggleInfoTarget();
  const engine::UiSystem* ui = runtime().GetSystem<engine::UiSystem>();
  if (in.GetMouseButtonDown(0) && !(ui && ui->IsPointerOverUI()))
    if (engine::Camera* camera = engine::Camera::main(runtime())) {
      engine::Vector3 origin, direction;
      camera->ScreenPointToRay(in.mousePosition(), origin, direction);
      // Only a ray that points clearly downward is used; a level one would divide by almost zero
      // and an upward one would meet the plane behind the camera. From height 10 with direction.y
      // -0.5 the distance along the ray is 20. The cursor lands at height 0, whatever height it
      // had before.
      if (direction.y < -1e-4f) SetCursor(origin + direction * (-origin.y / direction.y));  // the ground plane
    }
}

void LevelEditor::NextTemplate() {
  if (!session_) return;
  if (config && !config->prefabs.empty())
    session_->templateIndex = (session_->templateIndex + 1) % static_cast<int>(config->prefabs.size());
  ShowStatus("");
}

void LevelEditor::Place() {
  // An empty id also covers a missing session or configuration, so Edit() below can rely on
  // session_.
  if (chosenTemplate().empty()) return;
  Edit();
  LevelJSONGameObject o;
  o.n = chosenTemplate();
  o.pos = HelperExtensions::ToArray(session_->cursor);
  o.rot = HelperExtensions::ToArray(engine::Quaternion::Identity());
  o.sc = HelperExtensions::ToArray(engine::Vector3::One());
  session_->level.objects.push_back(std::move(o));
  session_->selected = static_cast<int>(session_->level.objects.size()) - 1;
  Rebuild();
  ShowStatus("placed " + chosenTemplate());
}

void LevelEditor::MoveCursor(const engine::Vector3& by) {
  if (!session_) return;
  SetCursor(session_->cursor + by);
}

void LevelEditor::SetCursor(const engine::Vector3& at) {
  if (!session_) return;
  // The sum is snapped, not the step, so a cursor that was off the grid comes back onto it. From
  // 0.4, a step of 1 gives 1.4 and lands on 1.
  session_->cursor = {Snap(at.x, gridStep), Snap(at.y, gridStep), Snap(at.z, gridStep)};
  if (cursorMarker) cursorMarker->SetPosition(session_->cursor);
  ShowStatus("");
}

void LevelEditor::Select(int index) {
  if (!session_) return;
  const int count = static_cast<int>(session_->level.objects.size());
  // Wraps at both ends. The C++ remainder keeps the sign, hence the added count: with 4 objects,
  // -1 becomes 3 and 4 becomes 0. An empty level selects nothing.
  session_->selected = count == 0 ? -1 : (index % count + count) % count;
  ShowStatus("");
}

void LevelEditor::MoveSelectedToCursor() {
  if (!session_ || session_->selected < 0) return;
  Edit();
  session_->level.objects[static_cast<size_t>(session_->selected)].pos = HelperExtensions::ToArray(session_->cursor);
  Rebuild();
}

void LevelEditor::RotateSelected(float degrees) {
  if (!session_ || session_->selected < 0) return;
  Edit();
  LevelJSONGameObject& o = session_->level.objects[static_cast<size_t>(session_->selected)];
  // The turn is multiplied on the left, so it goes around the parent's up axis and not the
  // object's own, possibly tilted one. Normalizing keeps rounding errors from building up over
  // many turns.
  const engine::Quaternion q =
      engine::Quaternion::AngleAxis(degrees, engine::Vector3::Up()) * HelperExtensions::ToQuaternion(o.rot);
  o.rot = HelperExtensions::ToArray(engine::Quaternion::Normalize(q));
  Rebuild();
}

void LevelEditor::ScaleSelected(float by) {
  if (!session_ || session_->selected < 0) return;
  Edit();
  LevelJSONGameObject& o = session_->level.objects[static_cast<size_t>(session_->selected)];
  // An entry without a scale counts as 1 on each axis. With the default step, scaling down once
  // writes 0.75, while an axis already at 0.25 stays there, since scaleStep is also the lower
  // limit.
  engine::Vector3 s = HelperExtensions::ToVector3(o.sc, engine::Vector3::One());
  const auto grow = [&](float v) { return std::max(scaleStep, v + by); };  // never flat or inside out
  o.sc = HelperExtensions::ToArray(engine::Vector3{grow(s.x), grow(s.y), grow(s.z)});
  Rebuild();
}

void LevelEditor::DeleteSelected() {
  if (!session_ || session_->selected < 0) return;
  Edit();
  session_->level.objects.erase(session_->level.objects.begin() + session_->selected);
  // The next object moves into the freed index and becomes the selection. Deleting the last of
  // three moves it from 2 to 1, and deleting a sole object gives -1.
  session_->selected = std::min(session_->selected, static_cast<int>(session_->level.objects.size()) - 1);
  Rebuild();
}

// Must run before the record changes and needs a session. It stores a whole copy of the level,
// drops the oldest copy beyond maxUndo, and empties redo, whose levels no longer follow from the
// new edit.
void LevelEditor::Edit() {
  session_->undo.push_back(session_->level);
  if (static_cast<int>(session_->undo.size()) > maxUndo) session_->undo.erase(session_->undo.begin());
  session_->redo.clear();
}

// The current level moves to redo and the newest stored one takes its place. The selection is not
// restored, only cut back to the last object of the level that returns, or -1 if that level is
// empty.
void LevelEditor::Undo() {
  if (!session_) return;
  if (session_->undo.empty()) return;
  session_->redo.push_back(std::move(session_->level));
  session_->level = std::move(session_->undo.back());
  session_->undo.pop_back();
  session_->selected = std::min(session_->selected, static_cast<int>(session_->level.objects.size()) - 1);
  Rebuild();
  ShowStatus("undone");
}

// The mirror of Undo(). It pushes onto undo directly, because Edit() would clear the redo list it
// is reading from.
void LevelEditor::Redo() {
  if (!session_) return;
  if (session_->redo.empty()) return;
  session_->undo.push_back(std::move(session_->level));
  session_->level = std::move(session_->redo.back());
  session_->redo.pop_back();
  session_->selected = std::min(session_->selected, static_cast<int>(session_->level.objects.size()) - 1);
  Rebuild();
  ShowStatus("redone");
}

std::string LevelEditor::Save() {
  if (!session_ || !config) return "no configuration";
  // The record and the position it is written to must carry the same number.
  session_->level.level = levelNumber;
  std::string result = JSONLevelReader::WriteLevel(*config, session_->level, levelNumber);
  if (result.empty())
    engine::Log::Info("level editor: saved level {0}", levelNumber);
  else
    engine::Log::Error("level editor: level {0} not saved: {1}", levelNumber, result);
  ShowStatus(result.empty() ? engine::Format("saved level {0}", levelNumber) : result);
  return result;
}

void LevelEditor::DriveLevel() {
  if (!session_) return;
  // Set before the load, because the same scene index serves editor and drive and only the session
  // carries the difference across.
  session_->driving = true;
  runtime().LoadScene(scene().buildIndex());
}

// ---- Key/value pairs ----

bool LevelEditor::objectInfo() const {
  // The flag alone is not enough: it can stay set after the last object is deleted, and the
  // level's own pairs are edited then.
  return session_ && session_->objectInfo && session_->selected >= 0;
}

void LevelEditor::ToggleInfoTarget() {
  if (!session_) return;
  session_->objectInfo = !objectInfo() && session_->selected >= 0;
  ShowStatus(objectInfo() ? "editing the pairs of " + pairsOwner() : "editing the pairs of the level");
}

// The reference points into the live level, so fetch it again after an edit, undo or redo.
const std::vector<LevelJSONExtraInfo>& LevelEditor::pairs() const {
  if (objectInfo()) return session_->level.objects[static_cast<size_t>(session_->selected)].ex;
  return level().ex;
}

// Chooses the same list as pairs(), but for writing; null without a session.
std::vector<LevelJSONExtraInfo>* LevelEditor::EditedPairs() {
  if (!session_) return nullptr;
  if (objectInfo()) return &session_->level.objects[static_cast<size_t>(session_->selected)].ex;
  return &session_->level.ex;
}

std::string LevelEditor::pairsOwner() const {
  if (objectInfo())
    return engine::Format("object {0} ({1})", session_->selected + 1,
                          session_->level.objects[static_cast<size_t>(session_->selected)].n);
  return engine::Format("level {0}", levelNumber);
}

void LevelEditor::AddPair() {
  if (!EditedPairs()) return;
  Edit();
  EditedPairs()->push_back({});
  Rebuild();
}

// An index outside the list or an unchanged pair returns before Edit(), so neither costs an undo
// step or clears redo.
void LevelEditor::SetPair(int index, std::string id, std::string val) {
  std::vector<LevelJSONExtraInfo>* list = EditedPairs();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  const LevelJSONExtraInfo now{std::move(id), std::move(val)};
  if ((*list)[static_cast<size_t>(index)] == now) return;  // no edit, nothing to undo
  Edit();
  (*EditedPairs())[static_cast<size_t>(index)] = now;
  Rebuild();
  // The list pointer still holds here, since Edit() copies the level and Rebuild() only reads it.
  // Two pairs with empty ids count as twice too.
  bool twice = false;
  for (int i = 0; i < static_cast<int>(list->size()); ++i)
    twice = twice || (i != index && (*list)[static_cast<size_t>(i)].id == now.id);
  // Readers take the first pair of an id: a second one would never be read.
  ShowStatus(twice ? engine::Format("\"{0}\" is there twice; the first one counts", now.id) : "");
}

void LevelEditor::RemovePair(int index) {
  std::vector<LevelJSONExtraInfo>* list = EditedPairs();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  Edit();
  EditedPairs()->erase(EditedPairs()->begin() + index);
  Rebuild();
}

// Needs a session. The references are tested because an object may already be gone from the scene.
void LevelEditor::Rebuild() {
  ++revision_;
  for (engine::Ref<engine::SceneObject>& o : shown_)
    if (o) scene().Destroy(*o);
  shown_.clear();
  engine::Scene::CreationBatch batch(scene());
  for (const LevelJSONGameObject& entry : session_->level.objects) Show(entry, transform(), true);
}

// The first template with the entry's id is used. When none matches, the entry and its children
// are not shown, but they stay in the record and are still saved.
void LevelEditor::Show(const LevelJSONGameObject& entry, engine::Transform& parent, bool top) {
  for (const BuilderConfigPrefab& p : config->prefabs) {
    if (p.id != entry.n) continue;
    engine::SceneObject* o = scene().Instantiate(p.prefab, &parent);
    if (!o) return;
    o->transform().SetLocalPosition(HelperExtensions::ToVector3(entry.pos));
    o->transform().SetLocalRotation(HelperExtensions::ToQuaternion(entry.rot));
    o->transform().SetLocalScale(HelperExtensions::ToVector3(entry.sc, engine::Vector3::One()));
    // Only top objects are listed for Rebuild() to destroy; children hang below their parent's
    // transform.
    if (top) shown_.push_back(o);
    for (const LevelJSONGameObject& child : entry.c) Show(child, o->transform(), false);
    return;
  }
}

void LevelEditor::ShowStatus(const std::string& message) {
  // Counted even without a status text, so views also learn of cursor and selection changes that
  // rebuild nothing.
  ++revision_;
  if (!statusText) return;
  std::string text = engine::Format(
      "Level {0}  \xC2\xB7  {1} objects  \xC2\xB7  template {2} (Tab)  \xC2\xB7  cursor {3} {4} {5}", levelNumber,
      session_->level.objects.size(), chosenTemplate(), session_->cursor.x, session_->cursor.y, session_->cursor.z);
  if (session_->selected >= 0)
    text += engine::Format("  \xC2\xB7  selected {0} {1}", session_->selected + 1,
                           session_->level.objects[static_cast<size_t>(session_->selected)].n);
  if (!message.empty()) text += "\n" + message;
  statusText->text = text;
}

}  // namespace game
