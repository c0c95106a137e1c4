// The car's engine, turbo, boost, wind and engine-event sounds as heard: the mix the audio system
// renders is read back sample by sample. The car is the test rig; what the sound reads from the
// engine and the vehicle is scripted.
#include "game/feedback/car_sfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/memory_audio_device.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "game/vehicle/car_controller.h"
#include "sound_probe.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::LogLevel;
using CarRig = test::VehicleRig<CarController>;

using testing::kRate;
using testing::Level;
using testing::Peak;
using testing::Tone;
using testing::ToneAmplitude;
using testing::ZeroCrossings;

constexpr int kFrame = 960;  // mixed frames per 20 ms frame
// The scripted rev range spans 6000 rpm, so a rev fraction of 0.5 means 4000 rpm.
constexpr float kMinRpm = 1000, kMaxRpm = 7000;

struct ScriptedCarSFX : CarSFX {
  // These two records stand in for the live readings and can be changed between frames. Only the
  // readings are replaced: start, stop, backfire and collision events still come from the rig's
  // real car.
  VehicleSoundReadout vehicle;
  EngineSoundReadout engine;
  VehicleSoundReadout ReadVehicle() override { return vehicle; }
  EngineSoundReadout ReadEngine() const override { return engine; }
};

// The rig's car with its sound on a child and a mixer that records. Settings go in before Start().
class CarSoundWorld {
 public:
  CarSoundWorld()
      : rig({}, [](CarRig& r) {
          r.vehicle->Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
          r.vehicle->Gearbox.MainRatio = 3.7f;
        }) {
    // The raw pointer is taken before ownership moves into the audio system, which the runtime
    // holds. It stays usable while the rig lives.
    auto dev = std::make_unique<engine::MemoryAudioDevice>(kRate);
    device = dev.get();
    rig.runtime.AddSystem(std::make_unique<engine::AudioSystem>(std::move(dev)));
    engine::Scene& s = rig.runtime.activeScene();
    // Placed below the car because CarSFX looks for its controller among its parents.
    sfx = &s.CreateObject("Sounds", &rig.car->transform()).AddComponent<ScriptedCarSFX>();
    // A separate parent for the engine sources, so a test can tell whether new layers are created
    // beside the reference or somewhere else.
    engineGroup = &s.CreateObject("Engine", &rig.car->transform());
    // Has no clip and does not play by itself; it only carries the one-shot sounds.
    effects = &Source("Effects", {}, false);
    sfx->OtherEffectsSource = effects;
    // The default scene is an engine running at idle; tests change only what they are about.
    sfx->engine.EngineIsOn = true;
    sfx->engine.MinRPM = kMinRpm;
    sfx->engine.MaxRPM = kMaxRpm;
    sfx->engine.EngineRPM = kMinRpm;
  }

  // A looping source under the car (or under `parent`) that plays on awake when asked to.
  AudioSource& Source(const std::string& name, const AudioClip& clip, bool playOnAwake,
                      engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = rig.runtime.activeScene().CreateObject(name, &(parent ? parent : rig.car)->transform());
    AudioSource& s = o.AddComponent<AudioSource>();
    s.loop = true;
    s.playOnAwake = playOnAwake;
    s.clip = clip;
    // The clip is assigned after the component was added, so playback is started by hand. A source
    // without a clip stays stopped even when asked to play.
    if (playOnAwake && clip) s.Play();
    return s;
  }
  AudioSource& EngineRef(const AudioClip& clip) {
    // Asks to play on awake, but given an empty clip it stays silent, which suits tests that want
    // to hear only the layers.
    AudioSource& s = Source("EngineSound", clip, true, engineGroup);
    sfx->EngineSourceRef = &s;
    return s;
  }
  // Turns a rev fraction into rpm: 0.25 gives 1000 + 0.25 x 6000 = 2500.
  void RevsAt(float r) { sfx->engine.EngineRPM = kMinRpm + r * (kMaxRpm - kMinRpm); }

