#pragma once
// Puts a tuning's numbers on a car whose object tree is built (content/vehicles/car_template builds
// the tree, then applies its own tuning): mass, drag, centre of mass, the engine, gearbox and steering,
// every wheel's suspension, tyres, brakes and shares, the suspension mounts, the body paint and how the
// car takes damage. On a car that is already driving the next step uses the new numbers: the car keeps
// its speed, gear and damage, the wheels and the car check their settings again, and the mounts move
// so the car rests at its ride height on the new springs.
//
// The shape stays as built: the body's size, the number, names, places, radius and width of the
// wheels, the doors, the tail pipes and the engine's voice. A tuning whose wheels differ in number,
// names, places or radius logs one warning naming the first difference, and its numbers still go to
// the wheels that match by name; the body's measures are not compared. Parts are found by the names
// the car builder gives them: "Wheel<name>", "Body/Shell", "Door…", "Hood", "BootLid", "Bumper…",
// "Windshield", "RearWindow".
#include "game/vehicle/car_tuning.h"

namespace game {

class CarController;

void ApplyTuning(CarController& car, const CarTuning& tuning);

}  // namespace game
