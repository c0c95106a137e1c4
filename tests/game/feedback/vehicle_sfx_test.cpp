// The vehicle's sounds as heard: the mix the audio system renders is read back sample by sample.
// The vehicle is the test rig; what the sound reads from it (speed, wheels, visibility) is scripted.
#include "game/feedback/vehicle_sfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/memory_audio_device.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "sound_probe.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::LogLevel;
using engine::Vector3;
using Rig = test::VehicleRig<VehicleController>;
using Shards = VehicleSFX::GlassShardsType;

// The layer the clip entries are masked to; cases that must miss those entries use layer 3
// instead.
constexpr int kWallLayer = 9;

using testing::kRate;
using testing::Level;
using testing::Peak;
using testing::Tone;
using testing::ToneAmplitude;
using testing::ZeroCrossings;

// Feeds the sound code a readout that the test writes, in place of the rig's physics. A change to
// readout takes effect when the component next calls ReadVehicle().
struct ScriptedVehicleSFX : VehicleSFX {
  VehicleSoundReadout readout;
  VehicleSoundReadout ReadVehicle() override { return readout; }
  // The qualified call skips the override above, so this returns what the base class reads from
  // the actual vehicle.
  VehicleSoundReadout Real() { return VehicleSFX::ReadVehicle(); }
};

// Runs `call` inside every physics step, where the vehicle's contact events come from.
struct StepHook : engine::Component {
  std::function<void()> call;
  void OnStep() override {
    // Invoking an empty std::function throws, and the hook is empty until a test sets it and again
    // after a test clears it.
    if (call) call();
  }
};

// The suspension distance of 0.25 m is what turns a SuspensionPosDiff into a jolt later on: 0.2 x
// 0.25 x 10 = 0.5.
WheelSoundReadout OnGround(GroundType type, float slip = 0, bool dead = false) {
  WheelSoundReadout w;
  w.GroundType = type;
  w.SlipNormalized = slip;
  w.IsDead = dead;
  w.SuspensionDistance = 0.25f;
  return w;
}

// The rig's car with its sound on a child and a mixer that records. Settings go in before Start().
class SoundWorld {
 public:
  SoundWorld() {
    auto dev = std::make_unique<engine::MemoryAudioDevice>(kRate);
    // The raw pointer is taken before ownership moves to the audio system. Moving the unique_ptr
    // does not move the device, so the pointer stays valid as long as that system holds it.
    device = dev.get();
    rig.runtime.AddSystem(std::make_unique<engine::AudioSystem>(std::move(dev)));
    // Placed under the car because the component looks for its VehicleController in the parents.
    sfx = &rig.runtime.activeScene().CreateObject("Sounds", &rig.car->transform()).AddComponent<ScriptedVehicleSFX>();
    effects = &Source("Effects", {});
    sfx->OtherEffectsSource = effects;
    // Impacts are silent while the vehicle is not visible, and no camera exists here, so
    // visibility is scripted on by default.
    sfx->readout.IsVisible = true;
    sfx->readout.Wheels.assign(4, OnGround(GroundType::Asphalt));
    stepHook = &rig.runtime.activeScene().CreateObject("Contacts").AddComponent<StepHook>();
  }

  // Makes a source on its own child of the car. It does not play by itself, so whatever is heard
  // was started by the component under test.
  AudioSource& Source(const std::string& name, const AudioClip& clip, bool loop = false) {
    engine::SceneObject& o = rig.runtime.activeScene().CreateObject(name, &rig.car->transform());
    AudioSource& s = o.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.loop = loop;
    s.clip = clip;
    return s;
  }

  void Start() { Frames(1); }
  void Frames(int n) { rig.Frames(n); }
  size_t Mark() const { return device->frames(); }
  // Left channel from frame `from` on.
  std::vector<float> Since(size_t from) const { return device->LeftFrom(from); }
  // Left channel of the next `frames` rendered frames.
  std::vector<float> Render(int frames) {
    const size_t from = Mark();
    Frames(frames);
    return Since(from);
  }
  // Mean of the second half of the last rendered frame (past the mixer's gain ramp).
  float LastLevel() const {
    // One frame of 0.02 s at 48000 Hz is 960 samples. At least one frame must have been rendered,
    // or the unsigned subtraction wraps around.
    const std::vector<float> last = Since(Mark() - 960);
    double sum = 0;
    for (size_t i = last.size() / 2; i < last.size(); ++i) sum += last[i];
    return static_cast<float>(sum / static_cast<double>(last.size() - last.size() / 2));
  }

