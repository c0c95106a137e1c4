#pragma once
// Everything authored: registers the scenes, templates and resources of the game with a runtime.
namespace engine {
class Runtime;
}

namespace content {

// Content folder of this build (data files: tuning tables, level files, input tables).
const char* ContentDir();

void Register(engine::Runtime& runtime);

}  // namespace content
