#include "game/feedback/car_sfx.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
namespace math = engine::math;

constexpr float kBlowOffMinTurbo = 0.2f;         // spool above which letting off blows off
constexpr float kBlowOffMaxAcceleration = 0.2f;  // throttle below which the driver has let off
constexpr float kLayerFadeIn = 0.2f;             // revolution fraction over which a layer rises
constexpr float kLayerFadeOut = 0.3f;            // revolution fraction over which a layer falls

bool ActiveSource(const engine::Ref<AudioSource>& source) {
  return source && source->object().activeInHierarchy();
}

// A copy of `model` on a new object beside it, playing `clip`.
AudioSource& CopySource(AudioSource& model, const AudioClip& clip) {
  engine::Transform& from = model.transform();
  engine::SceneObject& o = model.scene().CreateObject(model.object().name(), from.parent());
  o.SetLayer(model.object().layer());
  o.transform().SetLocalPosition(from.localPosition());
  o.transform().SetLocalRotation(from.localRotation());
  o.transform().SetLocalScale(from.localScale());
  AudioSource& s = o.AddComponent<AudioSource>();
  s.volume = model.volume;
  s.pitch = model.pitch;
  s.loop = model.loop;
  s.playOnAwake = model.playOnAwake;
  s.spatialBlend = model.spatialBlend;
  s.panStereo = model.panStereo;
  s.minDistance = model.minDistance;
  s.maxDistance = model.maxDistance;
  s.group = model.group;
  s.mute = model.mute;
  s.clip = clip;
  s.Play();
  return s;
}

// Share of revolutions r, 0..1, between MinRPM and MaxRPM. Equal bounds make it a switch at MinRPM.
float RevolutionFraction(const EngineSoundReadout& e) {
  if (e.MaxRPM == e.MinRPM) return e.EngineRPM >= e.MinRPM ? 1.0f : 0.0f;
  return math::Clamp01((e.EngineRPM - e.MinRPM) / (e.MaxRPM - e.MinRPM));
}

// Engine speed against idle, 0..1, for the pitch a stopping engine winds down to.
float IdleFraction(const EngineSoundReadout& e) {
  if (e.MinRPM <= 0.0f) return e.EngineRPM >= e.MinRPM ? 1.0f : 0.0f;
  return math::Clamp01(e.EngineRPM / e.MinRPM);
}

// Layer i rises over the 0.2 below the previous layer's limit and falls over the 0.3 above its own.
float LayerVolume(const std::vector<float>& ranges, size_t i, float r) {
  if (i > 0 && r < ranges[i - 1]) return math::Clamp01((r - (ranges[i - 1] - kLayerFadeIn)) / kLayerFadeIn);
  if (r > ranges[i]) return math::Clamp01((ranges[i] + kLayerFadeOut - r) / kLayerFadeOut);
  return 1.0f;
}

}  // namespace

CarController* CarSFX::Car() const {
  return car_.get();
}

EngineSoundReadout CarSFX::ReadEngine() const {
  EngineSoundReadout e;
  const CarController* car = car_.get();
  if (!car) return e;
  e.EngineIsOn = car->EngineIsOn();
  e.EngineRPM = car->EngineRPM();
  e.MinRPM = car->MinRPM();
  e.MaxRPM = car->MaxRPM();
  e.CurrentTurbo = car->CurrentTurbo();
  e.CurrentAcceleration = car->CurrentAcceleration();
  e.InChangeGear = car->InChangeGear();
  e.InBoost = car->InBoost();
  e.EnableTurbo = car->Engine.EnableTurbo;
  e.EnableBoost = car->Engine.EnableBoost;
  return e;
}