  engine::Collision Hit(const Vector3& relativeVelocity, int layer = kWallLayer) {
    // The wall is made once and shared by later hits. Collisions refer to it by pointer, so a new
    // layer also applies to a Collision built earlier in the same world.
    if (!wall) wall = &rig.runtime.activeScene().CreateObject("Wall");
    wall->SetLayer(layer);
    engine::Collision c;
    c.otherObject = wall;
    c.relativeVelocity = relativeVelocity;
    return c;
  }
  // Raises the vehicle's own event rather than calling the sound component, so the component's
  // subscription is tested along with its response.
  void Impact(const engine::Collision& c) { rig.vehicle->CollisionAction.SafeInvoke(*rig.vehicle, c); }
  void Scrape(const engine::Collision& c) { rig.vehicle->CollisionStayAction.SafeInvoke(*rig.vehicle, c); }

  // A free body far from the car, simulated from the next frame on.
  engine::RigidBody& OtherBody() {
    engine::SceneObject& o = rig.runtime.activeScene().CreateObject("OtherCar");
    o.transform().SetPosition({60, 5, 0});
    o.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
    engine::RigidBody& body = o.AddComponent<engine::RigidBody>();
    // Gravity would add a downward speed of its own and spoil the velocity differences the tests
    // set up.
    body.useGravity = false;
    return body;
  }

  // The pointers below refer to objects owned by the scene or the audio system inside this rig,
  // and are valid only while those objects exist.
  Rig rig;
  engine::MemoryAudioDevice* device = nullptr;
  ScriptedVehicleSFX* sfx = nullptr;
  AudioSource* effects = nullptr;
  engine::SceneObject* wall = nullptr;
  StepHook* stepHook = nullptr;
};

TEST(VehicleSFX, WithoutAVehicleItLogsAndSwitchesOff) {
  engine::Runtime rt;
  engine::SceneObject& o = rt.activeScene().CreateObject("Loose");
  VehicleSFX& sfx = o.AddComponent<VehicleSFX>();
  // Capturing starts after the component is added, so the single error counted comes from the
  // first frame and not from AddComponent().
  engine::LogCapture cap;
  rt.Frame(0.02f);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Loose] VehicleSFX without VehicleController in parent"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_FALSE(sfx.enabled());
}

TEST(VehicleSFX, ReadsSpeedAndWheelsFromTheVehicle) {
  SoundWorld w;
  w.Start();
  w.Frames(5);
  const VehicleSoundReadout r = w.sfx->Real();
  EXPECT_FLOAT_EQ(r.CurrentSpeed, w.rig.vehicle->CurrentSpeed());
  ASSERT_EQ(r.Wheels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const Wheel& wheel = *w.rig.wheels[i];
    EXPECT_FALSE(r.Wheels[i].IsDead);
    EXPECT_EQ(r.Wheels[i].GroundType, wheel.CurrentGroundConfig().GroundType);
    EXPECT_FLOAT_EQ(r.Wheels[i].SlipNormalized, wheel.SlipNormalized());
    EXPECT_FLOAT_EQ(r.Wheels[i].SuspensionDistance, w.rig.colliders[i]->suspensionDistance);
  }
  EXPECT_FALSE(r.IsVisible) << "no camera renders the car";
}

// One entry (the wall's layer, 5 to 15 m/s) plays +1 samples, the default clip -1, so the sign of the
// mix tells the clip and its size the volume.
TEST(VehicleSFX, ImpactClipAndVolumeByLayerAndSpeed) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float min, max;  // the entry's band; max 0: no entry
    float defaultDivider;
    int layer;
    float speed;
    float level;
  };
  // The band includes its lower bound and excludes its upper one. Volume is speed over a divider,
  // at most 1: the divider is the entry's upper bound or, for an open band and the default clip,
  // the default divider, with either one capped at 40. So 10 m/s in the 5 to 15 band gives 10 /
  // 15, and 30 m/s in a band up to 60 gives 30 / 40. A divider of 0 means full volume for any
  // speed above 0, while 0 m/s stays silent instead of becoming 0 / 0.
  const Case cases[] = {
      {"inside the band", 5, 15, 20, kWallLayer, 10, 10.0f / 15},
      {"lower bound included", 5, 15, 20, kWallLayer, 5, 5.0f / 15},
      {"upper bound excluded: default", 5, 15, 20, kWallLayer, 15, -15.0f / 20},
      {"above the band: default at full", 5, 15, 20, kWallLayer, 20, -1},
      {"other layer: default", 5, 15, 20, 3, 10, -0.5f},
      {"open band uses the default divider", 0, inf, 20, kWallLayer, 10, 0.5f},
      {"divider above 40 counts as 40", 0, 60, 20, kWallLayer, 30, 0.75f},
      {"default divider above 40", 0, 0, 60, kWallLayer, 30, -0.75f},
      {"default divider 0: any hit is full", 0, 0, 0, kWallLayer, 3, -1},
      {"open band with divider 0", 0, inf, 0, kWallLayer, 2, 1},
      {"no speed with divider 0 is silent", 0, 0, 0, kWallLayer, 0, 0},
  };
  for (const Case& c : cases) {
    SoundWorld w;
    if (c.max > 0) w.sfx->CollisionEvents.push_back({Level(1), engine::LayerMask::Of(kWallLayer), c.min, c.max});
    w.sfx->DefaultCollisionClip = Level(-1);
    w.sfx->DefaultMagnitudeDivider = c.defaultDivider;
    w.Start();
    w.Impact(w.Hit({0, 0, -c.speed}, c.layer));
    w.Frames(1);
    // The clips are constant, so the mean level is the volume itself, with the sign of the clip
    // that was chosen.
    EXPECT_NEAR(w.LastLevel(), c.level, 1e-5f) << c.what;
  }
}