  void Start() { Frames(1); }
  void Frames(int n) { rig.Frames(n); }
  size_t Mark() const { return device->frames(); }
  std::vector<float> Since(size_t from) const { return device->LeftFrom(from); }
  // Returns only what was mixed while these frames ran. Ten frames are 0.2 s, which is where the
  // factor 0.2 in the zero-crossing checks comes from.
  std::vector<float> Render(int frames) {
    const size_t from = Mark();
    Frames(frames);
    return Since(from);
  }
  CarController& car() { return *rig.vehicle; }

  CarRig rig;
  engine::MemoryAudioDevice* device = nullptr;
  ScriptedCarSFX* sfx = nullptr;
  engine::SceneObject* engineGroup = nullptr;
  AudioSource* effects = nullptr;
};

TEST(CarSFX, WithoutACarItLogsAndSwitchesOff) {
  {
    // This rig carries a plain vehicle, so the vehicle part finds its controller and only the car
    // part complains: one error, not two.
    test::VehicleRig<VehicleController> rig;
    CarSFX& sfx = rig.runtime.activeScene().CreateObject("Sounds", &rig.car->transform()).AddComponent<CarSFX>();
    // The capture starts just before the first frame, since that is when the missing controller is
    // reported.
    engine::LogCapture cap;
    rig.Frames(1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Sounds] CarSFX without CarController in parent"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "a vehicle that is not a car";
    EXPECT_FALSE(sfx.enabled());
  }
  // A bare runtime with no vehicle at all, so both the vehicle part and the car part report an
  // error.
  engine::Runtime rt;
  CarSFX& loose = rt.activeScene().CreateObject("Loose").AddComponent<CarSFX>();
  engine::LogCapture cap;
  rt.Frame(0.02f);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Loose] VehicleSFX without VehicleController in parent"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Loose] CarSFX without CarController in parent"));
  EXPECT_FALSE(loose.enabled());
}

TEST(CarSFX, EngineLayersComeFromTheSetClips) {
  // The values index the array of clips further down, so the two orders have to match.
  enum Held { kNothing, kLow, kMedium, kHigh, kOther };
  struct Case {
    const char* what;
    bool low, medium, high;
    Held refHolds;
    // The upper end of each layer's share of the revs, from low to high. The last one is 1, and
    // without any layer the list is still {1}.
    std::vector<float> ranges;
    int refLayer;  // -1: the reference is no layer
    // The reference is destroyed when layers exist and it holds none of their clips. It survives
    // as a layer, or as the only engine sound when no layer clip is set.
    bool refKept;
  };
  const Case cases[] = {
      {"reference holds the medium clip", true, true, true, kMedium, {0.3f, 0.6f, 1}, 1, true},
      {"reference holds none of them", true, true, true, kOther, {0.3f, 0.6f, 1}, -1, false},
      {"two clips", true, false, true, kHigh, {0.3f, 1}, 1, true},
      {"one clip is one full-range layer", false, true, false, kNothing, {1}, -1, false},
      {"no layer clips: the reference alone", false, false, false, kOther, {1}, -1, true},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    const AudioClip low = Tone(300), medium = Tone(700), high = Tone(1500), other = Tone(900);
    std::vector<AudioClip> expected;
    // Walks from low to high and skips clips that are not set, so the rest close ranks: with only
    // low and high, high becomes layer 1.
    for (auto [set, slot, clip] :
         {std::tuple{c.low, &w.sfx->LowEngineClip, low}, std::tuple{c.medium, &w.sfx->MediumEngineClip, medium},
          std::tuple{c.high, &w.sfx->HighEngineClip, high}})
      if (set) {
        *slot = clip;
        expected.push_back(clip);
      }
    const AudioClip held[] = {AudioClip(), low, medium, high, other};
    AudioSource& ref = w.EngineRef(held[c.refHolds]);
    // Tells later whether the source still exists. The plain reference may dangle by then, so it
    // is read only in the case without layers, where the source is kept; elsewhere just its
    // address is compared.
    engine::Ref<AudioSource> refAlive = &ref;
    w.RevsAt(0.5f);  // every layer is heard here
    w.Start();

    EXPECT_EQ(w.sfx->EngineSourcesRanges(), c.ranges) << c.what;
    const auto& layers = w.sfx->EngineSources();
    ASSERT_EQ(layers.size(), expected.size()) << c.what;
    int lastSibling = -1;
    for (size_t i = 0; i < layers.size(); ++i) {
      ASSERT_TRUE(layers[i]) << c.what;
      const AudioSource& layer = *layers[i];
      EXPECT_EQ(layer.clip, expected[i]) << c.what << " layer " << i;
      EXPECT_EQ(layer.object().name(), "Engine source (" + std::to_string(i) + ")") << c.what;
      EXPECT_EQ(layer.transform().parent(), &w.engineGroup->transform()) << c.what;
      EXPECT_GT(layer.transform().GetSiblingIndex(), lastSibling) << c.what << ": siblings in layer order";
      lastSibling = layer.transform().GetSiblingIndex();
      EXPECT_TRUE(layer.isPlaying()) << c.what << " layer " << i;
      // An index is never -1, so a case that expects -1 demands that no layer is the reference
      // source.
      EXPECT_EQ(&layer == &ref, static_cast<int>(i) == c.refLayer) << c.what << " layer " << i;
    }
    EXPECT_EQ(static_cast<bool>(refAlive), c.refKept) << c.what;
    if (layers.empty()) {
      EXPECT_TRUE(ref.isPlaying()) << c.what;
    }
  }
}

