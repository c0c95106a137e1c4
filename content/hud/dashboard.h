#pragma once
// The player's dashboard template "Dashboard": an overlay canvas with the car-state panel in the
// bottom-right corner (speed, gear, tachometer arc and needle, turbo needle, boost bar, warning
// lights, damage diagram), and the time-scale notice. The player object instantiates it and binds
// its CarStateUI to the car.
namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

inline constexpr const char* kDashboardTemplate = "Dashboard";

void RegisterDashboard(engine::Runtime& runtime);
// Builds the dashboard under `root` (what the template does).
void BuildDashboard(engine::SceneObject& root);

}  // namespace content
