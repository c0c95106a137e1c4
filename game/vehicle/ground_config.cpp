/*
 * Turns a ground type into readable text.
 */
#include "game/vehicle/ground_config.h"

namespace game {

std::string ToText(GroundType type) {
  switch (type) {
    case GroundType::Default:
      return "Default";
    case GroundType::Asphalt:
      return "Asphalt";
    case GroundType::Ground:
      return "Ground";
    case GroundType::Sand:
      return "Sand";
    case GroundType::Gravel:
      return "Gravel";
    case GroundType::Dirt:
      return "Dirt";
    case GroundType::Desert:
      return "Desert";
  }
  // Reached only by a value outside the enumerators: 7 comes out as "7".
  return std::to_string(static_cast<int>(type));
}

}  // namespace game