void CarSFX::OnStart() {
  VehicleSFX::OnStart();
  car_ = dynamic_cast<CarController*>(Vehicle.get());
  if (!car_) {
    engine::Log::Error("[{0}] CarSFX without CarController in parent", object().name());
    SetEnabled(false);
    return;
  }
  const EngineSoundReadout e = ReadEngine();

  if (AudioSource* boost = BoostSource.get()) {
    if (e.EnableBoost && boost->object().activeInHierarchy())
      UpdateAction.Subscribe([this] { UpdateBoost(); });
    else
      boost->Stop();
  }
  if (AudioSource* turbo = TurboSource.get()) {
    if (e.EnableTurbo && turbo->object().activeInHierarchy())
      UpdateAction.Subscribe([this] { UpdateTurbo(); });
    else
      turbo->Stop();
  }

  CarController& car = *car_;
  car.BackFireAction.Subscribe(this, [this] { PlayBackFire(); });
  car.OnStartEngineAction.Subscribe(this, [this](float) { PlayOtherEffect(StartEngineClip, 1.0f); });
  car.OnStopEngineAction.Subscribe(this, [this] { PlayOtherEffect(StopEngineClip, 1.0f); });

  if (ActiveSource(EngineSourceRef)) {
    SetUpEngineLayers(e.EngineIsOn);
    UpdateAction.Subscribe([this] { UpdateEngine(); });
  }
  if (ActiveSource(SpeedWindSource)) UpdateAction.Subscribe([this] { UpdateWind(); });
}

void CarSFX::SetUpEngineLayers(bool engineIsOn) {
  AudioSource& ref = *EngineSourceRef;
  std::vector<AudioClip> clips;
  for (const AudioClip* clip : {&LowEngineClip, &MediumEngineClip, &HighEngineClip})
    if (*clip) clips.push_back(*clip);
  if (clips.size() == 3)
    engineSourcesRanges_ = {0.3f, 0.6f, 1.0f};
  else if (clips.size() == 2)
    engineSourcesRanges_ = {0.3f, 1.0f};
  else
    engineSourcesRanges_ = {1.0f};

  engineSources_.clear();
  bool refIsLayer = false;
  for (size_t i = 0; i < clips.size(); ++i) {
    AudioSource* layer = nullptr;
    if (!refIsLayer && ref.clip == clips[i]) {
      layer = &ref;
      refIsLayer = true;
      // Copies made for lower layers went last; this keeps the siblings in layer order.
      ref.transform().SetAsLastSibling();
    } else {
      layer = &CopySource(ref, clips[i]);
    }
    layer->object().SetName(engine::Format("Engine source ({0})", i));
    engineSources_.push_back(layer);
  }
  if (!clips.empty() && !refIsLayer) scene().Destroy(ref);

  if (!engineIsOn) {
    if (engineSources_.empty()) {
      ref.pitch = 0.0f;
    } else {
      for (const engine::Ref<AudioSource>& layer : engineSources_)
        if (AudioSource* s = layer.get()) s->pitch = 0.0f;
    }
  }
}

void CarSFX::JoinPlayingLayer(engine::AudioSource& layer) const {
  // The layers share one pitch and one engine cycle: a layer coming back in starts where a playing
  // one is, so their firing pulses line up and the note does not cancel where they overlap.
  for (const engine::Ref<engine::AudioSource>& other : engineSources_) {
    const engine::AudioSource* playing = other.get();
    if (!playing || playing == &layer || !playing->isPlaying()) continue;
    const float length = layer.clip.length();
    layer.SetTime(length > 0.0f ? std::fmod(playing->time(), length) : 0.0f);
    return;
  }
}