// A 1000 Hz engine clip: the mix crosses zero 2 x 1000 x pitch times a second.
TEST(CarSFX, EnginePitchFollowsTheRevolutions) {
  struct Case {
    const char* what;
    bool singleLayer;  // else the reference's own clip, no layers
    float minRpm, maxRpm, rpm;
    double pitch;
    double amplitude;  // the reference plays at 0.8; a layer is set to full
  };
  // Pitch runs from 0.5 at the lower bound to 1.5 at the upper and is clamped outside: 2500 rpm is
  // a quarter of the way, hence 0.75. With equal bounds there is no slope to follow, so revs at or
  // above them count as full and revs below as idle.
  const Case cases[] = {
      {"idle", false, 1000, 7000, 1000, 0.5, 0.8},
      {"half way", false, 1000, 7000, 4000, 1.0, 0.8},
      {"maximum", false, 1000, 7000, 7000, 1.5, 0.8},
      {"above the maximum", false, 1000, 7000, 9000, 1.5, 0.8},
      {"below idle", false, 1000, 7000, 500, 0.5, 0.8},
      {"one layer clip, a quarter", true, 1000, 7000, 2500, 0.75, 1.0},
      {"one layer clip, three quarters", true, 1000, 7000, 5500, 1.25, 1.0},
      {"equal bounds, at them", false, 3000, 3000, 3000, 1.5, 0.8},
      {"equal bounds, below", false, 3000, 3000, 2000, 0.5, 0.8},
      {"equal bounds, one layer", true, 3000, 3000, 3500, 1.5, 1.0},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    const AudioClip engineClip = Tone(1000);
    // For the layer case the reference stays empty, so the tone can come only from the layer.
    AudioSource& ref = w.EngineRef(c.singleLayer ? AudioClip() : engineClip);
    ref.volume = 0.8f;
    if (c.singleLayer) w.sfx->MediumEngineClip = engineClip;
    w.sfx->engine.MinRPM = c.minRpm;
    w.sfx->engine.MaxRPM = c.maxRpm;
    w.sfx->engine.EngineRPM = c.rpm;
    w.Start();
    // Leaves the start-up frames out of the measured stretch.
    w.Frames(2);
    const std::vector<float> heard = w.Render(10);
    // At idle, 2 x 1000 x 0.5 x 0.2 gives 200 crossings. The tolerance of 2 covers a wave cut off
    // at either end of the stretch.
    EXPECT_NEAR(ZeroCrossings(heard), 2 * 1000 * c.pitch * 0.2, 2) << c.what;
    EXPECT_NEAR(ToneAmplitude(heard, 1000 * c.pitch), c.amplitude, 0.01) << c.what;
  }
}

