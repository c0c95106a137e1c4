#pragma once
#include "app/options.h"

namespace app {

// Sets up the runtime (saved data, content, systems), runs the loop, returns the exit code.
int Run(const Options& options);

}  // namespace app
