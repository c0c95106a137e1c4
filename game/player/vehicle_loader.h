#pragma once
// Shows the car chosen in the garage (saved "CarID") among cars already placed in a level, and
// moves it to the level's "StartPoint".
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace game {

// The saved garage choice (keys::kCarId) as an index into `count` entries: read as ReadIndex does
// (0, with one warning, when out of range); -1, with one error, when there is nothing to choose from.
int SelectedCarIndex(engine::Runtime& runtime, int count, const char* who);

class VehicleLoader : public engine::Component {
 public:
  static constexpr const char* kStartPointName = "StartPoint";

  std::vector<engine::Ref<engine::SceneObject>> vehicles;  // one car per garage index
  engine::Ref<engine::Component> LC;                       // the level controller; not used here

  engine::SceneObject* Mycar() const { return mycar_.get(); }

  // Activates only the chosen car and moves it to "StartPoint" (left where it stands, with one
  // logged warning, when the scene has none).
  void OnStart() override;
  // Activates only the chosen car, without moving it.
  void UpdateCar();

 private:
  engine::SceneObject* ShowSelected();

  engine::Ref<engine::SceneObject> mycar_;
};

}  // namespace game
