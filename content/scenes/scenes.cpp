/*
 * Ties each scene's build index and name to the function that builds it. The builders are handed
 * over as functions and not called here, so registering a scene creates none of its objects.
 * Literal indices and those from the Layout structs share one range of numbers, so a new scene
 * must avoid both kinds.
 */
#include "content/scenes/scenes.h"

#include "content/scenes/ai_parks.h"
#include "content/scenes/career.h"
#include "content/scenes/consent_scene.h"
#include "content/scenes/crash_test.h"
#include "content/scenes/garage_shop.h"
#include "content/scenes/level_editor.h"
#include "content/scenes/main_menu.h"
#include "content/scenes/race_track.h"
#include "content/scenes/runner_demo.h"
#include "content/scenes/yard.h"
#include "engine/scene/scene_registry.h"

namespace content {

void RegisterScenes(engine::SceneRegistry& scenes) {
  scenes.Add(0, "Boot", BuildBootScene);
  scenes.Add(MainMenuLayout::kBuildIndex, MainMenuLayout::kName, BuildMainMenu);
  scenes.Add(2, "proving-ground", BuildProvingGround);
  scenes.Add(3, "free-drive", BuildFreeDrive);
  scenes.Add(4, "crash-test", BuildCrashTest);
  scenes.Add(5, "free-drive-dusk", BuildFreeDriveAtDusk);
  scenes.Add(6, "race-track", BuildRaceTrack);
  scenes.Add(7, "drift-park", BuildDriftPark);
  scenes.Add(8, "pursuit", BuildPursuit);
  // Index 9 and the name come from the layout struct, so code that reads RunnerDemoLayout and this
  // registration cannot drift apart.
  scenes.Add(RunnerDemoLayout::kBuildIndex, RunnerDemoLayout::kName, BuildRunnerDemo);
  scenes.Add(LevelEditorLayout::kBuildIndex, LevelEditorLayout::kName, BuildLevelEditor);
  scenes.Add(11, "yard", BuildYard);
  scenes.Add(ConsentSceneLayout::kBuildIndex, ConsentSceneLayout::kName, BuildConsentScene);
  scenes.Add(LoaderSceneLayout::kBuildIndex, LoaderSceneLayout::kName, BuildLoaderScene);
  scenes.Add(CareerLayout::kBuildIndex, CareerLayout::kName, BuildCareer);
  scenes.Add(GarageShopLayout::kBuildIndex, GarageShopLayout::kName, BuildGarageShop);
}

}  // namespace content
