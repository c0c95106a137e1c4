/*
 * Defines how a player object is put together and makes the two variants, desktop and mobile,
 * known to the template registry and the game's settings. Building one creates the controller and
 * its input, then adds whichever optional parts are registered, and finally links the camera rigs
 * to the input. Parts are looked up by name while the player is being built, so they may be
 * registered after these templates but must be there before a player is made.
 */
#include "content/player/player_templates.h"

#include <memory>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_controller.h"
#include "game/core/settings.h"
#include "game/feedback/car_state_ui.h"
#include "game/player/car_controller_input.h"
#include "game/player/player_controller.h"

namespace content {
namespace {

using engine::SceneObject;

// Instantiates the part template `name` under the player root when someone registered it.
void AddPart(engine::Runtime& runtime, SceneObject& root, game::PlayerController& player, const char* name) {
  // A part nobody registered is no error: the player is built without it.
  if (!runtime.templates().Has(name)) return;
  const engine::Template part = runtime.templates().Get(name);
  SceneObject* made = root.scene().Instantiate(part, &root.transform());
  if (!made) return;
  for (game::InitializePlayer* p : made->GetComponentsInChildren<game::InitializePlayer>(true))
    player.InitializeObjects.push_back(p);
}

void BuildPlayer(engine::Runtime& runtime, SceneObject& root, bool mobile) {
  auto& player = root.AddComponent<game::PlayerController>();
  SceneObject& input = root.scene().CreateObject("CarInput", &root.transform());
  // The input goes in ahead of the parts, so it stands first in the list.
  player.InitializeObjects.push_back(&input.AddComponent<game::CarControllerInput>());
  for (const char* name : kPlayerPartTemplates) AddPart(runtime, root, player, name);
  // Runs after the loop above, because the dashboard moved here is one of the parts that loop
  // creates.
  if (mobile) {
    AddPart(runtime, root, player, kMobileUiTemplate);
    // The pedals own the bottom-right corner of a phone and the buttons drawer slides down on the
    // top left: the dashboard goes top right, under the row of command buttons.
    for (game::CarStateUI* dashboard : root.GetComponentsInChildren<game::CarStateUI>(true))
      if (auto* rect = dashboard->GetComponent<engine::RectTransform>()) {
        // The preset chooses the corner that the offset below is measured from: 24 in from the
        // right edge and 130 down from the top.
        rect->ApplyPreset(engine::AnchorPreset::kTopRight);
        rect->anchoredPosition = {-24, -130};
      }
  }
  // The camera rig looks around with this player's input.
  for (game::CameraController* rig : root.GetComponentsInChildren<game::CameraController>(true))
    rig->UserControl = input.GetComponent<game::CarControllerInput>();
}

}  // namespace

void RegisterPlayerTemplates(engine::Runtime& runtime) {
  // The builders keep this pointer and use it whenever a player is made, so the runtime must
  // outlive the templates.
  engine::Runtime* rt = &runtime;
  const engine::Template desktop =
      runtime.templates().Register(kPlayerTemplate, [rt](SceneObject& root) { BuildPlayer(*rt, root, false); });
  const engine::Template mobile =
      runtime.templates().Register(kMobilePlayerTemplate, [rt](SceneObject& root) { BuildPlayer(*rt, root, true); });

  engine::Resources& resources = runtime.resources();
  std::shared_ptr<game::Settings> settings;
  // An existing asset is reused, so whatever else it holds survives; only the two prefab entries
  // are overwritten.
  if (resources.Has(game::B::kSettingsName)) settings = resources.Get<game::Settings>(game::B::kSettingsName);
  if (!settings) {
    settings = std::make_shared<game::Settings>();
    settings->GameSettings = std::make_shared<game::GameSettings>();
    resources.Add(game::B::kSettingsName, settings);
  }
  // Checked apart from the asset itself, since one that was already there may lack this section,
  // and a new one does too.
  if (!settings->ResourcesSettings) settings->ResourcesSettings = std::make_shared<game::ResourcesSettings>();
  settings->ResourcesSettings->PlayerControllerPrefab = desktop;
  settings->ResourcesSettings->PlayerControllerPrefab_ForMobile = mobile;
}

}  // namespace content
