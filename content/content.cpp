#include "content/content.h"

#include "content/scenes/scenes.h"
#include "content/vehicles/car_template.h"
#include "engine/run/runtime.h"

namespace content {

const char* ContentDir() { return CRUMPLE_CONTENT_DIR; }

void Register(engine::Runtime& runtime) {
  runtime.resources().SetTextRoot(std::filesystem::path(ContentDir()) / "resources");
  RegisterCars(runtime);
  RegisterScenes(runtime.scenes());
}

}  // namespace content
