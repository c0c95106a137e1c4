#include "content/scenes/scenes.h"

#include "content/scenes/crash_test.h"
#include "content/scenes/yard.h"
#include "engine/scene/scene_registry.h"

namespace content {

void RegisterScenes(engine::SceneRegistry& scenes) {
  scenes.Add(0, "Boot", BuildBootScene);
  scenes.Add(2, "proving-ground", BuildProvingGround);
  scenes.Add(3, "free-drive", BuildFreeDrive);
  scenes.Add(4, "crash-test", BuildCrashTest);
  scenes.Add(5, "free-drive-dusk", BuildFreeDriveAtDusk);
  scenes.Add(6, "yard", BuildYard);
}

}  // namespace content
