#pragma once
// A pane of glass: shatters when its health runs out (broken-glass material, or the pane vanishes;
// shards particles; a shards sound on the car) and is mended on restore.
#include <memory>
#include <vector>

#include "engine/scene/ref.h"
#include "game/damage/damageable_object.h"
#include "game/feedback/vehicle_sfx.h"

namespace engine {
class Material;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace game {

class GlassDO : public DamageableObject {
 public:
  std::shared_ptr<engine::Material> BrokenGlassMaterial;  // none: the renderer is hidden when broken
  engine::Ref<engine::ParticleSystem> ShardsParticles;    // inactive until the pane breaks
  int GlassMaterialIndex = 0;                             // glass slot of the renderer's material list
  VehicleSFX::GlassShardsType SoundShardsType = VehicleSFX::GlassShardsType::None;

  void InitDamageObject() override;
  void DoDeath() override;
  void RestoreObject() override;

 protected:
  // Writes Materials back to the renderer.
  void AssignMaterials();
  // GlassMaterialIndex names a slot of Materials (false also without a renderer).
  bool HasGlassSlot() const;

  engine::Ref<engine::Renderer> Renderer;
  // The renderer's own material list; a single-material renderer has one slot.
  std::vector<std::shared_ptr<engine::Material>> Materials;
  std::shared_ptr<engine::Material> DefaultGlassMaterial;

 private:
  engine::Ref<game::VehicleSFX> VehicleSFX_;
};

}  // namespace game
