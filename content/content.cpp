#include "content/content.h"

#include "content/scenes/scenes.h"
#include "engine/run/runtime.h"

namespace content {

const char* ContentDir() { return CRUMPLE_CONTENT_DIR; }

void Register(engine::Runtime& runtime) {
  runtime.resources().SetTextRoot(std::filesystem::path(ContentDir()) / "resources");
  RegisterScenes(runtime.scenes());
}

}  // namespace content