void CarSFX::UpdateEngine() {
  const EngineSoundReadout e = ReadEngine();
  const float dt = time().deltaTime();

  if (e.EngineIsOn) {
    const float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * RevolutionFraction(e);
    if (engineSources_.empty()) {
      if (ActiveSource(EngineSourceRef)) EngineSourceRef->pitch = pitch;
      return;
    }
    const float r = RevolutionFraction(e);
    for (size_t i = 0; i < engineSources_.size() && i < engineSourcesRanges_.size(); ++i) {
      AudioSource* s = engineSources_[i].get();
      if (!s) continue;
      s->pitch = pitch;
      s->volume = LayerVolume(engineSourcesRanges_, i, r);
      if (math::Approximately(s->volume, 0.0f)) {
        if (s->isPlaying()) s->Stop();
      } else if (!s->isPlaying() && s->IsLive()) {
        JoinPlayingLayer(*s);
        s->Play();
      }
    }
    return;
  }

  // Off: the lowest sound winds down to where the engine's revolutions are, at most 1 per second.
  const float target = MinEnginePitch * IdleFraction(e);
  if (engineSources_.empty()) {
    if (AudioSource* s = EngineSourceRef.get()) s->pitch = math::MoveTowards(s->pitch, target, dt);
    return;
  }
  for (size_t i = 0; i < engineSources_.size(); ++i) {
    AudioSource* s = engineSources_[i].get();
    if (!s) continue;
    if (i == 0) {
      s->pitch = math::MoveTowards(s->pitch, target, dt);
    } else {
      s->pitch = target;
      s->Stop();
    }
  }
}

void CarSFX::UpdateTurbo() {
  const EngineSoundReadout e = ReadEngine();
  AudioSource* turbo = TurboSource.get();
  if (!e.EnableTurbo || !turbo || !turbo->object().activeInHierarchy()) return;
  const float c = math::Clamp01(e.CurrentTurbo);
  turbo->volume = c * MaxTurboVolume;
  turbo->pitch = MinTurboPith + c * (MaxTurboPith - MinTurboPith);

  if (e.CurrentTurbo > kBlowOffMinTurbo && (e.CurrentAcceleration < kBlowOffMaxAcceleration || e.InChangeGear)) {
    // Real time: slow motion must not turn the valve into a machine gun or silence it.
    const float now = time().realtimeSinceStartup();
    if (now - lastBlowOffTime_ > MinTimeBetweenBlowOffSounds) {
      PlayOtherEffect(TurboBlowOffClip, MaxBlowOffVolume * e.CurrentTurbo);
      lastBlowOffTime_ = now;
    }
  }
}

void CarSFX::UpdateBoost() {
  const EngineSoundReadout e = ReadEngine();
  AudioSource* boost = BoostSource.get();
  if (!e.EnableBoost || !boost || !boost->object().activeInHierarchy()) return;
  if (e.InBoost && !boost->isPlaying()) {
    if (boost->IsLive()) boost->Play();
  } else if (!e.InBoost && boost->isPlaying()) {
    boost->Stop();
  }
}

void CarSFX::UpdateWind() {
  AudioSource* wind = SpeedWindSource.get();
  if (!wind) return;
  const VehicleSoundReadout& v = FrameReadout();
  if (!v.IsPlayerVehicle) {
    if (wind->isPlaying()) wind->Stop();
    return;
  }
  float a = 0.0f;
  if (WindSoundMaxSpeed != WindSoundStartSpeed) {
    a = (v.CurrentSpeed - WindSoundStartSpeed) / (WindSoundMaxSpeed - WindSoundStartSpeed);
    if (a < 0.0f) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
  }
  // Never stopped while the car is the player's: below the start speed it only goes silent.
  if (a > 0.0f && !wind->isPlaying() && wind->IsLive()) wind->Play();
  wind->volume = a;
  wind->pitch = WindSoundStartPitch + a * (WindSoundMaxPitch - WindSoundStartPitch);
}

void CarSFX::PlayBackFire() {
  if (BackFireClips.empty()) return;
  // From the effects' stream: a car heard or not (no audio device) plays the same drive.
  const int pick = runtime().effectSeeds().Range(0, static_cast<int>(BackFireClips.size()));
  PlayOtherEffect(BackFireClips[static_cast<size_t>(pick)], 1.0f);
}

}  // namespace game
