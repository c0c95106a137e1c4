#pragma once
// The edges of a scene's world. Every vehicle of the scene is watched: while it stands on its wheels
// inside the drivable areas, its place is remembered every `SampleInterval`; once it leaves every
// area or drops below `FloorY`, it is put back on the place it held a moment before, upright and at
// rest. The reset of a vehicle (R) asks here too when there is no ground under it.
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class VehicleController;

class SceneBounds : public engine::Component {
 public:
  std::vector<engine::Bounds> Areas;  // where a vehicle may be (world m); the y range is ignored
  float FloorY = -10.0f;              // below this a vehicle is lost, inside an area or not (m)
  float SampleInterval = 0.5f;        // between remembered places (s of game time)
  float RecallAge = 1.0f;             // a recovery goes to a place at least this old (s): not the edge it left by
  float Lift = 0.3f;                  // height above the remembered place a vehicle is put down at (m)

  // Inside some area (x and z) and above the floor.
  bool Contains(const engine::Vector3& position) const;
  // Puts `vehicle` back on its remembered place (the place it was first seen at when there is none).
  // False when the scene never saw it.
  bool Recover(VehicleController& vehicle);
  int recoveries() const { return recoveries_; }

  // The bounds of the vehicle's scene, or none.
  static SceneBounds* Of(const engine::Component& component);

  void OnStep() override;

 private:
  struct Place {
    engine::Vector3 position;
    float heading = 0;  // deg about up
    double time = 0;    // s of game time
  };
  struct Watched {
    engine::Ref<VehicleController> vehicle;
    std::vector<Place> places;  // oldest first, a few seconds' worth
    double nextSample = 0;
  };
  Watched* Find(const VehicleController& vehicle);
  bool Recover(Watched& watched);
  void Refresh();
  void Remember(Watched& watched, double now);

  std::vector<Watched> watched_;
  double nextRefresh_ = 0;
  int recoveries_ = 0;
};

}  // namespace game
