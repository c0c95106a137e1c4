/*
 * Turns a vehicle's motion and contacts into sound. OnStart finds the vehicle and hooks up the
 * parts whose sources are active; OnFrame then takes one reading and raises UpdateAction, from
 * which UpdateWheels and UpdateFriction steer lasting voices kept by ground type and by clip. The
 * collision handlers and the suspension thump take fresh readings of their own: impacts and thumps
 * play as one-shots, while a scraping contact stamps a time that keeps its voice from fading.
 */
#include "game/feedback/vehicle_sfx.h"

#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
namespace math = engine::math;

constexpr float kMaxMagnitudeDivider = 40.0f;  // m/s: harder hits than this are all full volume
constexpr float kShardsInterval = 0.5f;        // s of real time between two shard sounds of one type
constexpr float kThumpsAfterLoad = 0.5f;       // s after a level load before thumps are heard
constexpr float kScrapeMinBodySpeed = 5.0f;    // m/s between two bodies before they scrape audibly
constexpr float kFullSoundSpeed = 30.0f;       // m/s of full wheel and scraping sound

// Checked once in OnStart: a source that is missing or inactive then leaves its handlers
// unsubscribed, so activating it later does not bring those sounds in.
bool ActiveSource(const engine::Ref<AudioSource>& source) {
  return source && source->object().activeInHierarchy();
}

// A new source beside `model` that plays the way it does. The clip is set afterwards, so the new
// source never starts on its own.
AudioSource& AddSourceLike(const AudioSource& model) {
  // The copy sits on the model's own object and so sounds from the same place. Volume and pitch
  // are not copied; the updaters set them.
  AudioSource& s = model.object().AddComponent<AudioSource>();
  s.playOnAwake = model.playOnAwake;
  s.spatialBlend = model.spatialBlend;
  // Roll and scrape clips are loops; a copy that stopped at the end of its clip would stutter.
  s.loop = model.loop;
  s.minDistance = model.minDistance;
  s.maxDistance = model.maxDistance;
  s.group = model.group;
  return s;
}

// Calling Play on a voice that is already playing would start its clip again, so contacts and
// frames can call this repeatedly.
void StartIfSilent(AudioSource& s) {
  if (!s.isPlaying() && s.IsLive()) s.Play();
}

// The first match wins, so list order decides between overlapping entries. With ranges 0 to 5 and
// 5 to 20, a speed of exactly 5 picks the second.
template <typename Events>
const VehicleSFX::ColissionEvent* FirstMatch(const Events& events, int layer, float magnitude) {
  for (const VehicleSFX::ColissionEvent& e : events)
    if (e.CollisionMask.Contains(layer) && e.MinMagnitudeCollision <= magnitude && magnitude < e.MaxMagnitudeCollision)
      return &e;
  return nullptr;
}

}  // namespace

void VehicleSFX::OnStart() {
  Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    engine::Log::Error("[{0}] VehicleSFX without VehicleController in parent", object().name());
    SetEnabled(false);
    return;
  }

  if (ActiveSource(OtherEffectsSource))
    Vehicle->CollisionAction.Subscribe(
        this, [this](VehicleController& v, const engine::Collision& c) { PlayCollisionSound(v, c); });

  if (ActiveSource(WheelsEffectSourceRef)) {
    AudioSource& ref = *WheelsEffectSourceRef;
    ref.volume = 0.0f;
    if (ref.clip) {
      for (const GroundSound& g : GroundSounds)
        if (g.IdleGroundClip == ref.clip) {
          // The template becomes the voice of the ground whose rolling clip it already holds, so
          // UpdateWheels does not create a second source for that ground. The copy leaves the
          // authored entry unchanged.
          GroundSound record = g;
          record.Source = &ref;
          record.Slip = 0.0f;
          record.WheelsCount = 0;
          wheelSounds_[g.GroundType] = record;
          break;
        }
    } else {
      ref.Stop();
    }
    UpdateAction.Subscribe([this] { UpdateWheels(); });
  }

  if (ActiveSource(FrictionEffectSourceRef)) {
    AudioSource& ref = *FrictionEffectSourceRef;
    // The template is filed under its own clip, so the first scrape with that clip reuses it
    // instead of adding a source.
    frictionSounds_[ref.clip] = FrictionSoundData{&ref, time().time()};
    ref.Stop();
    UpdateAction.Subscribe([this] { UpdateFriction(); });
    Vehicle->CollisionStayAction.Subscribe(
        this, [this](VehicleController& v, const engine::Collision& c) { PlayCollisionStayAction(v, c); });
  }
}

void VehicleSFX::OnFrame() {
  // The reading must be refreshed before the event, because the updaters work from frame_ and not
  // from the vehicle.
  frame_ = ReadVehicle();
  UpdateAction.SafeInvoke();
}