TEST(VehicleSFX, ImpactSpeedAgainstABodyIsTheBodiesVelocityDifference) {
  SoundWorld w;
  w.sfx->DefaultCollisionClip = Level(1);
  engine::RigidBody& other = w.OtherBody();
  w.Start();
  other.SetVelocity({0, 0, -5});
  // The car's velocity comes from the readout, not from the rig's body. With the other body at -5
  // the difference is 15 m/s, and 15 / 20 is the expected volume; the contact's own 1 m/s would
  // give only 0.05.
  w.sfx->readout.Velocity = {0, 0, 10};
  engine::Collision c = w.Hit({0, 0, -1});  // the contact's own figure is not used with a body
  c.otherObject = &other.object();
  c.rigidbody = &other;
  w.Impact(c);
  w.Frames(1);
  EXPECT_NEAR(w.LastLevel(), 15.0f / 20, 1e-4f);
}

TEST(VehicleSFX, ImpactsAreRateLimitedAndNeedTheVehicleOnScreen) {
  struct Case {
    bool visible;
    float gap;  // s of game time between two impacts
    float level;
  };
  // Each impact plays a 1 s clip at 10/20: overlapping sounds add up.
  for (const Case c : {Case{true, 0.05f, 0.5f}, Case{true, 0.15f, 1.0f}, Case{false, 0.15f, 0.0f}}) {
    SoundWorld w;
    w.sfx->DefaultCollisionClip = Level(1);
    w.sfx->readout.IsVisible = c.visible;
    w.Start();
    w.Impact(w.Hit({0, 0, -10}));
    // A single frame as long as the gap. The second impact is dropped after 0.05 s and accepted
    // after 0.15 s, when the first clip is still sounding and the levels add to 1.0.
    w.rig.runtime.Frame(c.gap);
    w.Impact(w.Hit({0, 0, -10}));
    w.Frames(1);
    EXPECT_NEAR(w.LastLevel(), c.level, 1e-5f) << "visible " << c.visible << " gap " << c.gap;
  }
}

// Roll and skid tones per surface; the pitch a source plays at is 0.7 + 0.5 x its volume.
constexpr double kAsphaltRoll = 400, kAsphaltSkid = 1000, kSandRoll = 600, kSandSkid = 1400;

// hz is the frequency recorded in the clip, and the mix is searched at hz x pitch. An amplitude of
// 0 states that the tone must be absent.
struct HeardTone {
  double hz;
  double pitch;
  double amplitude;
};

// Checks only the tones listed. The measurement needs whole cycles in the window: 10 frames are
// 0.2 s, in which 1000 Hz at pitch 0.925 makes exactly 185.
void ExpectTones(const std::vector<float>& left, const std::vector<HeardTone>& tones, const std::string& what) {
  for (const HeardTone& t : tones)
    EXPECT_NEAR(ToneAmplitude(left, t.hz * t.pitch), t.amplitude, 0.01)
        << what << ": " << t.hz << " Hz at pitch " << t.pitch;
}

