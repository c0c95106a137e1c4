#include "game/vehicle/gearbox_config.h"

#include "engine/json/json_archive.h"

namespace game {

void Describe(engine::JsonArchive& a, GearboxConfig& c) {
  a.Field("ChangeUpGearTime", c.ChangeUpGearTime);
  a.Field("ChangeDownGearTime", c.ChangeDownGearTime);
  a.Field("AutomaticGearBox", c.AutomaticGearBox);
  a.Field("GearsRatio", c.GearsRatio);
  a.Field("MainRatio", c.MainRatio);
  a.Field("HasRGear", c.HasRGear);
  a.Field("ReversGearRatio", c.ReversGearRatio);
}

}  // namespace game
