#include "engine/render/light.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& Live() {
  static std::vector<Light*> lights;
  return lights;
}
}  // namespace

const std::vector<Light*>& Light::allLights() {
  return Live();
}
Light::~Light() {
  std::erase(Live(), this);
}
void Light::OnEnable() {
  Live().push_back(this);
}
void Light::OnDisable() {
  std::erase(Live(), this);
}

}  // namespace engine