// Layers at 300, 700 and 1500 Hz, all at the same pitch 0.5 + r.
TEST(CarSFX, LayersCrossFadeWithTheRevolutions) {
  struct Case {
    const char* what;
    bool medium;  // low and high are always set
    float r;
    std::vector<double> gains;  // low to high
  };
  // Gains depend on where the revs lie among the ranges. At 0.45, inside the medium range of 0.3
  // to 0.6, medium is full, low has faded to half and high has already begun at a quarter.
  const Case cases[] = {
      {"three layers at 0.45", true, 0.45f, {0.5, 1, 0.25}},
      {"three layers at idle", true, 0.0f, {1, 0, 0}},
      {"three layers at 0.75", true, 0.75f, {0, 0.5, 1}},
      {"three layers at the top: only high", true, 1.0f, {0, 0, 1}},
      {"two layers at 0.2", false, 0.2f, {1, 0.5}},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    // Kept in step with the layers, so that an index means the same in the tones, the gains and
    // the sources.
    std::vector<double> tones = {300};
    w.sfx->LowEngineClip = Tone(300);
    if (c.medium) {
      w.sfx->MediumEngineClip = Tone(700);
      tones.push_back(700);
    }
    w.sfx->HighEngineClip = Tone(1500);
    tones.push_back(1500);
    w.EngineRef(AudioClip());
    w.RevsAt(c.r);
    w.Start();
    w.Frames(2);
    const std::vector<float> heard = w.Render(10);
    // All layers share one pitch. At 0.45 it is 0.95, so the tones are looked for at 285, 665 and
    // 1425 Hz.
    const double pitch = 0.5 + c.r;
    for (size_t i = 0; i < tones.size(); ++i) {
      EXPECT_NEAR(ToneAmplitude(heard, tones[i] * pitch), c.gains[i], 0.01) << c.what << " layer " << i;
      // A layer at zero gain must be stopped, not merely turned down.
      EXPECT_EQ(w.sfx->EngineSources()[i]->isPlaying(), c.gains[i] > 0) << c.what << " layer " << i;
      EXPECT_NEAR(w.sfx->EngineSources()[i]->pitch, pitch, 1e-5) << c.what << " layer " << i;
    }
  }
}

TEST(CarSFX, ALayerComingBackInJoinsThePlayingOneInPhase) {
  // Both layers carry the same 250 Hz firing note. At idle only the low one plays; each 0.02 s frame
  // at pitch 0.5 takes it 2.5 cycles on. When the revs bring the high one in at half gain, the notes
  // add up (1 + 0.5); a layer started from its beginning would cancel a third of the sum (1 - 0.5).
  for (int idleFrames : {1, 3}) {
    CarSoundWorld w;
    w.sfx->LowEngineClip = Tone(250);
    w.sfx->HighEngineClip = Tone(250);
    w.EngineRef(AudioClip());
    w.RevsAt(0.0f);
    w.Start();
    // Start already ran one idle frame, so this makes up the rest.
    w.Frames(idleFrames - 1);
    ASSERT_FALSE(w.sfx->EngineSources()[1]->isPlaying());
    w.RevsAt(0.2f);
    w.Frames(2);
    const std::vector<float> heard = w.Render(10);
    // At a rev fraction of 0.2 the pitch is 0.7, which puts the shared note at 175 Hz.
    EXPECT_NEAR(ToneAmplitude(heard, 250 * 0.7), 1.5, 0.02) << idleFrames << " idle frames";
  }
}