void VehicleSFX::OnStep() {
  PlaySuspensionThump();
}

void VehicleSFX::OnDestroy() {
  // The voices sit on the templates' objects, which need not be this one, so they are stopped
  // explicitly.
  for (auto& [type, sound] : wheelSounds_)
    if (AudioSource* s = sound.Source.get()) s->Stop();
  for (auto& [clip, data] : frictionSounds_)
    if (AudioSource* s = data.Source.get()) s->Stop();
}

VehicleSoundReadout VehicleSFX::ReadVehicle() {
  VehicleSoundReadout r;
  VehicleController* v = Vehicle.get();
  // The default reading is invisible, at rest and without wheels, so callers need no null check of
  // their own.
  if (!v) return r;
  r.CurrentSpeed = v->CurrentSpeed();
  if (const engine::RigidBody* rb = v->RB()) r.Velocity = rb->velocity();
  r.IsVisible = v->VehicleIsVisible();
  r.IsPlayerVehicle = v->IsPlayerVehicle;
  r.Wheels.reserve(v->Wheels.size());
  for (const engine::Ref<Wheel>& ref : v->Wheels) {
    const Wheel* wheel = ref.get();
    if (!wheel) continue;
    WheelSoundReadout w;
    w.IsDead = wheel->IsDead();
    w.GroundType = wheel->CurrentGroundConfig().GroundType;
    w.SlipNormalized = wheel->SlipNormalized();
    w.SuspensionPosDiff = wheel->SuspensionPosDiff();
    if (const engine::WheelCollider* collider = wheel->WheelCollider())
      w.SuspensionDistance = collider->suspensionDistance;
    r.Wheels.push_back(w);
  }
  return r;
}

// The result tells the caller whether something was played; the suspension thump starts its repeat
// interval only on true.
bool VehicleSFX::PlayOtherEffect(const AudioClip& clip, float volume) {
  AudioSource* source = OtherEffectsSource.get();
  if (!clip || !source || !source->IsLive()) return false;
  source->PlayOneShot(clip, volume);
  return true;
}

void VehicleSFX::UpdateWheels() {
  const VehicleSoundReadout& v = frame_;
  for (const WheelSoundReadout& wheel : v.Wheels) {
    if (wheel.IsDead) continue;
    // All wheels on one ground type share a single voice. It is created the first time a live
    // wheel touches that ground.
    auto it = wheelSounds_.find(wheel.GroundType);
    if (it == wheelSounds_.end()) {
      const AudioSource* ref = WheelsEffectSourceRef.get();
      if (!ref || GroundSounds.empty()) continue;
      const GroundSound* model = &GroundSounds.front();
      for (const GroundSound& g : GroundSounds)
        if (g.GroundType == wheel.GroundType) {
          model = &g;
          break;
        }
      AudioSource& source = AddSourceLike(*ref);
      source.Stop();
      source.volume = 0.0f;
      // A record of its own, even when it borrows the first entry's clips: that entry keeps its source.
      GroundSound record;
      record.GroundType = wheel.GroundType;
      record.IdleGroundClip = model->IdleGroundClip;
      record.SlipGroundClip = model->SlipGroundClip;
      record.Source = &source;
      it = wheelSounds_.emplace(wheel.GroundType, record).first;
    }
    GroundSound& sound = it->second;
    ++sound.WheelsCount;
    // The strongest slip speaks for the whole ground: wheels at 0.2 and 0.95 make it skid.
    if (wheel.SlipNormalized > sound.Slip) sound.Slip = wheel.SlipNormalized;
  }

  const float speed = math::Clamp01(v.CurrentSpeed / kFullSoundSpeed);
  // At 0.02 s a frame the volume covers a fifth of the remaining distance to its target. The clamp
  // prevents overshoot on frames longer than 0.1 s.
  const float follow = math::Clamp01(10.0f * time().deltaTime());
  for (auto& [type, sound] : wheelSounds_) {
    // From slip 0.9 the skid clip takes over and volume follows slip instead of speed: 0.9 gives a
    // target of 0.4, and 1.0 gives 0.5.
    const bool skidding = sound.Slip >= 0.9f;
    const AudioClip& clip = skidding ? sound.SlipGroundClip : sound.IdleGroundClip;
    float target = skidding ? math::Clamp01(sound.Slip - 0.5f) : speed;
    // A ground that no wheel touches any more still gets its turn here, so its voice fades out
    // instead of being cut.
    if (speed <= 0.0f || sound.WheelsCount == 0 || !clip) target = 0.0f;
    // The tally is cleared for the next frame once the target is known, and before the source
    // check so that a record without a source does not keep old counts.
    sound.Slip = 0.0f;
    sound.WheelsCount = 0;

    AudioSource* source = sound.Source.get();
    if (!source) continue;
    if (clip && !(clip == source->clip)) {
      // The voice plays the clip it started with; the new one starts below.
      source->Stop();
      source->clip = clip;
    }
    source->volume += (target - source->volume) * follow;
    // Pitch follows the smoothed volume, from 0.7 at silence to 1.2 at full volume.
    source->pitch = 0.7f + 0.5f * math::Clamp01(source->volume);
    if (math::Approximately(source->volume, 0.0f)) {
      if (source->isPlaying()) source->Stop();
    } else {
      StartIfSilent(*source);
    }
  }
}

