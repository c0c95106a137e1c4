#pragma once
// The player object templates: "PlayerController" (desktop and console) and
// "PlayerController_ForMobile" (phones), set as the vehicle settings' PlayerControllerPrefab and
// PlayerControllerPrefab_ForMobile.
//
// Each is a root with the PlayerController and a "CarInput" child with the CarControllerInput. The
// per-player parts other people build plug in by template name: every registered template of
// kPlayerPartTemplates (and, on the mobile one, kMobileUiTemplate) is instantiated under the root
// when the player object is made, and every InitializePlayer in it joins InitializeObjects, so it is
// bound and unbound with the player.
namespace engine {
class Runtime;
}

namespace content {

inline constexpr const char* kPlayerTemplate = "PlayerController";
inline constexpr const char* kMobilePlayerTemplate = "PlayerController_ForMobile";
inline constexpr const char* kMobileUiTemplate = "MobileUI";  // on-screen controls, mobile only
inline constexpr const char* kPlayerPartTemplates[] = {"CameraRig", "Dashboard"};

// Registers both templates and puts them into the "Settings" asset (made when missing). Safe to
// call again: the templates are replaced, the settings point at the new ones.
void RegisterPlayerTemplates(engine::Runtime& runtime);

}  // namespace content
