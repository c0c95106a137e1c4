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
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_reader.h"

namespace game {

namespace {
const std::string kNone;

float Snap(float v, float step) {
  return step > 0 ? std::round(v / step) * step : v;
}
}  // namespace

void LevelEditor::OnStart() {
  if (!config) {
    engine::Log::Error("[{0}] LevelEditor without a LevelForgeConfig", object().name());
    return;
  }
  if (config->folder.empty()) config->folder = runtime().resources().textRoot() / LevelForgeConfig::kFolderName;
  if (levelNumber <= 0) levelNumber = JSONLevelReader::GetLevelCount(*config) + 1;
  if (std::optional<LevelJSON> existing = JSONLevelReader::ReadLevel(*config, levelNumber)) level_ = *existing;
  level_.level = levelNumber;
  Rebuild();
  ShowStatus("");
}

const std::string& LevelEditor::chosenTemplate() const {
  if (!config || config->prefabs.empty()) return kNone;
  return config->prefabs[static_cast<size_t>(template_) % config->prefabs.size()].id;
}

void LevelEditor::OnFrame() {
  if (!config) return;
  const engine::Input& in = engine::Input::Of(runtime());
  using engine::KeyCode;
  const bool ctrl = in.GetKey(KeyCode::LeftControl) || in.GetKey(KeyCode::RightControl);
  if (ctrl) {
    if (in.GetKeyDown(KeyCode::Z)) Undo();
    if (in.GetKeyDown(KeyCode::Y)) Redo();
    if (in.GetKeyDown(KeyCode::S)) Save();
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
  if (in.GetKeyDown(KeyCode::LeftBracket)) Select(selected_ - 1);
  if (in.GetKeyDown(KeyCode::RightBracket)) Select(selected_ + 1);
  if (in.GetKeyDown(KeyCode::G)) MoveSelectedToCursor();
  if (in.GetKeyDown(KeyCode::Q)) RotateSelected(-rotateStep);
  if (in.GetKeyDown(KeyCode::E)) RotateSelected(rotateStep);
  if (in.GetKeyDown(KeyCode::Minus)) ScaleSelected(-scaleStep);
  if (in.GetKeyDown(KeyCode::Equals)) ScaleSelected(scaleStep);
  if (in.GetKeyDown(KeyCode::Delete)) DeleteSelected();
  if (in.GetMouseButtonDown(0))
    if (engine::Camera* camera = engine::Camera::main(runtime())) {
      engine::Vector3 origin, direction;
      camera->ScreenPointToRay(in.mousePosition(), origin, direction);
      if (direction.y < -1e-4f) SetCursor(origin + direction * (-origin.y / direction.y));  // the ground plane
    }
}

void LevelEditor::NextTemplate() {
  if (config && !config->prefabs.empty()) template_ = (template_ + 1) % static_cast<int>(config->prefabs.size());
  ShowStatus("");
}

void LevelEditor::Place() {
  if (chosenTemplate().empty()) return;
  Edit();
  LevelJSONGameObject o;
  o.n = chosenTemplate();
  o.pos = HelperExtensions::ToArray(cursor_);
  o.rot = HelperExtensions::ToArray(engine::Quaternion::Identity());
  o.sc = HelperExtensions::ToArray(engine::Vector3::One());
  level_.objects.push_back(std::move(o));
  selected_ = static_cast<int>(level_.objects.size()) - 1;
  Rebuild();
  ShowStatus("placed " + chosenTemplate());
}

void LevelEditor::MoveCursor(const engine::Vector3& by) {
  SetCursor(cursor_ + by);
}

void LevelEditor::SetCursor(const engine::Vector3& at) {
  cursor_ = {Snap(at.x, gridStep), Snap(at.y, gridStep), Snap(at.z, gridStep)};
  if (cursorMarker) cursorMarker->SetPosition(cursor_);
  ShowStatus("");
}

void LevelEditor::Select(int index) {
  const int count = static_cast<int>(level_.objects.size());
  selected_ = count == 0 ? -1 : (index % count + count) % count;
  ShowStatus("");
}

void LevelEditor::MoveSelectedToCursor() {
  if (selected_ < 0) return;
  Edit();
  level_.objects[static_cast<size_t>(selected_)].pos = HelperExtensions::ToArray(cursor_);
  Rebuild();
}

void LevelEditor::RotateSelected(float degrees) {
  if (selected_ < 0) return;
  Edit();
  LevelJSONGameObject& o = level_.objects[static_cast<size_t>(selected_)];
  const engine::Quaternion q =
      engine::Quaternion::AngleAxis(degrees, engine::Vector3::Up()) * HelperExtensions::ToQuaternion(o.rot);
  o.rot = HelperExtensions::ToArray(engine::Quaternion::Normalize(q));
  Rebuild();
}

void LevelEditor::ScaleSelected(float by) {
  if (selected_ < 0) return;
  Edit();
  LevelJSONGameObject& o = level_.objects[static_cast<size_t>(selected_)];
  engine::Vector3 s = HelperExtensions::ToVector3(o.sc, engine::Vector3::One());
  const auto grow = [&](float v) { return std::max(scaleStep, v + by); };  // never flat or inside out
  o.sc = HelperExtensions::ToArray(engine::Vector3{grow(s.x), grow(s.y), grow(s.z)});
  Rebuild();
}

void LevelEditor::DeleteSelected() {
  if (selected_ < 0) return;
  Edit();
  level_.objects.erase(level_.objects.begin() + selected_);
  selected_ = std::min(selected_, static_cast<int>(level_.objects.size()) - 1);
  Rebuild();
}

void LevelEditor::Edit() {
  undo_.push_back(level_);
  if (static_cast<int>(undo_.size()) > maxUndo) undo_.erase(undo_.begin());
  redo_.clear();
}

void LevelEditor::Undo() {
  if (undo_.empty()) return;
  redo_.push_back(std::move(level_));
  level_ = std::move(undo_.back());
  undo_.pop_back();
  selected_ = std::min(selected_, static_cast<int>(level_.objects.size()) - 1);
  Rebuild();
  ShowStatus("undone");
}

void LevelEditor::Redo() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(level_));
  level_ = std::move(redo_.back());
  redo_.pop_back();
  selected_ = std::min(selected_, static_cast<int>(level_.objects.size()) - 1);
  Rebuild();
  ShowStatus("redone");
}