TEST(CarSFX, ASwitchedOffEngineGlidesDown) {
  struct Case {
    const char* what;
    bool layers;
    float r;            // while running
    float offRpm;       // after switching off
    double finalPitch;  // MinEnginePitch x offRpm / MinRPM
  };
  // The second case ends at 0.5 x 500 / 1000 = 0.25: below idle the pitch follows the revs down
  // instead of stopping at the idle pitch.
  const Case cases[] = {
      {"own clip to a standstill", false, 0.7f, 0, 0},
      {"own clip to half idle", false, 0.7f, 500, 0.25},
      {"three layers to a standstill", true, 0.25f, 0, 0},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    if (c.layers) {
      // Low gets the same 1000 Hz as the single clip, so the crossing count at the end holds for
      // both set-ups.
      w.sfx->LowEngineClip = Tone(1000);
      w.sfx->MediumEngineClip = Tone(700);
      w.sfx->HighEngineClip = Tone(1500);
    }
    w.EngineRef(c.layers ? AudioClip() : Tone(1000));
    w.RevsAt(c.r);
    w.Start();
    w.Frames(5);
    // The one source that goes on sounding after the engine stops: the lowest layer, or the
    // reference when there are no layers.
    AudioSource& lowest = c.layers ? *w.sfx->EngineSources()[0] : *w.sfx->EngineSourceRef;
    const float running = lowest.pitch;
    EXPECT_NEAR(running, 0.5f + c.r, 1e-5f) << c.what;

    w.sfx->engine.EngineIsOn = false;
    w.sfx->engine.EngineRPM = c.offRpm;
    w.Frames(1);
    for (size_t i = 1; i < w.sfx->EngineSources().size(); ++i)
      EXPECT_FALSE(w.sfx->EngineSources()[i]->isPlaying()) << c.what << ": upper layers stop at once";
    // With the frame above this makes ten, or 0.2 s: 1.2 has come down to 1.0, and 0.75 to 0.55.
    w.Frames(9);
    EXPECT_NEAR(lowest.pitch, running - 10 * 0.02f, 1e-4f) << c.what << ": 1 pitch unit per second";
    // Another 1.2 s, enough for the longest glide from 1.2 to 0. The exact comparison then shows
    // that the pitch stops at its target and does not run past it.
    w.Frames(60);
    EXPECT_FLOAT_EQ(lowest.pitch, static_cast<float>(c.finalPitch)) << c.what;
    EXPECT_NEAR(ZeroCrossings(w.Render(10)), 2 * 1000 * c.finalPitch * 0.2, 2) << c.what;
  }
}

// A 1000 Hz whistle loop.
TEST(CarSFX, TurboWhistleFollowsTheSpool) {
  struct Case {
    bool enabled;
    float turbo;
    double volume, pitch;
  };
  // Volume is half the spool and pitch is 0.5 plus the spool, both capped at a spool of 1: 0.5
  // gives 0.25 and 1.0, while 1.4 sounds just like 1.0.
  for (const Case c : {Case{true, 0.5f, 0.25, 1.0}, Case{true, 1.0f, 0.5, 1.5}, Case{true, 1.4f, 0.5, 1.5},
                       Case{false, 0.5f, 0, 1.0}}) {
    CarSoundWorld w;
    w.sfx->TurboSource = &w.Source("Turbo", Tone(1000), true);
    w.sfx->engine.EnableTurbo = c.enabled;
    w.sfx->engine.CurrentTurbo = c.turbo;
    // On the throttle, so the conditions for a blow-off are not met.
    w.sfx->engine.CurrentAcceleration = 1;
    w.Start();
    w.Frames(2);
    const std::vector<float> heard = w.Render(10);
    EXPECT_NEAR(ToneAmplitude(heard, 1000 * c.pitch), c.volume, 0.01) << "turbo " << c.turbo << " on " << c.enabled;
    // A silent mix has no crossings to count.
    if (c.enabled) {
      EXPECT_NEAR(ZeroCrossings(heard), 2 * 1000 * c.pitch * 0.2, 2) << "turbo " << c.turbo;
    }
  }
}

// Bursts of a 10 ms blow-off clip in the mix over 2.5 s of real time.
TEST(CarSFX, BlowOffAtMostOncePerRealSecondAlsoInSlowMotion) {
  struct Case {
    const char* what;
    float timeScale;
    float turbo, acceleration;
    bool changingGear;
    int bursts;
  };
  // A blow-off needs enough spool together with either a released throttle or a gear change; 0.15
  // of spool is too little even with the throttle released.
  const Case cases[] = {
      {"letting off", 1, 0.8f, 0.1f, false, 2},       {"letting off in slow motion", 0.1f, 0.8f, 0.1f, false, 2},
      {"on the throttle", 1, 0.8f, 0.5f, false, 0},   {"changing gear on the throttle", 1, 0.8f, 0.5f, true, 2},
      {"too little spool", 1, 0.15f, 0.1f, false, 0},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    // An empty clip keeps the whistle out of the mix, leaving only the bursts.
    w.sfx->TurboSource = &w.Source("Turbo", AudioClip(), true);
    w.sfx->TurboBlowOffClip = Level(1, 0.01);
    w.sfx->engine.EnableTurbo = true;
    w.sfx->engine.CurrentTurbo = c.turbo;
    w.sfx->engine.CurrentAcceleration = c.acceleration;
    w.sfx->engine.InChangeGear = c.changingGear;
    w.rig.runtime.time().setTimeScale(c.timeScale);
    // 125 frames are 2.5 s. A burst at the very start and one after each second would make three,
    // so two also means that the first one waits. At a tenth of the speed only 0.25 s of game time
    // passes, so a timer on game time would not reach two.
    const std::vector<float> heard = w.Render(125);
    int bursts = 0;
    // The clip is a constant level, so a step from zero to non-zero marks exactly one start.
    for (size_t i = 1; i < heard.size(); ++i) bursts += heard[i - 1] == 0 && heard[i] != 0;
    EXPECT_EQ(bursts, c.bursts) << c.what;
    if (c.bursts > 0) {
      // The burst gets louder with the spool: 0.8 gives a peak of 0.4.
      EXPECT_NEAR(Peak(heard), 0.5f * c.turbo, 1e-5f) << c.what;
    }
  }
}

