#pragma once
// Sound of any vehicle: tyre roll and skid per surface, impacts by layer and speed, scraping,
// suspension thumps and breaking glass.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

namespace game {

class VehicleSFX : public engine::Component {
 public:
  enum class GlassShardsType { None = 0, Easy = 1, Medium = 2, Hard = 3 };

  // A breaking pane: plays the shards clip of its type at `position` (world), at most every 0.5 s
  // of real time per type.
  void PlayGlassShards(GlassShardsType type, const engine::Vector3& position);
};

}  // namespace game
