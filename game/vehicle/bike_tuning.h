#pragma once
// A two-wheeler's tuning file (content/bikes/<name>.json): the keys of a car's tuning file (body,
// engine, gearbox, steering, wheels, sound), exactly two wheels, the front one first, and a "bike"
// block with the lean and crash settings (BikeConfig's fields).
#include <filesystem>
#include <optional>
#include <string_view>

#include "game/vehicle/bike_controller.h"
#include "game/vehicle/car_tuning.h"

namespace game {

struct BikeTuning {
  CarTuning Car;  // Car.Wheels[0] is the front wheel, [1] the rear one
  BikeConfig Bike;
};

void Describe(engine::JsonArchive& a, BikeConfig& b);
void Describe(engine::JsonArchive& a, BikeTuning& t);

// Reads and checks a tuning file, as car tuning files are read; nullopt, with one error naming the
// file and the field, for a file that cannot make a two-wheeler.
std::optional<BikeTuning> ParseBikeTuning(std::string_view text, std::string_view source);
std::optional<BikeTuning> LoadBikeTuning(const std::filesystem::path& file);

}  // namespace game