TEST(CarSFX, BoostLoopFollowsTheBoost) {
  struct Case {
    bool enabled, inBoost, heard;
  };
  // The loop needs both switches: a car with boost that is not using it, and a boost reading on a
  // car without boost, must be silent.
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    CarSoundWorld w;
    // Playing at first exactly where it must end up silent.
    w.sfx->BoostSource = &w.Source("Boost", Tone(500), !c.inBoost || !c.enabled);
    w.sfx->engine.EnableBoost = c.enabled;
    w.sfx->engine.InBoost = c.inBoost;
    w.Start();
    w.Frames(1);
    EXPECT_EQ(w.sfx->BoostSource->isPlaying(), c.heard) << c.enabled << " " << c.inBoost;
    // Checks the mix as well as the source, as a playing source could still be inaudible.
    EXPECT_NEAR(ToneAmplitude(w.Render(10), 500), c.heard ? 1 : 0, 0.01) << c.enabled << " " << c.inBoost;
  }
}

// A 1000 Hz wind loop that plays from the start.
TEST(CarSFX, WindGrowsWithSpeedOnThePlayersCarOnly) {
  struct Case {
    const char* what;
    bool player;
    float startSpeed, speed;
    double volume, pitch;
  };
  // Between the start speed of 20 and the full speed of 100, 60 m/s is half way: volume 0.5 and
  // pitch 0.4 + 0.5 x 1.1 = 0.95. When both speeds are equal the wind stays silent, even at 140.
  // For silent cases the pitch only says at which frequency silence is measured.
  const Case cases[] = {
      {"not the player's car", false, 20, 60, 0, 0.95},       {"player at 60 m/s", true, 20, 60, 0.5, 0.95},
      {"player at full speed", true, 20, 100, 1, 1.5},        {"player beyond full speed", true, 20, 140, 1, 1.5},
      {"player below the start speed", true, 20, 10, 0, 0.4}, {"start and full speed equal", true, 100, 140, 0, 0.4},
  };
  for (const Case& c : cases) {
    CarSoundWorld w;
    w.sfx->SpeedWindSource = &w.Source("Wind", Tone(1000), true);
    w.sfx->WindSoundStartSpeed = c.startSpeed;
    w.sfx->vehicle.IsPlayerVehicle = c.player;
    w.sfx->vehicle.CurrentSpeed = c.speed;
    w.Start();
    w.Frames(2);
    const std::vector<float> heard = w.Render(10);
    EXPECT_NEAR(ToneAmplitude(heard, 1000 * c.pitch), c.volume, 0.01) << c.what;
    if (c.volume > 0) {
      EXPECT_NEAR(ZeroCrossings(heard), 2 * 1000 * c.pitch * 0.2, 2) << c.what;
    }
    if (!c.player) {
      EXPECT_FALSE(w.sfx->SpeedWindSource->isPlaying()) << c.what;
    }
  }
}

// Each event plays a 2 ms clip; the first sample of the next frame tells which.
float HeardAfter(CarSoundWorld& w, const std::function<void()>& raise) {
  // The event is raised between frames, so its sound begins with the first sample of the next one.
  // A 2 ms clip ends well inside that 20 ms frame and cannot run into the next event.
  raise();
  const std::vector<float> heard = w.Render(1);
  return heard.front();
}