void AddGroundSounds(SoundWorld& w) {
  w.sfx->WheelsEffectSourceRef = &w.Source("Wheels", Tone(kAsphaltRoll), true);
  VehicleSFX::GroundSound asphalt, sand;
  asphalt.GroundType = GroundType::Asphalt;
  // The entry uses the very clip of the template source, which is how the component can tell that
  // this source serves asphalt.
  asphalt.IdleGroundClip = w.sfx->WheelsEffectSourceRef->clip;
  asphalt.SlipGroundClip = Tone(kAsphaltSkid);
  sand.GroundType = GroundType::Sand;
  sand.IdleGroundClip = Tone(kSandRoll);
  sand.SlipGroundClip = Tone(kSandSkid);
  w.sfx->GroundSounds = {asphalt, sand};
}

TEST(VehicleSFX, WheelSoundsFollowSurfaceSlipAndSpeed) {
  using G = GroundType;
  // A slip of 0.95 selects the skid clip and 0.3 still selects the roll clip.
  const WheelSoundReadout skid = OnGround(G::Asphalt, 0.95f), roll = OnGround(G::Asphalt, 0.3f);
  struct Case {
    const char* what;
    std::vector<WheelSoundReadout> wheels;
    bool withEntries;
    size_t sources;
    std::vector<HeardTone> tones;
  };
  // Rolling volume is speed / 30, so 15 m/s gives 0.5 and a pitch of 0.7 + 0.5 x 0.5 = 0.95. The
  // skid settles at 0.45, hence pitch 0.925. Wheels on the same surface share one source. The
  // gravel case expects two, because its borrowed clips play on a source separate from the first
  // entry's.
  const Case cases[] = {
      {"all skidding at 15 m/s",
       {skid, skid, skid, skid},
       true,
       1,
       {{kAsphaltSkid, 0.925, 0.45}, {kAsphaltRoll, 0.925, 0}}},
      {"rolling at 15 m/s", {roll, roll, roll, roll}, true, 1, {{kAsphaltRoll, 0.95, 0.5}, {kAsphaltSkid, 0.95, 0}}},
      {"two surfaces, two sources",
       {skid, skid, OnGround(G::Sand, 0.1f), OnGround(G::Sand, 0.2f)},
       true,
       2,
       {{kAsphaltSkid, 0.925, 0.45}, {kSandRoll, 0.95, 0.5}, {kAsphaltRoll, 0.925, 0}, {kSandSkid, 0.95, 0}}},
      {"dead wheels are not heard",
       {OnGround(G::Asphalt, 0.95f, true), OnGround(G::Asphalt, 0.95f, true)},
       true,
       1,
       {{kAsphaltSkid, 0.7, 0}, {kAsphaltRoll, 0.7, 0}}},
      {"an unlisted surface borrows the first entry's clips",
       {OnGround(G::Gravel, 0.1f), OnGround(G::Gravel, 0.1f)},
       true,
       2,
       {{kAsphaltRoll, 0.95, 0.5}}},
      {"no entries: no wheel sound",
       {skid, skid, roll, roll},
       false,
       0,
       {{kAsphaltRoll, 0.7, 0}, {kAsphaltRoll, 0.95, 0}}},
  };
  for (const Case& c : cases) {
    SoundWorld w;
    AddGroundSounds(w);
    // Only the entries go; the template source keeps its clip, so the case shows that it is not
    // played without them.
    if (!c.withEntries) w.sfx->GroundSounds.clear();
    w.sfx->readout.CurrentSpeed = 15;
    w.sfx->readout.Wheels = c.wheels;
    w.Start();
    w.Frames(100);  // the volumes settle
    ExpectTones(w.Render(10), c.tones, c.what);
    EXPECT_EQ(w.sfx->WheelSounds().size(), c.sources) << c.what;
  }
}

TEST(VehicleSFX, SkiddingSwitchesTheSourceToTheSkidClip) {
  SoundWorld w;
  AddGroundSounds(w);
  w.sfx->readout.CurrentSpeed = 15;
  w.sfx->readout.Wheels.assign(4, OnGround(GroundType::Asphalt, 0.95f));
  w.Start();
  w.Frames(100);
  const AudioSource& asphalt = *w.sfx->WheelSounds().at(GroundType::Asphalt).Source;
  EXPECT_EQ(&asphalt, w.sfx->WheelsEffectSourceRef.get()) << "the template serves its own clip's surface";
  EXPECT_EQ(asphalt.clip, w.sfx->GroundSounds[0].SlipGroundClip);
  EXPECT_NEAR(asphalt.volume, 0.45f, 1e-4f);
  EXPECT_NEAR(asphalt.pitch, 0.925f, 1e-4f);
  const std::vector<float> heard = w.Render(10);
  // A sine crosses zero twice a cycle: 2 x 925 Hz x 0.2 s = 370 crossings. This confirms the clip
  // and pitch in the rendered sound and not just in the source's fields.
  EXPECT_NEAR(ZeroCrossings(heard), 2 * kAsphaltSkid * 0.925 * 0.2, 2);
}

