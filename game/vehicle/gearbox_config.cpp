/*
 * Ties the JSON names of the gearbox block to GearboxConfig, for reading and writing alike.
 */
#include "game/vehicle/gearbox_config.h"

#include "engine/json/json_archive.h"

namespace game {

void Describe(engine::JsonArchive& a, GearboxConfig& c) {
  a.Field("changeUpGearTime", c.ChangeUpGearTime, {0, 10});
  a.Field("changeDownGearTime", c.ChangeDownGearTime, {0, 10});
  a.Field("automaticGearBox", c.AutomaticGearBox);
  a.Field("gearsRatio", c.GearsRatio);
  a.Field("mainRatio", c.MainRatio);
  a.Field("hasRGear", c.HasRGear);
  // Entered without a sign; the range keeps it clear of zero.
  a.Field("reversGearRatio", c.ReversGearRatio, {0.05, 50});
}

}  // namespace game
