/*
 * Registers lights with the runtime while they are enabled; allLights returns that list by
 * reference, in enabling order.
 */
#include "engine/render/light.h"

#include <algorithm>

#include "engine/run/runtime.h"

namespace engine {

const std::vector<Light*>& Light::allLights(Runtime& runtime) { return runtime.Enabled<Light>(); }
void Light::OnEnable() { runtime().Enabled<Light>().push_back(this); }
void Light::OnDisable() { std::erase(runtime().Enabled<Light>(), this); }

}  // namespace engine
