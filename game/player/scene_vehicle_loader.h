#pragma once
// Puts the car chosen in the garage (saved "CarID") into a level: instantiates it at SpawnPoint,
// unless the level already holds an object tagged "Player".
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/template.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class SceneVehicleLoader : public engine::Component {
 public:
  std::vector<engine::Template> Vehicle;      // one car template per garage index
  engine::Ref<engine::Transform> SpawnPoint;  // none: this loader's own place (with one logged warning)

  engine::SceneObject* ActiveCar() const { return activeCar_.get(); }

  void OnCreate() override;

 private:
  engine::Ref<engine::SceneObject> activeCar_;
};

}  // namespace game