TEST(VehicleSFX, AStandingVehicleFadesItsWheelsToSilence) {
  SoundWorld w;
  AddGroundSounds(w);
  w.sfx->readout.CurrentSpeed = 15;
  w.sfx->readout.Wheels.assign(4, OnGround(GroundType::Asphalt, 0.95f));
  w.Start();
  w.Frames(50);
  w.sfx->readout.CurrentSpeed = 0;  // the wheels still report slip
  std::vector<float> peaks;
  // Each frame spans several cycles of the tone, so its peak follows the volume. The peak must
  // fall in every frame, which rules out both a sudden cut and a plateau.
  for (int i = 0; i < 50; ++i) peaks.push_back(Peak(w.Render(1)));
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]) << "frame " << i;
  EXPECT_LT(peaks.back(), 1e-4f);
  // Reaching an inaudible volume is not enough; after 12 more seconds the source itself must have
  // stopped, leaving exact zeros.
  w.Frames(600);
  EXPECT_FALSE(w.sfx->WheelsEffectSourceRef->isPlaying()) << "stopped once silent";
  EXPECT_EQ(Peak(w.Render(5)), 0.0f);
}

TEST(VehicleSFX, AnUnlistedSurfaceLeavesTheFirstEntrysSourceDriven) {
  SoundWorld w;
  AddGroundSounds(w);
  w.sfx->GroundSounds.resize(1);  // asphalt only
  w.sfx->readout.CurrentSpeed = 15;
  const WheelSoundReadout skid = OnGround(GroundType::Asphalt, 0.95f), gravel = OnGround(GroundType::Gravel, 0.1f);
  // Asphalt skids while gravel rolls on the same entry's clips. At 925 Hz and 380 Hz the two can
  // be measured apart in one mix.
  w.sfx->readout.Wheels = {skid, skid, gravel, gravel};
  w.Start();
  w.Frames(100);
  ExpectTones(w.Render(10), {{kAsphaltSkid, 0.925, 0.45}, {kAsphaltRoll, 0.95, 0.5}}, "both surfaces");
  const auto& sounds = w.sfx->WheelSounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NE(sounds.at(GroundType::Gravel).Source.get(), sounds.at(GroundType::Asphalt).Source.get());

  // With no wheel left on asphalt, its source must still be updated each frame; otherwise the skid
  // would go on at its last volume.
  w.sfx->readout.Wheels.assign(4, gravel);  // off the asphalt: its skid must die away
  w.Frames(100);
  ExpectTones(w.Render(10), {{kAsphaltSkid, 0.925, 0}, {kAsphaltRoll, 0.95, 0.5}}, "gravel only");
}

// A 1000 Hz scrape on the template source, a 2000 Hz one for the wall layer, heard at pitch 0.4 + 0.8 x
// speed / 30 and volume speed / 30.
TEST(VehicleSFX, ScrapingNeedsSpeedAndABodyMovingDifferently) {
  struct Case {
    const char* what;
    float speed;
    int layer;
    bool body;
    float bodyDifference;  // m/s
    double hz;             // the clip heard; 0: silence
  };
  // At 10 m/s the volume is 10 / 30 and the pitch 0.4 + 0.8 / 3, about 0.67. A body that differs
  // from the car by 4 m/s counts as moving along, and one that differs by 6 m/s scrapes. Without a
  // body the car's own speed decides, and 0.5 m/s is too slow.
  const Case cases[] = {
      {"static wall", 10, 3, false, 0, 1000},
      {"wall layer clip", 10, kWallLayer, false, 0, 2000},
      {"too slow", 0.5f, 3, false, 0, 0},
      {"car moving along", 10, 3, true, 4, 0},
      {"car moving differently", 10, 3, true, 6, 1000},
  };
  for (const Case& c : cases) {
    SoundWorld w;
    w.sfx->FrictionEffectSourceRef = &w.Source("Scrape", Tone(1000), true);
    w.sfx->DefaultFrictionClip = w.sfx->FrictionEffectSourceRef->clip;
    w.sfx->FrictionEvents.push_back({Tone(2000), engine::LayerMask::Of(kWallLayer), 0, 100});
    engine::RigidBody& other = w.OtherBody();
    w.sfx->readout.CurrentSpeed = c.speed;
    w.sfx->readout.Velocity = {0, 0, c.speed};
    w.Start();
    // Only the difference matters: at 10 m/s a difference of 4 leaves the other body moving at 6
    // in the same direction.
    other.SetVelocity({0, 0, c.speed - c.bodyDifference});
    engine::Collision hit = w.Hit({0, 0, -c.speed}, c.layer);
    if (c.body) {
      other.object().SetLayer(c.layer);
      hit.otherObject = &other.object();
      hit.rigidbody = &other;
    }
    // The contact is raised again in every physics step, since a scrape starts to fade as soon as
    // contacts stop. The lambda holds hit and w by reference, so no frame may run after they go
    // out of scope.
    w.stepHook->call = [&] { w.Scrape(hit); };
    w.Frames(1);  // the first frame starts the source at its template volume
    // 15 frames are 0.3 s, which holds whole cycles at both pitches used: 200 of the 1000 Hz tone
    // at 10 m/s and 124 at 0.5 m/s.
    const std::vector<float> heard = w.Render(15);
    const double pitch = 0.4 + 0.8 * c.speed / 30;
    for (double hz : {1000.0, 2000.0}) {
      const double expected = hz == c.hz ? c.speed / 30 : 0;
      EXPECT_NEAR(ToneAmplitude(heard, hz * pitch), expected, 0.01) << c.what << ": " << hz;
    }
  }
}