void VehicleSFX::UpdateFriction() {
  const float speed = math::Clamp01(frame_.CurrentSpeed / kFullSoundSpeed);
  // Pitch runs from 0.4 at rest to 1.2 at 30 m/s and above; 15 m/s gives 0.8.
  const float pitch = 0.4f + 0.8f * speed;
  const float now = time().time();
  for (auto& [clip, data] : frictionSounds_) {
    AudioSource* source = data.Source.get();
    // Stopped voices are skipped; only a new contact starts one again.
    if (!source || !source->isPlaying()) continue;
    const float elapsed = now - data.LastFrictionTime;
    if (elapsed > PlayFrictionTime) {
      source->pitch = 0.0f;
      source->volume = 0.0f;
      source->Stop();
    } else {
      source->pitch = pitch;
      // At 30 m/s, 0.1 s after the last contact with a 0.5 s fade, the volume is 0.8. A zero fade
      // time skips the division.
      source->volume = speed * (PlayFrictionTime > 0.0f ? 1.0f - elapsed / PlayFrictionTime : 1.0f);
    }
  }
}

void VehicleSFX::PlayCollisionSound(VehicleController&, const engine::Collision& collision) {
  if (!collision.object()) return;
  const VehicleSoundReadout v = ReadVehicle();
  // Tested before the time is stamped, so an unseen hit does not use up the interval of a visible
  // one.
  if (!v.IsVisible) return;
  const float now = time().time();
  if (now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
  lastCollisionTime_ = now;

  // Against another body the speed is the difference of the two current velocities; against
  // anything without a body the contact's own relative velocity is used.
  const float magnitude = collision.rigidbody ? (v.Velocity - collision.rigidbody->velocity()).magnitude()
                                              : collision.relativeVelocity.magnitude();
  const CollisionClip choice = GetClipForCollision(collision.object()->layer(), magnitude);
  // An entry reaching up to 60 m/s is scaled by 40 instead, so a 20 m/s hit plays at half volume.
  const float divider = math::Clamp(choice.Divider, 0.0f, kMaxMagnitudeDivider);
  // A zero divider means any hit is a full-volume hit.
  const float volume = divider > 0.0f ? math::Clamp01(magnitude / divider) : (magnitude > 0.0f ? 1.0f : 0.0f);
  PlayOtherEffect(choice.Clip, volume);
}

void VehicleSFX::PlayCollisionStayAction(VehicleController&, const engine::Collision& collision) {
  if (!collision.object()) return;
  const VehicleSoundReadout v = ReadVehicle();
  // Below 1 m/s contacts do not refresh the scrape, so a voice already playing fades out.
  if (v.CurrentSpeed < 1.0f) return;
  // Two bodies moving together (a car pushed along) do not scrape.
  if (collision.rigidbody && (v.Velocity - collision.rigidbody->velocity()).magnitude() <= kScrapeMinBodySpeed) return;

  const float magnitude = collision.relativeVelocity.magnitude();
  const AudioClip clip = GetClipForFriction(collision.object()->layer(), magnitude);
  // Stored even when empty, so CurrentFrictionClip reports that the latest judged contact has no
  // sound.
  currentFrictionClip_ = clip;
  if (!clip) return;
  auto it = frictionSounds_.find(clip);
  if (it == frictionSounds_.end()) {
    const AudioSource* ref = FrictionEffectSourceRef.get();
    if (!ref) return;
    AudioSource& source = AddSourceLike(*ref);
    source.clip = clip;
    it = frictionSounds_.emplace(clip, FrictionSoundData{&source, time().time()}).first;
  }
  AudioSource* source = it->second.Source.get();
  if (!source) return;
  StartIfSilent(*source);
  // Each further contact moves this time forward, which returns the fade in UpdateFriction to its
  // start.
  it->second.LastFrictionTime = time().time();
}

VehicleSFX::CollisionClip VehicleSFX::GetClipForCollision(int layer, float magnitude) const {
  if (const ColissionEvent* e = FirstMatch(CollisionEvents, layer, magnitude)) {
    // An entry without an upper limit has no finite speed to scale by, so it takes the default
    // divider.
    const bool open = std::isinf(e->MaxMagnitudeCollision) && e->MaxMagnitudeCollision > 0.0f;
    return {e->AudioClip, open ? DefaultMagnitudeDivider : e->MaxMagnitudeCollision};
  }
  return {DefaultCollisionClip, DefaultMagnitudeDivider};
}

AudioClip VehicleSFX::GetClipForFriction(int layer, float magnitude) const {
  if (const ColissionEvent* e = FirstMatch(FrictionEvents, layer, magnitude)) return e->AudioClip;
  return DefaultFrictionClip;
}

void VehicleSFX::PlaySuspensionThump() {
  if (time().timeSinceLevelLoad() < kThumpsAfterLoad) return;
  // With no thump clips at all, the vehicle is not read on every physics step.
  if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;

  const VehicleSoundReadout v = ReadVehicle();
  const WheelSoundReadout* hardest = nullptr;
  // Only the live wheel with the largest compression change is judged, so a landing on four wheels
  // makes one thump.
  for (const WheelSoundReadout& w : v.Wheels)
    if (!w.IsDead && (!hardest || w.SuspensionPosDiff > hardest->SuspensionPosDiff)) hardest = &w;
  if (!hardest) return;

  // A change of 0.15 of the travel on a 0.2 m suspension gives a jolt of 0.3: with the default
  // forces that is the light thump, at volume 0.7.
  const float jolt = hardest->SuspensionPosDiff * hardest->SuspensionDistance * 10.0f;
  const AudioClip* clip = nullptr;
  // A level without a clip falls through to the next lighter one, so a jolt of 0.7 plays the
  // medium thump when no high clip is set.
  if (jolt >= HighSuspensionForce && HighSuspensionClip)
    clip = &HighSuspensionClip;
  else if (jolt >= MediumSuspensionForce && MediumSuspensionClip)
    clip = &MediumSuspensionClip;
  else if (jolt >= LowSuspensionForce && LowSuspensionClip)
    clip = &LowSuspensionClip;
  if (!clip) return;

  const float now = time().timeSinceLevelLoad();
  // The interval is kept per clip, so a heavy thump may directly follow a light one unless both
  // use the same clip.
  const auto last = lastPlaySoundTime_.find(*clip);
  if (last != lastPlaySoundTime_.end() && now - last->second < MinTimeBetweenSuspensionSounds) return;
  if (PlayOtherEffect(*clip, math::Clamp01(jolt + 0.4f))) lastPlaySoundTime_[*clip] = now;
}

void VehicleSFX::PlayGlassShards(GlassShardsType type, const engine::Vector3& position) {
  const AudioClip* clip = nullptr;
  float* lastPlay = nullptr;
  // Each type brings its own clip and its own timer, so one kind of pane does not silence another.
  switch (type) {
    case GlassShardsType::Easy:
      clip = &EasyShardsClip;
      lastPlay = &easyLastPlayTime_;
      break;
    case GlassShardsType::Medium:
      clip = &MediumShardsClip;
      lastPlay = &mediumLastPlayTime_;
      break;
    case GlassShardsType::Hard:
      clip = &HardShardsClip;
      lastPlay = &hardLastPlayTime_;
      break;
    case GlassShardsType::None:
      return;
  }
  if (!clip || !lastPlay) return;
  const float now = time().realtimeSinceStartup();
  if (now - *lastPlay <= kShardsInterval) return;
  // Played at the given point and not through OtherEffectsSource, so glass is heard even when that
  // source is not set.
  AudioSource::PlayClipAtPoint(runtime(), *clip, position);
  *lastPlay = now;
}

void VehicleSFX::AddStudioListiner() {
  // A player may be bound before this sound's first frame.
  VehicleController* vehicle = Vehicle ? Vehicle.get() : GetComponentInParent<VehicleController>(true);
  if (!vehicle) return;
  if (auto* listener = vehicle->GetComponent<engine::AudioListener>()) {
    // Switched off and on again: the most recently enabled listener is the one that hears, and one
    // the car kept since the player left may be older than the camera's.
    listener->SetEnabled(false);
    listener->SetEnabled(true);
  } else {
    // Reached only when the vehicle's object has no listener, so repeated calls do not pile up
    // components.
    vehicle->object().AddComponent<engine::AudioListener>();
  }
}

void VehicleSFX::RemoveStudioListiner() {
  // Uses the same lookup as adding, so a listener added before OnStart can also be removed before
  // it.
  VehicleController* vehicle = Vehicle ? Vehicle.get() : GetComponentInParent<VehicleController>(true);
  if (!vehicle) return;
  if (auto* listener = vehicle->GetComponent<engine::AudioListener>()) vehicle->scene().Destroy(*listener);
}

}  // namespace game
