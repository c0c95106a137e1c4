/*
 * Drives a lamp's look from one flag, LightIsOn_. Switch changes the flag, then either swaps the
 * glass material at once or starts a sequence that fades the emission colour frame by frame. The
 * soft path draws nothing until TryInitSoftSwitch has stored a lit material. Death darkens the
 * light source, and restore sets it from the flag again.
 */
#include "game/damage/light_object.h"

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/render/animator.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {
const int kAnimatorIsBrokenID = engine::Animator::StringToHash("IsBroken");
}  // namespace

void LightObject::InitDamageObject() {
  GlassDO::InitDamageObject();
  LightsAnimator_ = GetComponent<engine::Animator>();
  // The engine's name for the emission colour every backend draws.
  EmissionColorPropertyID_ = engine::Material::kEmissionColor;
  AnimatorLightIsOnID_ = engine::Animator::StringToHash("LightIsOn");
  MaterialBlock_ = engine::MaterialPropertyBlock();
}

void LightObject::OnStart() {
  // The opposite first, so Switch never sees "no change" and the initial state is always applied.
  LightIsOn_ = !EnableOnStart;
  Switch(EnableOnStart, true);
}

// LightIsOn_ is not touched here, so RestoreObject can return the light source to it. If Switch is
// called while the lamp is dead, the flag turns false and the light source stays off after the
// restore.
void LightObject::DoDeath() {
  GlassDO::DoDeath();
  if (LightsAnimator_) LightsAnimator_->SetBool(kAnimatorIsBrokenID, true);
  if (LightGO) LightGO->object().SetActive(false);
}

void LightObject::RestoreObject() {
  GlassDO::RestoreObject();
  if (LightsAnimator_) LightsAnimator_->SetBool(kAnimatorIsBrokenID, false);
  if (LightGO) LightGO->object().SetActive(LightIsOn_);
}

void LightObject::Switch(bool value, bool forceSwitch) {
  if (IsDead()) value = false;
  // Asking for the current state does nothing, even with forceSwitch set; that argument only skips
  // the fade.
  if (value == LightIsOn_) return;
  LightIsOn_ = value;

  if (Renderer) {
    if (IsSoftSwitch) {
      // The old fade is stopped first, otherwise two sequences would write the emission in the
      // same frames.
      if (SoftSwitchSequence_) StopSequence(SoftSwitchSequence_);
      if (MaterialForSoftSwitch_) {
        if (object().activeInHierarchy()) {
          SoftSwitchSequence_ = StartSequence(SoftSwitch(LightIsOn_, forceSwitch));
        } else {
          // An inactive lamp runs no sequences: it takes its end state at once.
          SoftSwitchSequence_ = {};
          ApplyEndState(LightIsOn_);
        }
      }
    } else if (!IsDead()) {
      // A dead lamp keeps its broken material: HardSwitch would write the intact one over it.
      HardSwitch();
    }
  }

  if (LightsAnimator_ && !IsDead()) LightsAnimator_->SetBool(AnimatorLightIsOnID_, LightIsOn_);
}

void LightObject::HardSwitch() {
  if (HasGlassSlot()) {
    Materials[static_cast<size_t>(GlassMaterialIndex)] = LightIsOn_ ? OnLightMaterial : DefaultGlassMaterial;
  }
  if (LightGO) LightGO->object().SetActive(LightIsOn_);
  AssignMaterials();
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  // Initialising before the slot is overwritten lets DefaultGlassMaterial capture the intact
  // material rather than the lit one.
  if (!IsInited()) InitDamageObject();
  if (!Renderer) return;
  MaterialForSoftSwitch_ = OnLightMaterial;
  if (HasGlassSlot()) {
    Materials[static_cast<size_t>(GlassMaterialIndex)] = OnLightMaterial;
    AssignMaterials();
  }
}

bool LightObject::IsFading() const {
  return SoftSwitchSequence_ && IsRunning(SoftSwitchSequence_);
}

engine::Color LightObject::OnColor() const {
  return {Intensity, Intensity, Intensity, Intensity};
}

engine::Color LightObject::CurrentEmission(bool wasOn) const {
  engine::Color shown;
  if (Renderer) {
    engine::MaterialPropertyBlock block;
    Renderer->GetPropertyBlock(block);
    // Without an emission override in the block nothing has been faded yet, so the colour is taken
    // from the state the lamp is leaving.
    if (block.TryGetColor(EmissionColorPropertyID_, shown)) return shown;
  }
  return wasOn ? OnColor() : kOffColor;
}

void LightObject::WriteEmission(const engine::Color& color) {
  if (!Renderer) return;
  // Start from what the renderer carries, so overrides set by others survive.
  Renderer->GetPropertyBlock(MaterialBlock_);
  MaterialBlock_.SetColor(EmissionColorPropertyID_, color);
  Renderer->SetPropertyBlock(MaterialBlock_);
}

void LightObject::ApplyEndState(bool on) {
  if (LightGO) LightGO->object().SetActive(on);
  WriteEmission(on ? OnColor() : kOffColor);
}

engine::Sequence LightObject::SoftSwitch(bool on, bool forceSwitch) {
  const engine::Color target = on ? OnColor() : kOffColor;
  // From what the lamp shows now, so a switch in the middle of a fade does not jump.
  const engine::Color start = CurrentEmission(!on);
  const float speed = on ? OnSwitchSpeed : OffSwitchSpeed;
  // The light source goes out as a fade-out begins, but comes on only after a fade-in has
  // finished.
  if (!on && LightGO) LightGO->object().SetActive(false);

  if (!forceSwitch) {
    // Written as a negation so that NaN is caught along with zero and negative speeds.
    if (!(speed > 0.0f)) {
      engine::Log::Warning("[{0}] switch speed {1} would never finish the fade; switching at once", object().name(),
                           speed);
    } else {
      float timer = 0.0f;
      while (timer < 1.0f) {
        WriteEmission(engine::Color::Lerp(start, target, timer));
        // Progress runs from 0 to 1, so speed 10 takes about 0.1 s and speed 2 about 0.5 s. The
        // loop ends before drawing progress 1, which is why the target is written once more below.
        timer += speed * time().deltaTime();
        co_await engine::NextFrame{};
      }
    }
  }

  if (on && LightGO) LightGO->object().SetActive(true);
  WriteEmission(target);
  SoftSwitchSequence_ = {};
}

}  // namespace game