TEST(VehicleSFX, ScrapeFadesOutAfterTheLastContact) {
  SoundWorld w;
  w.sfx->FrictionEffectSourceRef = &w.Source("Scrape", Tone(1000), true);
  w.sfx->DefaultFrictionClip = w.sfx->FrictionEffectSourceRef->clip;
  w.sfx->readout.CurrentSpeed = 10;
  w.Start();
  const engine::Collision hit = w.Hit({0, 0, -10}, 3);
  w.stepHook->call = [&] { w.Scrape(hit); };
  w.Frames(1);
  const std::vector<float> steady = w.Render(15);
  // Empties the hook, so the last contact lies in the frame just rendered and the fade counts from
  // there.
  w.stepHook->call = nullptr;
  EXPECT_NEAR(ZeroCrossings(steady), 2 * 1000 * (0.4 + 0.8 / 3) * 0.3, 2) << "pitch about 0.67";
  EXPECT_NEAR(Peak(steady), 1.0f / 3, 0.005f);

  // Without contacts the volume falls linearly to nothing over PlayFrictionTime (0.5 s).
  for (int frame = 1; frame <= 24; ++frame) {
    const std::vector<float> heard = w.Render(1);
    const float expected = (1.0f / 3) * (1 - frame * 0.02f / 0.5f);
    // The first 480 samples are left out because the mixer is still ramping from the previous
    // gain. By frame 12 the expected peak is 1/3 x 0.52, about 0.173.
    EXPECT_NEAR(Peak(std::vector<float>(heard.begin() + 480, heard.end())), expected, 0.005f) << "frame " << frame;
  }
  w.Frames(2);
  EXPECT_FALSE(w.sfx->FrictionEffectSourceRef->isPlaying());
  EXPECT_EQ(Peak(w.Render(2)), 0.0f);
  EXPECT_EQ(w.sfx->FrictionSounds().size(), 1u) << "one source per clip, reused";
}

TEST(VehicleSFX, GlassShardsAreGuardedPerType) {
  struct Pane {
    int framesBefore;  // 20 ms of real time each
    Shards type;
  };
  struct Case {
    const char* what;
    std::vector<Pane> panes;
    float level;  // hard 0.5, medium 0.125, easy 0.25, all 2 s long
  };
  // Clips of different types add up, 0.5 + 0.25 = 0.75, while a repeat of the same type is dropped
  // after 0.3 s and accepted after 0.6 s. The 2 s clips outlast the longest gap, so an accepted
  // repeat doubles the level.
  const Case cases[] = {
      {"two hard panes at once", {{0, Shards::Hard}, {0, Shards::Hard}}, 0.5f},
      {"a hard and an easy pane", {{0, Shards::Hard}, {0, Shards::Easy}}, 0.75f},
      {"every type once, easy twice",
       {{0, Shards::Hard}, {0, Shards::Medium}, {0, Shards::Easy}, {0, Shards::Easy}},
       0.875f},
      {"none plays nothing", {{0, Shards::None}}, 0},
      {"hard again 0.3 s later", {{0, Shards::Hard}, {15, Shards::Hard}}, 0.5f},
      {"hard again 0.6 s later", {{0, Shards::Hard}, {30, Shards::Hard}}, 1.0f},
  };
  for (const Case& c : cases) {
    SoundWorld w;
    w.rig.runtime.activeScene().CreateObject("Camera").AddComponent<engine::AudioListener>();
    w.sfx->HardShardsClip = Level(0.5f, 2);
    w.sfx->MediumShardsClip = Level(0.125f, 2);
    w.sfx->EasyShardsClip = Level(0.25f, 2);
    w.Start();
    for (const Pane& p : c.panes) {
      w.Frames(p.framesBefore);
      w.sfx->PlayGlassShards(p.type, {0, 0, 0});
    }
    w.Frames(1);
    EXPECT_NEAR(w.LastLevel(), c.level, 1e-5f) << c.what;
  }
}

