#pragma once
// The garage's lists (content/settings/garage.json): the cars by garage index (the saved "CarID"
// and "CarID"+n count in this order; the store's car packs name indices 4, 7, 10, 12, 13 and 14),
// each with its price, factory colour and upgrade bars; the characters with their prices; the colour
// swatches with their prices. A car's garage index is also its body-colour id, so the garage model
// and every gameplay copy of one car share their colour keys. Read once into the runtime's
// resources (kGarageCatalogueResource).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/resources.h"

namespace engine {
class Runtime;
}

namespace game {

inline constexpr const char* kGarageCatalogueResource = "GarageCatalogue";

struct GarageCar {
  std::string car;                                      // tuning / template name ("Hatch")
  int price = 0;                                        // coins; 0: no price shown
  int factoryColor = 0;                                 // swatch index of its colour when new
  float topSpeed = 0, power = 0, brake = 0, drift = 0;  // upgrade bars, 0..100
};

struct GarageCharacter {
  std::string name;
  int price = 0;  // coins
  engine::Color suit{0.5f, 0.5f, 0.5f, 1};
  engine::Color skin{0.8f, 0.6f, 0.5f, 1};
};

struct GarageSwatch {
  engine::Color color{1, 1, 1, 1};
  int price = 0;  // coins
};

class GarageCatalogue : public engine::DataAsset {
 public:
  std::vector<GarageCar> cars;
  std::vector<GarageCharacter> characters;
  std::vector<GarageSwatch> swatches;

  // Garage index of the car with this template name; -1 when it is not in the garage.
  int IndexOf(std::string_view car) const;
};

// Parses the lists; none and one error when the text is not such a record. Entries that cannot be
// used (a car without a name, a factory colour past the swatches) are one error each and left out.
std::shared_ptr<GarageCatalogue> ParseGarageCatalogue(std::string_view text, std::string_view source);
// Reads the file into the runtime's resources. False, with one error, when it cannot be used.
bool LoadGarageCatalogue(engine::Runtime& runtime, const std::filesystem::path& file);
// The runtime's lists; none when none were loaded.
const GarageCatalogue* GarageCatalogueOf(engine::Runtime& runtime);

}  // namespace game
