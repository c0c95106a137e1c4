#pragma once
// Cars as templates: every tuning file in content/cars/ becomes an engine template under its Name,
// so `scene.Instantiate(runtime.templates().Get("Hatch"))` builds a drivable car, and the vehicle
// settings asset ("Settings") lists them as the spawnable vehicles.
//
// The root of a built car sits on the ground between its wheels, facing +z, at rest height: its
// children are the body (rounded shell and cabin, with the panels, glass, lamps and trim of
// car_damage.h), a COM marker, the engine's health object and one object per wheel with the wheel
// collider, the Wheel and its visible wheel; the root carries the damage controller.
//
// Building makes the tree and its shape (body, wheel places and sizes, doors, pipes, voice); the
// numbers go on through game::ApplyTuning, which the garage and the computer drivers call again on a
// live car. So a new car is still one tuning file.
#include <string>
#include <vector>

#include "game/vehicle/car_tuning.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

// Builds the car described by `tuning` on `root`: the tree, then ApplyTuning.
void BuildCar(engine::SceneObject& root, const game::CarTuning& tuning);

// Gives a built car (BuildCar does) two hulls that stand in for it against other cars with stand-ins
// (Collider::standIn): one around the shell with its panels and bumpers, one around the cabin,
// sampled from the pieces' own points so they never reach past the body. Cars in a heap then test
// two hulls a pair instead of every hull and panel; the world still meets the detailed pieces, and
// contacts are handed to the pieces where the hulls touch, so dents and loose panels come from
// there. The stand-ins keep their shape as the body dents.
void AddContactStandIns(engine::SceneObject& car);

// Loads every content/cars/*.json (in name order), registers a template per good file and the
// "Settings" asset with the spawnable ones as AvailableVehicles. Returns the registered names.
std::vector<std::string> RegisterCars(engine::Runtime& runtime);

}  // namespace content
