#pragma once
// Two-wheelers as templates: every tuning file in content/bikes/ becomes an engine template under its
// Name ("Motorbike"). The root of a built bike sits on the ground between its wheels, facing +z, at
// rest height: a frame with the tank (painted "Body/Shell"), seat, engine and exhaust; the handlebar
// with the front fork and wheel, turned by the steering; the swing arm with the rear wheel; lamps;
// the rider; and the car's voice, effects and lighting, built from the same tuning.
#include <string>
#include <vector>

#include "engine/scene/resources.h"
#include "game/vehicle/bike_tuning.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

void BuildBike(engine::SceneObject& root, const game::BikeTuning& tuning);

// Resource "Bikes": the names RegisterBikes registered, for whoever lets the player pick a vehicle.
class BikeList : public engine::DataAsset {
 public:
  static constexpr const char* kName = "Bikes";
  std::vector<std::string> Names;
};

// Loads every content/bikes/*.json (in name order), registers a template per good file and the
// "Bikes" resource. Returns the registered names. Bikes are not among the cars the garage offers.
std::vector<std::string> RegisterBikes(engine::Runtime& runtime);

}  // namespace content
