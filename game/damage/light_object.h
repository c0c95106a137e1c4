#pragma once
// A lamp: a pane that also lights up, by swapping the glass slot's material (hard switch) or by
// fading the emission colour through a property block (soft switch). A dead lamp cannot be lit.
#include <memory>

#include "engine/core/color.h"
#include "engine/render/material_properties.h"
#include "engine/run/sequence.h"
#include "engine/scene/ref.h"
#include "game/damage/car_light_type.h"
#include "game/damage/glass_do.h"

namespace engine {
class Animator;
class Light;
}  // namespace engine

namespace game {

class LightObject : public GlassDO {
 public:
  game::CarLightType CarLightType = game::CarLightType::Main;
  engine::Ref<engine::Light> LightGO;                 // the light source, switched with the lamp
  std::shared_ptr<engine::Material> OnLightMaterial;  // glass-slot material while lit
  bool IsSoftSwitch = false;                          // fade the emission instead of swapping materials
  float OnSwitchSpeed = 10.0f;                        // fade progress per second when switching on
  float OffSwitchSpeed = 2.0f;                        // fade progress per second when switching off
  float Intensity = 2.0f;                             // emission level of the lit lamp
  bool EnableOnStart = false;                         // state applied, without a fade, on the first frame

  void InitDamageObject() override;
  void OnStart() override;
  void DoDeath() override;
  void RestoreObject() override;

  void Switch(bool value, bool forceSwitch);
  // Toggles at once (no fade).
  void Switch() { Switch(!LightIsOn_, true); }
  // Puts the lit material in the slot for good; from then on only the emission changes.
  void TryInitSoftSwitch();

  bool LightIsOn() const { return LightIsOn_; }
  bool IsFading() const;

 private:
  static constexpr engine::Color kOffColor{0.0f, 0.0f, 0.0f, 1.0f};

  void HardSwitch();
  engine::Sequence SoftSwitch(bool on, bool forceSwitch);
  // The soft switch's end state, for a lamp that cannot run a fade (inactive object).
  void ApplyEndState(bool on);
  engine::Color OnColor() const;
  // The emission the renderer shows now; before any write, that of the state the lamp was in.
  engine::Color CurrentEmission(bool wasOn) const;
  void WriteEmission(const engine::Color& color);

  engine::MaterialPropertyBlock MaterialBlock_;
  std::shared_ptr<engine::Material> MaterialForSoftSwitch_;
  engine::Ref<engine::Animator> LightsAnimator_;
  int EmissionColorPropertyID_ = 0;
  int AnimatorLightIsOnID_ = 0;
  engine::SequenceHandle SoftSwitchSequence_;
  bool LightIsOn_ = false;
};

}  // namespace game
