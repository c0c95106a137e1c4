#include "game/feedback/vehicle_sfx.h"

namespace game {

void VehicleSFX::PlayGlassShards(GlassShardsType, const engine::Vector3&) {}

}  // namespace game