// One wheel jolts for one step: jolt = SuspensionPosDiff x travel (0.25 m) x 10.
constexpr double kLowThump = 300, kMediumThump = 700, kHighThump = 1500;

TEST(VehicleSFX, SuspensionThumpByJolt) {
  struct Case {
    const char* what;
    float jolt;
    float deadWheelJolt;
    bool low, medium, high;  // clips set
    std::vector<HeardTone> tones;
  };
  // Volume is the jolt plus 0.4, at most 1: a jolt of 0.3 plays at 0.7 and one of 0.5 at 0.9. The
  // jolt also picks the clip, and a missing clip hands over to the next lighter one without
  // changing the volume.
  const Case cases[] = {
      {"medium", 0.5f, 0, true, true, true, {{kMediumThump, 1, 0.9}, {kLowThump, 1, 0}, {kHighThump, 1, 0}}},
      {"heavy, volume capped", 0.7f, 0, true, true, true, {{kHighThump, 1, 1}, {kMediumThump, 1, 0}}},
      {"light", 0.3f, 0, true, true, true, {{kLowThump, 1, 0.7}, {kMediumThump, 1, 0}}},
      {"too soft", 0.1f, 0, true, true, true, {{kLowThump, 1, 0}, {kMediumThump, 1, 0}, {kHighThump, 1, 0}}},
      {"heavy without its clip falls to medium", 0.7f, 0, true, true, false, {{kMediumThump, 1, 1}}},
      {"medium without its clip falls to light", 0.5f, 0, true, false, false, {{kLowThump, 1, 0.9}}},
      {"dead wheels do not count", 0.5f, 2.0f, true, true, true, {{kMediumThump, 1, 0.9}, {kHighThump, 1, 0}}},
  };
  for (const Case& c : cases) {
    SoundWorld w;
    if (c.low) w.sfx->LowSuspensionClip = Tone(kLowThump);
    if (c.medium) w.sfx->MediumSuspensionClip = Tone(kMediumThump);
    if (c.high) w.sfx->HighSuspensionClip = Tone(kHighThump);
    w.Start();
    w.Frames(30);  // past the first half second after the load
    w.sfx->readout.Wheels[0].IsDead = true;
    w.sfx->readout.Wheels[0].SuspensionPosDiff = c.deadWheelJolt / 2.5f;
    w.sfx->readout.Wheels[2].SuspensionPosDiff = c.jolt / 2.5f;
    // Marked before the jolt, so the 10 frames that follow contain the thump from its start. A
    // late start would lower the measured amplitude.
    const size_t from = w.Mark();
    w.Frames(1);
    // Cleared after one frame; a difference left standing would count as a new jolt in each
    // following frame.
    w.sfx->readout.Wheels[0].SuspensionPosDiff = w.sfx->readout.Wheels[2].SuspensionPosDiff = 0;
    w.Frames(9);
    ExpectTones(w.Since(from), c.tones, c.what);
  }
}

TEST(VehicleSFX, ThumpsWaitForTheLevelAndForTheirOwnClip) {
  SoundWorld w;
  // The two levels differ so that the sum shows which clips sounded: a light thump added to the
  // medium one would push the level above 0.9.
  w.sfx->LowSuspensionClip = Level(0.1f);
  w.sfx->MediumSuspensionClip = Level(1.0f);
  w.Start();
  auto jolt = [&] {
    w.sfx->readout.Wheels[1].SuspensionPosDiff = 0.2f;  // 0.5
    w.Frames(1);
    w.sfx->readout.Wheels[1].SuspensionPosDiff = 0;
    return w.LastLevel();
  };
  // Counting the frame in Start(), the first jolt comes about 0.3 s after the load and is
  // swallowed. The second comes after 0.6 s and is heard.
  w.Frames(14);
  EXPECT_EQ(jolt(), 0.0f) << "0.3 s after the load";
  w.Frames(15);
  EXPECT_NEAR(jolt(), 0.9f, 1e-5f) << "medium at 0.9";
  w.Frames(4);
  EXPECT_NEAR(jolt(), 0.9f, 1e-5f) << "0.1 s later: neither the medium again nor the light one";
  w.Frames(9);
  // 4 + 1 + 9 + 1 frames make 0.3 s since the medium last played. Its 1 s clip is still running,
  // so two of them add up to 1.8.
  EXPECT_NEAR(jolt(), 1.8f, 1e-5f) << "0.3 s later the medium plays again, over the first";
}

