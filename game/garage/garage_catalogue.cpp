/*
 * Turns the garage's JSON text into a catalogue held by the runtime's resources. The text is first
 * read into plain records that mirror the JSON, and ParseGarageCatalogue then checks these and
 * copies them into the public types. LoadGarageCatalogue has to succeed before GarageCatalogueOf
 * returns anything but null. A text that cannot be read as these records fails as a whole, while a
 * bad entry costs only itself or its colours.
 */
#include "game/garage/garage_catalogue.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/run/runtime.h"

namespace game {

namespace {

// Nested under "upgrades" in the JSON; ParseGarageCatalogue flattens the four bars into GarageCar.
struct Upgrades {
  float topSpeed = 0, power = 0, brake = 0, drift = 0;
};
struct CarEntry {
  std::string car;
  int price = 0;
  int factoryColor = 0;
  Upgrades upgrades;
};
// The colours stay lists of numbers here, so that a missing colour (empty) can be told from one of
// the wrong length.
struct CharacterEntry {
  std::string name;
  int price = 0;
  std::vector<float> suit, skin;
};
struct SwatchEntry {
  std::vector<float> color;
  int price = 0;
};
struct Lists {
  std::vector<CarEntry> cars;
  std::vector<CharacterEntry> characters;
  std::vector<SwatchEntry> swatches;
};

// Each Describe overload ties JSON keys to the fields of one record, with the range for its
// numbers. Renaming a key here means changing the settings file too.
void Describe(engine::JsonArchive& a, Upgrades& u) {
  a.Field("topSpeed", u.topSpeed, {0, 100});
  a.Field("power", u.power, {0, 100});
  a.Field("brake", u.brake, {0, 100});
  a.Field("drift", u.drift, {0, 100});
}
void Describe(engine::JsonArchive& a, CarEntry& e) {
  a.Field("car", e.car);
  a.Field("price", e.price, {0, 1e9});
  // This range is only a coarse limit. The real one, the number of swatches, is tested in
  // ParseGarageCatalogue.
  a.Field("factoryColor", e.factoryColor, {0, 1000});
  a.Field("upgrades", e.upgrades);
}
void Describe(engine::JsonArchive& a, CharacterEntry& e) {
  a.Field("name", e.name);
  a.Field("price", e.price, {0, 1e9});
  a.Field("suit", e.suit, {0, 1});
  a.Field("skin", e.skin, {0, 1});
}
void Describe(engine::JsonArchive& a, SwatchEntry& e) {
  a.Field("color", e.color, {0, 1});
  a.Field("price", e.price, {0, 1e9});
}
void Describe(engine::JsonArchive& a, Lists& l) {
  a.Field("cars", l.cars);
  a.Field("characters", l.characters);
  a.Field("swatches", l.swatches);
}

// Leaves out untouched unless there are exactly three numbers, which is how a character keeps its
// default colours. Alpha is set to 1.
bool ToColor(const std::vector<float>& rgb, engine::Color& out) {
  if (rgb.size() != 3) return false;
  out = engine::Color(rgb[0], rgb[1], rgb[2], 1);
  return true;
}

}  // namespace

// Compares names exactly and returns the first match. ParseGarageCatalogue also uses it on the
// half-built list to spot a repeated name.
int GarageCatalogue::IndexOf(std::string_view car) const {
  auto it = std::find_if(cars.begin(), cars.end(), [&](const GarageCar& c) { return c.car == car; });
  return it == cars.end() ? -1 : static_cast<int>(it - cars.begin());
}

std::shared_ptr<GarageCatalogue> ParseGarageCatalogue(std::string_view text, std::string_view source) {
  std::optional<Lists> lists = engine::FromJson<Lists>(text, source);
  if (!lists) return nullptr;
  auto out = std::make_shared<GarageCatalogue>();
  // Swatches go first because the cars' factory colours are checked against the finished list.
  for (size_t i = 0; i < lists->swatches.size(); ++i) {
    GarageSwatch swatch{{}, lists->swatches[i].price};
    if (!ToColor(lists->swatches[i].color, swatch.color)) {
      engine::Log::Error("{0}: swatches[{1}] needs a colour of three numbers; it is white", source, i);
      swatch.color = engine::Color::White();
    }
    out->swatches.push_back(swatch);  // kept in place: a swatch's id is its position
  }
  for (size_t i = 0; i < lists->cars.size(); ++i) {
    const CarEntry& e = lists->cars[i];
    // With 5 swatches a factoryColor of 4 passes and 5 is refused. For a repeated name the first
    // entry stays. The index in the message is the position in the file, whereas IndexOf counts
    // accepted cars only.
    if (e.car.empty() || out->IndexOf(e.car) >= 0 || e.factoryColor >= static_cast<int>(out->swatches.size())) {
      engine::Log::Error("{0}: cars[{1}] needs a new car name and a factory colour among the swatches; left out",
                         source, i);
      continue;
    }
    out->cars.push_back(
        {e.car, e.price, e.factoryColor, e.upgrades.topSpeed, e.upgrades.power, e.upgrades.brake, e.upgrades.drift});
  }
  for (size_t i = 0; i < lists->characters.size(); ++i) {
    const CharacterEntry& e = lists->characters[i];
    GarageCharacter c{e.name, e.price};
    // An empty list keeps the default colour without an error; only a list of the wrong length is
    // reported. The character is added either way, so its position matches the file.
    if ((!e.suit.empty() && !ToColor(e.suit, c.suit)) || (!e.skin.empty() && !ToColor(e.skin, c.skin)))
      engine::Log::Error("{0}: characters[{1}] colours need three numbers each; keeping the defaults", source, i);
    out->characters.push_back(c);
  }
  return out;
}

bool LoadGarageCatalogue(engine::Runtime& runtime, const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(file, why);
  if (!text) {
    engine::Log::Error("{0}: cannot be read ({1}); the garage is empty", file.string(), why);
    return false;
  }
  std::shared_ptr<GarageCatalogue> catalogue = ParseGarageCatalogue(*text, file.string());
  if (!catalogue) return false;
  // Reached only with a parsed catalogue, so a failed load adds nothing to the resources.
  runtime.resources().Add(kGarageCatalogueResource, catalogue);
  return true;
}

// The caller gets a plain pointer that does not keep the catalogue alive.
const GarageCatalogue* GarageCatalogueOf(engine::Runtime& runtime) {
  if (!runtime.resources().Has(kGarageCatalogueResource)) return nullptr;
  return runtime.resources().Get<GarageCatalogue>(kGarageCatalogueResource).get();
}

}  // namespace game
