/*
 * Swaps one renderer between an intact and a broken look. InitDamageObject has to run first: it
 * captures the intact material and finds the car's sound component, and DoDeath and RestoreObject
 * then move between the two states. Both edit the Materials list and push it to the renderer
 * through AssignMaterials.
 */
#include "game/damage/glass_do.h"

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/car_controller.h"

namespace game {

void GlassDO::InitDamageObject() {
  // Running this again on a broken pane would record the broken material as DefaultGlassMaterial,
  // and no restore could undo that.
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  if (ShardsParticles) ShardsParticles->object().SetActive(false);
  Renderer = GetComponent<engine::Renderer>();
  if (CarController* car = GetComponentInParent<CarController>()) {
    VehicleSFX_ = car->GetComponentInChildren<game::VehicleSFX>();
  }
  if (Renderer) {
    // Our renderers carry one material each: the list is that one slot.
    Materials = {Renderer->material};
    if (HasGlassSlot()) {
      DefaultGlassMaterial = Materials[static_cast<size_t>(GlassMaterialIndex)];
    } else {
      engine::Log::Warning(
          "[{0}] glass material index {1} is outside the renderer's {2} material(s); its material "
          "is left alone",
          object().name(), GlassMaterialIndex, Materials.size());
    }
  }
}

bool GlassDO::HasGlassSlot() const {
  // With the single-entry list, index 0 passes while -1 and 1 fail, so callers can index Materials
  // right after this check.
  return Renderer && GlassMaterialIndex >= 0 && static_cast<size_t>(GlassMaterialIndex) < Materials.size();
}

void GlassDO::AssignMaterials() {
  if (Renderer && !Materials.empty()) Renderer->material = Materials.front();
}

void GlassDO::DoDeath() {
  DamageableObject::DoDeath();
  if (Renderer) {
    if (BrokenGlassMaterial) {
      if (HasGlassSlot()) {
        Materials[static_cast<size_t>(GlassMaterialIndex)] = BrokenGlassMaterial;
        AssignMaterials();
      }
    } else {
      Renderer->SetEnabled(false);
    }
  }
  // The particle object has been inactive since InitDamageObject, so it is activated before Play.
  if (ShardsParticles) {
    ShardsParticles->object().SetActive(true);
    ShardsParticles->Play();
  }
  if (VehicleSFX_) VehicleSFX_->PlayGlassShards(SoundShardsType, transform().position());
}

void GlassDO::RestoreObject() {
  DamageableObject::RestoreObject();
  if (Renderer) {
    // Tests the same condition as DoDeath, so a pane that was hidden is shown again and one that
    // was swapped gets its material back.
    if (BrokenGlassMaterial) {
      if (HasGlassSlot()) {
        Materials[static_cast<size_t>(GlassMaterialIndex)] = DefaultGlassMaterial;
        AssignMaterials();
      }
    } else {
      Renderer->SetEnabled(true);
    }
  }
  if (ShardsParticles) ShardsParticles->object().SetActive(false);
}

}  // namespace game
