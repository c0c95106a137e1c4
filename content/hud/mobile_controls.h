#pragma once
// The on-screen controls template "MobileUI" for a phone held in landscape: three control schemes
// (buttons, steering wheel, tilt) with large translucent pedals under the thumbs, the scheme switch
// at the top, camera / reset / restore at the top right and a slide-out panel of secondary buttons.
// Instantiated inside the mobile player object, whose CarControllerInput it drives.
namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

inline constexpr const char* kMobileControlsTemplate = "MobileUI";

void RegisterMobileControls(engine::Runtime& runtime);
// Builds the controls under `root` (what the template does).
void BuildMobileControls(engine::SceneObject& root);

}  // namespace content