TEST(CarSFX, EngineEventsPlayOnTheEffectsSource) {
  CarSoundWorld w;
  // Each clip has its own level, which identifies it in the mix. Powers of two are exact in a
  // float, so the levels can be compared for equality.
  w.sfx->StartEngineClip = Level(0.25f, 0.002);
  w.sfx->StopEngineClip = Level(0.5f, 0.002);
  w.sfx->BackFireClips = {Level(0.125f, 0.002)};
  w.Start();
  EXPECT_EQ(HeardAfter(w, [&] { w.car().OnStartEngineAction.SafeInvoke(0.5f); }), 0.25f);
  EXPECT_EQ(HeardAfter(w, [&] { w.car().OnStopEngineAction.SafeInvoke(); }), 0.5f);
  // With a single entry, each draw has to pick it; an index beyond the list would show here.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(HeardAfter(w, [&] { w.car().BackFireAction.SafeInvoke(); }), 0.125f) << "the only clip, every time";
  EXPECT_EQ(Peak(w.Render(2)), 0.0f);
}

TEST(CarSFX, BackfireDrawsFromTheWholeList) {
  CarSoundWorld w;
  w.sfx->BackFireClips = {Level(0.25f, 0.002), Level(0.5f, 0.002), Level(0.75f, 0.002)};
  w.Start();
  std::multiset<float> heard;
  // About 30 hits per clip are expected from 90 draws; the bound of 15 leaves plenty of room for
  // chance.
  for (int i = 0; i < 90; ++i) heard.insert(HeardAfter(w, [&] { w.car().BackFireAction.SafeInvoke(); }));
  EXPECT_EQ(heard.size(), 90u);
  for (float level : {0.25f, 0.5f, 0.75f}) EXPECT_GE(heard.count(level), 15u) << level;
  // The three counts add up to all draws, so no event was silent or played two clips at once.
  EXPECT_EQ(heard.count(0.25f) + heard.count(0.5f) + heard.count(0.75f), 90u);
}

TEST(CarSFX, WithoutTheEffectsSourceOneShotsAreSilent) {
  // The source is missing in two ways: never assigned, or destroyed while the sound component
  // still refers to it.
  for (const bool destroyedLater : {false, true}) {
    CarSoundWorld w;
    if (!destroyedLater) w.sfx->OtherEffectsSource = nullptr;
    // Full-level clips on the one-shot sounds, so that one leaking through another source would
    // stand out.
    w.sfx->StartEngineClip = w.sfx->StopEngineClip = w.sfx->TurboBlowOffClip = w.sfx->DefaultCollisionClip = Level(1);
    w.sfx->MediumSuspensionClip = Level(1);
    w.sfx->BackFireClips = {Level(1)};
    w.sfx->TurboSource = &w.Source("Turbo", AudioClip(), true);
    w.sfx->engine.EnableTurbo = true;
    w.sfx->engine.CurrentTurbo = 0.8f;
    w.sfx->vehicle.IsVisible = true;
    w.sfx->vehicle.Wheels.assign(4, WheelSoundReadout{false, GroundType::Asphalt, 0, 0.2f, 0.25f});
    w.Start();
    // Destroyed only after the first frame, when the component has already started with a live
    // source.
    if (destroyedLater) w.rig.runtime.activeScene().Destroy(*w.effects);
    w.Frames(60);  // blow-offs and thumps were due
    w.car().OnStartEngineAction.SafeInvoke(0.5f);
    w.car().OnStopEngineAction.SafeInvoke();
    w.car().BackFireAction.SafeInvoke();
    engine::SceneObject& wall = w.rig.runtime.activeScene().CreateObject("Wall");
    // A hard frontal hit, so that the collision sound is asked for as well.
    engine::Collision hit;
    hit.otherObject = &wall;
    hit.relativeVelocity = {0, 0, -10};
    w.car().CollisionAction.SafeInvoke(w.car(), hit);
    w.Frames(20);
    // Looks at the whole recording from its first sample, not only at the last frames.
    EXPECT_EQ(Peak(w.Since(0)), 0.0f) << "destroyed later " << destroyedLater;
  }
}

}  // namespace
}  // namespace game
