#pragma once
// The scenes of the build, by index. To add a scene: write a builder in its own file next to this
// one and add one line to RegisterScenes.
namespace engine {
class Scene;
class SceneRegistry;
}  // namespace engine

namespace content {

void BuildBootScene(engine::Scene& scene);
void BuildProvingGround(engine::Scene& scene);    // proving_ground.cpp
void BuildFreeDrive(engine::Scene& scene);        // free_drive.cpp
void BuildFreeDriveAtDusk(engine::Scene& scene);  // free_drive.cpp: the same park at dusk

void RegisterScenes(engine::SceneRegistry& scenes);

}  // namespace content