std::string LevelEditor::Save() {
  if (!config) return "no configuration";
  level_.level = levelNumber;
  std::string result = JSONLevelReader::WriteLevel(*config, level_, levelNumber);
  ShowStatus(result.empty() ? engine::Format("saved level {0}", levelNumber) : result);
  return result;
}

void LevelEditor::Rebuild() {
  for (engine::Ref<engine::SceneObject>& o : shown_)
    if (o) scene().Destroy(*o);
  shown_.clear();
  engine::Scene::CreationBatch batch(scene());
  for (const LevelJSONGameObject& entry : level_.objects) Show(entry, transform(), true);
}

void LevelEditor::Show(const LevelJSONGameObject& entry, engine::Transform& parent, bool top) {
  for (const BuilderConfigPrefab& p : config->prefabs) {
    if (p.id != entry.n) continue;
    engine::SceneObject* o = scene().Instantiate(p.prefab, &parent);
    if (!o) return;
    o->transform().SetLocalPosition(HelperExtensions::ToVector3(entry.pos));
    o->transform().SetLocalRotation(HelperExtensions::ToQuaternion(entry.rot));
    o->transform().SetLocalScale(HelperExtensions::ToVector3(entry.sc, engine::Vector3::One()));
    if (top) shown_.push_back(o);
    for (const LevelJSONGameObject& child : entry.c) Show(child, o->transform(), false);
    return;
  }
}

void LevelEditor::ShowStatus(const std::string& message) {
  if (!statusText) return;
  std::string text =
      engine::Format("Level {0}  \xC2\xB7  {1} objects  \xC2\xB7  template {2} (Tab)  \xC2\xB7  cursor {3} {4} {5}",
                     levelNumber, level_.objects.size(), chosenTemplate(), cursor_.x, cursor_.y, cursor_.z);
  if (selected_ >= 0)
    text +=
        engine::Format("  \xC2\xB7  selected {0} {1}", selected_ + 1, level_.objects[static_cast<size_t>(selected_)].n);
  if (!message.empty()) text += "\n" + message;
  statusText->text = text;
}

}  // namespace game