TEST(VehicleSFX, WithoutTheEffectsSourceImpactsAndThumpsAreSilent) {
  // Covers a source that was never assigned and one that is destroyed while the component still
  // refers to it.
  for (const bool destroyedLater : {false, true}) {
    SoundWorld w;
    if (!destroyedLater) w.sfx->OtherEffectsSource = nullptr;
    w.sfx->DefaultCollisionClip = Level(1);
    w.sfx->MediumSuspensionClip = Level(1);
    w.Start();
    if (destroyedLater) {
      w.rig.runtime.activeScene().Destroy(*w.effects);
      // Destruction takes effect at the end of a frame, so one has to pass before the source is
      // gone.
      w.Frames(1);
    }
    // Moves past the quiet time after the load; otherwise the thump would be silent for that
    // reason alone.
    w.Frames(30);
    w.Impact(w.Hit({0, 0, -10}));
    w.sfx->readout.Wheels[1].SuspensionPosDiff = 0.2f;
    EXPECT_EQ(Peak(w.Render(10)), 0.0f) << "destroyed later " << destroyedLater;
  }
}

TEST(VehicleSFX, StudioListenerComesAndGoesWithThePlayer) {
  SoundWorld w;
  engine::Runtime& rt = w.rig.runtime;
  // A listener that is already there, so the test can show the car's taking over and then giving
  // way again.
  rt.activeScene().CreateObject("Camera").AddComponent<engine::AudioListener>();
  w.sfx->AddStudioListiner();  // before the first frame, as when a player is bound at once
  engine::AudioListener* onCar = w.rig.car->GetComponent<engine::AudioListener>();
  ASSERT_NE(onCar, nullptr);
  EXPECT_EQ(engine::AudioListener::Active(rt), onCar);
  w.Start();
  onCar->SetEnabled(false);
  w.sfx->AddStudioListiner();
  EXPECT_TRUE(onCar->enabled()) << "the existing listener is switched back on";
  EXPECT_EQ(w.rig.car->GetComponents<engine::AudioListener>().size(), 1u);
  w.sfx->RemoveStudioListiner();
  // Checked without running a frame: the listener has to be gone as soon as the call returns.
  EXPECT_EQ(w.rig.car->GetComponent<engine::AudioListener>(), nullptr);
  EXPECT_NE(engine::AudioListener::Active(rt), onCar) << "the camera hears again";
  w.sfx->RemoveStudioListiner();  // nothing left to remove
}

TEST(VehicleSFX, DestroyingTheSoundStopsWheelsAndScrapes) {
  SoundWorld w;
  AddGroundSounds(w);
  w.sfx->FrictionEffectSourceRef = &w.Source("Scrape", Tone(1000), true);
  w.sfx->DefaultFrictionClip = w.sfx->FrictionEffectSourceRef->clip;
  w.sfx->readout.CurrentSpeed = 15;
  w.Start();
  // One contact is enough, because the scrape takes 0.5 s to fade and is still playing 10 frames,
  // or 0.2 s, later.
  w.Scrape(w.Hit({0, 0, -10}, 3));
  w.Frames(10);
  ASSERT_TRUE(w.sfx->WheelsEffectSourceRef->isPlaying());
  ASSERT_TRUE(w.sfx->FrictionEffectSourceRef->isPlaying());
  // Taken before the component goes, as w.sfx may not be used afterwards. The sources sit on
  // objects of their own and survive it.
  AudioSource* wheels = w.sfx->WheelsEffectSourceRef.get();
  AudioSource* scrape = w.sfx->FrictionEffectSourceRef.get();
  w.rig.runtime.activeScene().Destroy(*w.sfx);
  w.Frames(2);  // gone at the end of the first, faded out in the second
  EXPECT_FALSE(wheels->isPlaying());
  EXPECT_FALSE(scrape->isPlaying());
  EXPECT_EQ(Peak(w.Render(2)), 0.0f);
}

}  // namespace
}  // namespace game
