// Audio: the mixer sample by sample, spatial gains, sources and listeners through the system, the
// WAV writer and the ring buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <unordered_map>
#include <vector>
#include <unistd.h>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_ring_buffer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_spatial.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/audio/wav_file_audio_device.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

// Shared by the test clips and the capture device, so at pitch 1 one output frame consumes exactly
// one clip frame.
constexpr int kRate = 48000;

// A steady level makes the output read directly as the gain: any change within the mixed frames
// comes from the mixer and not from the clip.
AudioClip Constant(int frames, float value = 0.5f, int rate = kRate) {
  return AudioClip::FromSamples(std::vector<float>(frames, value), 1, rate, "dc");
}
// Sample i has the value i, so an output value tells which clip position was played. The values go
// far beyond full scale, which works because the mixer returns floats and does not limit them by
// default.
AudioClip Ramp(int frames) {
  std::vector<float> s(frames);
  std::iota(s.begin(), s.end(), 0.0f);
  return AudioClip::FromSamples(std::move(s), 1, kRate, "ramp");
}

// Returns interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
// The tests index the result this way throughout.
std::vector<float> MixFrames(Mixer& m, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);  // Mix must overwrite
  m.Mix(out.data(), frames);
  return out;
}

// Output frames carrying sound in either channel.
int SoundingFrames(const std::vector<float>& stereo) {
  // A frame counts only if a sample differs from zero, so durations are measured with Constant;
  // the first frame of a Ramp would pass for silence.
  int n = 0;
  for (size_t i = 0; i < stereo.size(); i += 2) n += (stereo[i] != 0 || stereo[i + 1] != 0);
  return n;
}

double Energy(const std::vector<float>& stereo, int channel) {
  double e = 0;
  for (size_t i = channel; i < stereo.size(); i += 2) e += static_cast<double>(stereo[i]) * stereo[i];
  return e;
}

// The three bad shapes are a sample count that does not fill whole frames (3 samples for 2
// channels), an unsupported channel count and a zero rate. Each gives an empty clip and one logged
// error.
TEST(AudioClip, RejectsBadShapesAndWorksAsAKey) {
  LogCapture cap;
  EXPECT_FALSE(AudioClip::FromSamples({0, 0, 0}, 2, kRate));
  EXPECT_FALSE(AudioClip::FromSamples({0}, 3, kRate));
  EXPECT_FALSE(AudioClip::FromSamples({0}, 1, 0));
  EXPECT_EQ(cap.Count(LogLevel::Error), 3);

  const AudioClip a = Constant(10), b = Constant(10);
  const AudioClip a2 = a;
  EXPECT_EQ(a, a2);
  EXPECT_FALSE(a == b) << "same samples, different clips";
  // Both entries survive only if a and b are different keys despite equal samples, while the copy
  // a2 must find the entry stored under a.
  std::unordered_map<AudioClip, int> byClip{{a, 1}, {b, 2}};
  std::map<AudioClip, int> ordered{{a, 1}, {b, 2}};
  EXPECT_EQ(byClip.at(a2), 1);
  EXPECT_EQ(ordered.size(), 2u);
  // Four interleaved samples in two channels make two frames, and Sample(1, 1) is the right
  // channel of the second frame.
  const AudioClip stereo = AudioClip::FromSamples({0.1f, 0.2f, 0.3f, 0.4f}, 2, 24000);
  EXPECT_EQ(stereo.frames(), 2);
  EXPECT_FLOAT_EQ(stereo.Sample(1, 1), 0.4f);
  EXPECT_FLOAT_EQ(stereo.length(), 2 / 24000.0f);
}

// The clip advances by pitch x clip rate / 48000 frames per output frame. In the last case that is
// 2 x 24000 / 48000 = 1, so 4800 clip frames last 4800 output frames.
TEST(Mixer, PitchScalesThePlayingDuration) {
  struct Case {
    float pitch;
    int clipRate;
    int sounding;  // output frames at 48 kHz
  };
  const Case cases[] = {
      {1, kRate, 4800}, {2, kRate, 2400}, {0.5f, kRate, 9600}, {1, 24000, 9600}, {2, 24000, 4800},
  };
  for (const Case& c : cases) {
    Mixer m;
    const VoiceId v = m.Play(Constant(4800, 0.5f, c.clipRate), {1, 1, c.pitch, false});
    // 12000 frames outlast the longest case of 9600, so each voice has ended and been removed
    // before the checks below.
    const auto out = MixFrames(m, 12000);
    EXPECT_EQ(SoundingFrames(out), c.sounding) << "pitch " << c.pitch << " clip rate " << c.clipRate;
    EXPECT_FALSE(m.IsActive(v));
    EXPECT_EQ(m.voiceCount(), 0);
  }
}

// At pitch 0.5 the read position moves by half a sample per frame, so every second output value
// lies midway between two clip samples.
TEST(Mixer, ResamplesWithLinearInterpolation) {
  Mixer m;
  m.Play(Ramp(8), {1, 1, 0.5f, false});
  const auto out = MixFrames(m, 6);
  const float expected[] = {0, 0.5f, 1, 1.5f, 2, 2.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_FLOAT_EQ(out[2 * i + 1], expected[i]) << "mono feeds both channels";
  }
}

// 250 frames are two full passes of the 100-frame clip plus 50. Frame 230 therefore plays sample
// 30, and the reported time is the position within the clip, not the total time played.
TEST(Mixer, LoopWrapsAndKeepsTime) {
  Mixer m;
  const VoiceId v = m.Play(Ramp(100), {1, 1, 1, true});
  const auto out = MixFrames(m, 250);
  EXPECT_FLOAT_EQ(out[2 * 99], 99);
  EXPECT_FLOAT_EQ(out[2 * 100], 0) << "wraps to the first sample";
  EXPECT_FLOAT_EQ(out[2 * 230], 30);
  EXPECT_TRUE(m.IsActive(v));
  EXPECT_NEAR(m.Time(v), 50.0 / kRate, 1e-9);
}

// Playing the same clip twice gives two independent voices. On the left the gains add up to 0.5 +
// 0.5 = 1, on the right to 0.25 + 0.25 = 0.5.
TEST(Mixer, OverlappingVoicesSum) {
  Mixer m;
  const AudioClip shot = Ramp(100);
  m.Play(shot, {0.5f, 0.25f, 1, false});
  m.Play(shot, {0.5f, 0.25f, 1, false});
  const auto both = MixFrames(m, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_FLOAT_EQ(both[2 * i], static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(both[2 * i + 1], i * 0.5f) << i;
  }
}

TEST(Mixer, GainChangesAndStopsRampWithoutClicks) {
  Mixer m;
  m.rampTime = 0.005f;  // 240 frames
  const VoiceId v = m.Play(Constant(48000, 1.0f), {1, 1, 1, false});
  auto out = MixFrames(m, 10);
  EXPECT_FLOAT_EQ(out[0], 1) << "a new voice starts at its gain";
  // The gain falls from 1 to 0 over 240 frames, a step of 1/240 per frame, which stays under the
  // limit of 1/200 below. Frame 120 is halfway, and frame 299 lies past the end of the ramp.
  m.SetParams(v, {0, 0, 1, false});
  out = MixFrames(m, 300);
  float largestStep = 0;
  for (int i = 1; i < 300; ++i) largestStep = std::max(largestStep, std::fabs(out[2 * i] - out[2 * (i - 1)]));
  EXPECT_LT(largestStep, 1.0f / 200);
  EXPECT_NEAR(out[2 * 120], 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(out[2 * 299], 0);

  m.SetParams(v, {1, 1, 1, false});
  // Lets the gain climb all the way back to 1, so that the fade after Stop starts from full level.
  MixFrames(m, 300);
  m.Stop(v);
  EXPECT_FALSE(m.IsActive(v)) << "stopped at once for the caller";
  out = MixFrames(m, 300);
  EXPECT_GT(out[0], 0.9f) << "but fades out";
  EXPECT_FLOAT_EQ(out[2 * 299], 0);
  // A stopped voice still occupies the mixer while it fades. Only after the ramp does the count
  // drop to zero, although IsActive was false from the start.
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(Mixer, GroupAndMasterVolumes) {
  Mixer m;
  m.Play(Constant(48000, 1.0f), {1, 1, 1, true, AudioGroup::kSound});
  m.Play(Constant(48000, 1.0f), {1, 1, 1, true, AudioGroup::kMusic});
  struct Case {
    float sound, music, master, expected;
  };
  for (const Case c :
       {Case{1, 1, 1, 2}, Case{1, 0.5f, 1, 1.5f}, Case{0, 0.5f, 1, 0.5f}, Case{1, 1, 0.5f, 1}, Case{1, 1, 0, 0}}) {
    m.SetGroupVolume(AudioGroup::kSound, c.sound);
    m.SetGroupVolume(AudioGroup::kMusic, c.music);
    m.SetMasterVolume(c.master);
    const auto out = MixFrames(m, 1000);  // past the ramp
    EXPECT_FLOAT_EQ(out[2 * 999], c.expected) << c.sound << " " << c.music << " " << c.master;
  }
}

// The pause takes effect at once, without a fade, and the next sample after it is exactly number
// 100. Seek takes seconds, hence the division by the rate.
TEST(Mixer, PauseHoldsThePosition) {
  Mixer m;
  const VoiceId v = m.Play(Ramp(1000), {1, 1, 1, false});
  MixFrames(m, 100);
  m.SetPaused(v, true);
  EXPECT_EQ(SoundingFrames(MixFrames(m, 100)), 0);
  EXPECT_TRUE(m.IsActive(v));
  m.SetPaused(v, false);
  EXPECT_FLOAT_EQ(MixFrames(m, 1)[0], 100);
  m.Seek(v, 500.0 / kRate);
  EXPECT_FLOAT_EQ(MixFrames(m, 1)[0], 500);
}

AudioClip Sine(int frames, float hz, float amplitude = 1.0f) {
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * i / kRate);
  return AudioClip::FromSamples(std::move(s), 1, kRate, "sine");
}

float Peak(const std::vector<float>& stereo) {
  float p = 0;
  for (float x : stereo) p = std::max(p, std::fabs(x));
  return p;
}

TEST(SoftLimiter, TheMasterBusStaysUnderFullScaleAndQuietMixesPassUntouched) {
  // Voices piled up to these peaks (the sum of equal sines in phase), left twice the right.
  struct Case {
    int voices;
    float amplitude;
  };
  for (const Case c : {Case{1, 0.4f}, Case{2, 0.4f}, Case{3, 0.4f}, Case{4, 1.0f}, Case{12, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.voices << " x " << c.amplitude);
    Mixer plain, limited;
    limited.limitMaster = true;
    const AudioClip tone = Sine(9600, 220, c.amplitude);
    // Both mixers get identical voices, so the plain one supplies the unlimited signal that the
    // other is compared with. Four voices at full amplitude reach a peak of about 4 on the left.
    for (int v = 0; v < c.voices; ++v) {
      plain.Play(tone, {1, 0.5f, 1, false});
      limited.Play(tone, {1, 0.5f, 1, false});
    }
    const auto raw = MixFrames(plain, 9600);
    const auto out = MixFrames(limited, 9600);
    // The branch follows the measured peak and not the case number, so the table keeps working if
    // the threshold changes. Below the threshold the samples must match bit for bit.
    if (Peak(raw) <= limited.limiter.threshold) {
      EXPECT_EQ(out, raw) << "a mix under the threshold is left alone";
      continue;
    }
    EXPECT_LE(Peak(out), limited.limiter.threshold * 1.0001f);
    for (int i = 0; i < 9600; ++i) {
      // Near a zero crossing the ratio of two tiny numbers is mostly rounding error, so those
      // frames are skipped.
      if (std::fabs(out[2 * i]) < 1e-3f) continue;
      // The right channel went in at half the left. If each channel were limited by itself this
      // ratio would drift and the stereo image would move.
      ASSERT_NEAR(out[2 * i + 1] / out[2 * i], 0.5f, 1e-4f) << "one gain, " << i;
    }
  }
}

TEST(SoftLimiter, TheGainRecoversWithItsReleaseAfterALoudBurst) {
  Mixer m;
  m.limitMaster = true;
  m.Play(Constant(4800, 1.0f), {3, 3, 1, false});  // 0.1 s at three times full scale
  const auto burst = MixFrames(m, 4800);
  // The input is a constant 1 x 3, so the gain that brings it down to the threshold is threshold /
  // 3.
  const float held = m.limiter.threshold / 3;
  EXPECT_FLOAT_EQ(m.limiter.gain(), held);
  EXPECT_NEAR(burst[2 * 4799], m.limiter.threshold, 1e-5f) << "held at the threshold, not clipped";
  // One release time after the burst the gain is 63 % of the way home; after fifteen it is exactly 1.
  MixFrames(m, static_cast<int>(m.limiter.release * kRate));
  // The voice has ended, so the limiter sees silence and its gain only recovers. After one release
  // time the gap to 1 has shrunk to exp(-1), about 37 % of what it was.
  EXPECT_NEAR(m.limiter.gain(), held + (1 - held) * (1 - std::exp(-1.0f)), 0.01f);
  MixFrames(m, static_cast<int>(14 * m.limiter.release * kRate));
  // After fifteen release times a purely exponential recovery would still lack about 3e-7 of the
  // gap. Exact equality matters because only a gain of 1 passes quiet mixes through unchanged.
  EXPECT_EQ(m.limiter.gain(), 1.0f);
}

// With a minimum of 1 and a maximum of 500 the gain is 1 / distance in between. It stays at 1
// closer than the minimum and holds 1 / 500 = 0.002 beyond the maximum, so a distant source never
// fades to nothing.
TEST(AudioSpatial, LogarithmicRolloffBetweenMinAndMaxDistance) {
  struct Case {
    float distance, gain;
  };
  for (const Case c : {Case{0, 1}, Case{0.5f, 1}, Case{1, 1}, Case{10, 0.1f}, Case{100, 0.01f}, Case{500, 0.002f},
                       Case{5000, 0.002f}}) {
    EXPECT_NEAR(DistanceAttenuation(c.distance, 1, 500), c.gain, 1e-6f) << c.distance;
  }
}

// The second vector of a pose is the listener's right axis. Reversing it moves the same source
// from the right ear to the left, while its level stays at 1 / 5 for the 5 m distance.
TEST(AudioSpatial, PanFollowsTheListenersRightAxis) {
  const ListenerPose facingForward{{0, 0, 0}, {1, 0, 0}};
  const ListenerPose turnedAround{{0, 0, 0}, {-1, 0, 0}};
  SpatialSource s;
  s.spatialBlend = 1;
  s.position = {5, 0, 0};  // 5 m to the right of the listener's start
  struct Case {
    const ListenerPose* listener;
    float left, right;
  };
  for (const Case c : {Case{&facingForward, 0, 0.2f}, Case{&turnedAround, 0.2f, 0}}) {
    const StereoGains g = SourceGains(s, c.listener);
    EXPECT_NEAR(g.left, c.left, 1e-6f);
    EXPECT_NEAR(g.right, c.right, 1e-6f);
  }
  s.position = {0, 0, 5};  // straight ahead: centred
  const StereoGains ahead = SourceGains(s, &facingForward);
  EXPECT_NEAR(ahead.left, ahead.right, 1e-6f);
  EXPECT_EQ(SourceGains(s, nullptr).left, 0) << "positional sound without a listener is silent";
  // With no spatial blend the listener does not matter, and only the source's own pan acts: -1
  // puts everything on the left at full gain.
  s.spatialBlend = 0;
  s.panStereo = -1;
  const StereoGains flat = SourceGains(s, nullptr);
  EXPECT_EQ(flat.left, 1);
  EXPECT_EQ(flat.right, 0);
}

// Records what the system mixes, a fixed number of frames per update.
class CaptureDevice final : public AudioDevice {
 public:
  int sampleRate() const override { return kRate; }
  // Ignores the elapsed time, so an update mixes the same number of frames whatever step is passed
  // in. The default of 480 frames is 10 ms at 48 kHz.
  int FramesWanted(float) override { return framesPerUpdate; }
  // Copies the samples, so a test can read them after the call returns. Only the latest update is
  // kept.
  void Submit(const float* stereo, int frames) override { last.assign(stereo, stereo + 2 * frames); }
  int framesPerUpdate = 480;
  std::vector<float> last;
};

// Runs a real AudioSystem in a runtime, with a device that keeps the mixed output where a test can
// read it.
class AudioScene : public ::testing::Test {
 protected:
  AudioScene() {
    auto dev = std::make_unique<CaptureDevice>();
    // Taken before ownership moves into the system. The pointer stays usable as long as the
    // runtime that holds the system.
    device = dev.get();
    audio = &rt.AddSystem(std::make_unique<AudioSystem>(std::move(dev)));
  }
  AudioListener& Listener(const std::string& name, const Vector3& position) {
    SceneObject& o = rt.activeScene().CreateObject(name);
    o.transform().SetPosition(position);
    return o.AddComponent<AudioListener>();
  }
  // Sources are positional by default. Passing a blend of 0 makes the output independent of
  // distance and direction, so a test can read volumes without a listener.
  AudioSource& Source(const Vector3& position, const AudioClip& clip, float blend = 1) {
    SceneObject& o = rt.activeScene().CreateObject("Source");
    o.transform().SetPosition(position);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = clip;
    s.spatialBlend = blend;
    return s;
  }
  // Updates the audio system alone, with a step that matches the default 480 frames. Tests that
  // depend on the rest of the frame call rt.Frame instead.
  void Update() { audio->Update(rt, 0.01f); }

  Runtime rt;
  AudioSystem* audio = nullptr;
  CaptureDevice* device = nullptr;
};

TEST_F(AudioScene, PositionalSourceIsPannedAndAttenuated) {
  Listener("Camera", {0, 0, 0});
  AudioSource& s = Source({10, 0, 0}, Constant(48000, 1.0f));
  s.minDistance = 1;
  s.maxDistance = 500;
  s.Play();
  Update();
  EXPECT_EQ(Energy(device->last, 0), 0) << "all to the right";
  EXPECT_NEAR(device->last[1], 0.1f, 1e-6f);
  s.transform().SetPosition({0, 0, 500});  // straight ahead at the maximum distance
  Update();
  // Gain changes are ramped, so the first update after the move still contains the transition and
  // the values are read at the end of the second. Straight ahead both channels get the full 0.002.
  Update();
  EXPECT_NEAR(device->last.back(), 0.002f, 1e-6f);
  EXPECT_NEAR(device->last[device->last.size() - 2], 0.002f, 1e-6f);
}

// The order of enabling decides who hears. Switching a listener off and on puts it back on top,
// and removing the active one falls back to the one enabled before it.
TEST_F(AudioScene, TheMostRecentlyEnabledListenerHearsAndHandsBack) {
  AudioListener& camera = Listener("Camera", {0, 0, 0});
  EXPECT_EQ(AudioListener::Active(rt), &camera);
  AudioListener& car = Listener("Car", {0, 0, 100});
  EXPECT_EQ(AudioListener::Active(rt), &car) << "the newest wins";
  car.SetEnabled(false);
  EXPECT_EQ(AudioListener::Active(rt), &camera) << "hands back to the previous one";
  car.SetEnabled(true);
  EXPECT_EQ(AudioListener::Active(rt), &car);
  camera.object().SetActive(false);
  camera.object().SetActive(true);
  EXPECT_EQ(AudioListener::Active(rt), &camera) << "re-enabling makes it the newest";
  rt.activeScene().Destroy(camera.object());
  EXPECT_EQ(AudioListener::Active(rt), &car) << "destroyed: gone at once";
  // Destroys only the component, whereas the line for the camera destroyed its whole object. Both
  // ways must remove the listener from the order at once.
  rt.activeScene().Destroy(car);
  EXPECT_EQ(AudioListener::Active(rt), nullptr);

  // A sound at the car is heard at full volume only by a listener there.
  AudioListener& next = Listener("Next", {0, 0, 100});
  AudioSource& s = Source({0, 0, 100}, Constant(48000, 1.0f));
  s.Play();
  Update();
  EXPECT_NEAR(device->last[0], 1, 1e-6f);
  next.SetEnabled(false);
  LogCapture cap;
  Update();
  Update();
  EXPECT_EQ(device->last.back(), 0) << "no listener: positional sound is silent";
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no active audio listener"));
}

// The second argument of PlayOneShot scales the volume, so the overlapping clicks add up to 0.25 x
// 1 + 0.25 x 2 = 0.75.
TEST_F(AudioScene, OneShotsOverlapAndFollowTheSource) {
  AudioSource& s = Source({0, 0, 0}, AudioClip(), 0);
  const AudioClip click = Constant(4800, 0.25f);
  s.PlayOneShot(click);
  s.PlayOneShot(click, 2);
  EXPECT_EQ(s.oneShotCount(), 2);
  EXPECT_FALSE(s.isPlaying()) << "one-shots are not the main clip";
  Update();
  EXPECT_FLOAT_EQ(device->last[0], 0.75f);
  // The first update used 480 of the click's 4800 frames, so another 4800 run past its end.
  device->framesPerUpdate = 4800;
  Update();
  EXPECT_EQ(s.oneShotCount(), 0) << "finished one-shots are dropped";
}

TEST_F(AudioScene, PlayStopPauseAndTime) {
  AudioSource& s = Source({0, 0, 0}, Constant(9600, 1.0f), 0);  // 0.2 s
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  Update();  // 10 ms
  EXPECT_NEAR(s.time(), 0.01f, 1e-6f);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  Update();
  EXPECT_NEAR(s.time(), 0.01f, 1e-6f) << "paused time holds";
  s.UnPause();
  // From here an update of 10 ms advances the clip by 20 ms, which takes the time from 0.01 to
  // 0.03.
  s.pitch = 2;
  Update();
  EXPECT_NEAR(s.time(), 0.03f, 1e-6f) << "pitch 2 plays twice as fast";
  device->framesPerUpdate = 48000;
  Update();
  EXPECT_FALSE(s.isPlaying()) << "finished";
  // Set while the source is stopped, the time is kept for the next Play. Stop, in contrast,
  // rewinds to 0.
  s.SetTime(0.1f);
  s.Play();
  EXPECT_NEAR(s.time(), 0.1f, 1e-6f) << "starts where it was set";
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioScene, DisablingStopsAndPlayOnAwakeRestarts) {
  SceneObject& o = rt.activeScene().CreateObject("Engine");
  // The object is inactive while the component is set up, so the clip and the loop flag are in
  // place before play on awake fires.
  o.SetActive(false);
  AudioSource& s = o.AddComponent<AudioSource>();
  s.clip = Constant(48000, 1.0f);
  s.loop = true;
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying()) << "play on awake";
  o.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  {
    // Play on a disabled source does not start anything and leaves a warning.
    LogCapture cap;
    s.Play();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not enabled"));
  }
  EXPECT_FALSE(s.isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  rt.activeScene().Destroy(o);
  Update();
  EXPECT_EQ(audio->mixer().voiceCount(), 0) << "a destroyed source is silent the same frame";
}

// The level is clip 1 x source volume 0.5 x group volume 0.5 = 0.25. Muting the sound group must
// not touch a source in the music group.
TEST_F(AudioScene, GroupVolumesScaleTheirSources) {
  AudioSource& music = Source({0, 0, 0}, Constant(48000, 1.0f), 0);
  music.group = AudioGroup::kMusic;
  music.volume = 0.5f;
  music.Play();
  audio->SetVolume(AudioGroup::kMusic, 0.5f);
  audio->SetVolume(AudioGroup::kSound, 0);
  Update();
  EXPECT_NEAR(device->last.back(), 0.25f, 1e-6f);
}

TEST_F(AudioScene, ClipAtPointCleansUpAfterItself) {
  Listener("Camera", {0, 0, 0});
  AudioSource* s = AudioSource::PlayClipAtPoint(rt, Constant(960, 1.0f), {2, 0, 0});
  ASSERT_NE(s, nullptr);
  // A Ref turns empty when its object is destroyed, so it can be tested after the raw source
  // pointer has gone stale.
  Ref<SceneObject> temp = &s->object();
  EXPECT_EQ(s->transform().position(), Vector3(2, 0, 0));
  rt.Frame(1 / 60.0f);  // the system mixes 480 frames per update here
  EXPECT_TRUE(temp);
  // The clip of 960 frames needs two updates of 480. One has run, so three more leave room for the
  // end to be noticed and the object destroyed.
  for (int i = 0; i < 3; ++i) rt.Frame(1 / 60.0f);
  EXPECT_FALSE(temp) << "destroyed once its clip has played";
}

TEST(AudioDevices, HeadlessRunsMixExactlyTheFrameTimeAndRecordIt) {
  const auto path = std::filesystem::temp_directory_path() / ("crumple_audio_run_" + std::to_string(::getpid()) + ".wav");
  {
    // The runtime lives in its own scope so that the device is destroyed, and the file completed,
    // before the file is read back.
    Runtime rt;
    auto dev = std::make_unique<WavFileAudioDevice>(path);
    WavFileAudioDevice* wav = dev.get();
    rt.AddSystem(std::make_unique<AudioSystem>(std::move(dev)));
    SceneObject& o = rt.activeScene().CreateObject("Music");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = Constant(48000, 0.5f);
    s.loop = true;
    s.Play();
    // 120 frames of 1/60 s are two seconds, or 800 samples per frame. The exact total shows that
    // the fractional step does not build up into lost or extra frames.
    for (int i = 0; i < 120; ++i) rt.Frame(1 / 60.0f);
    EXPECT_EQ(wav->framesWritten(), 96000) << "two seconds at 48 kHz";
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 44-byte header, then 4 bytes per frame: two channels of 16 bits.
  ASSERT_EQ(bytes.size(), 44u + 96000u * 4);
  std::int16_t first = 0;
  std::memcpy(&first, &bytes[44], 2);
  EXPECT_EQ(first, 16384);  // 0.5 in 16 bits
  std::filesystem::remove(path);
}

std::uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  // Assembles the bytes in little-endian order whatever the host uses. The top byte is widened to
  // unsigned first, since shifting a value of 128 or more by 24 would not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Format tag 1 is PCM and 3 is IEEE float. The float header is 14 bytes longer: 2 for the
// extension size in the format chunk and 12 for the fact chunk, so its data starts at 44 + 14 =
// 58.
TEST(WavWriter, HeaderAndSampleCount) {
  struct Case {
    WavSampleFormat format;
    std::uint16_t tag, bits;
    size_t dataAt;
  };
  for (const Case c : {Case{WavSampleFormat::kPcm16, 1, 16, 44}, Case{WavSampleFormat::kFloat32, 3, 32, 58}}) {
    const auto path = std::filesystem::temp_directory_path() / ("crumple_wav_writer_" + std::to_string(::getpid()) + ".wav");
    std::vector<float> samples(2 * 1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2 ? -0.25f : 2.0f);  // the left one clips
    {
      WavWriter w;
      ASSERT_TRUE(w.Open(path, 44100, 2, c.format));
      w.Write(samples.data(), 600);
      // Continues after the first 600 frames, which are 1200 interleaved samples. Writing in two
      // parts checks that the sizes in the header cover both.
      w.Write(samples.data() + 1200, 400);
      EXPECT_EQ(w.framesWritten(), 1000);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t dataBytes = 1000u * 2 * (c.bits / 8);
    ASSERT_EQ(b.size(), c.dataAt + dataBytes);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U16(b, 20), c.tag);
    EXPECT_EQ(U16(b, 22), 2);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 44100u * 2 * (c.bits / 8));
    EXPECT_EQ(U16(b, 34), c.bits);
    EXPECT_EQ(std::string(b.begin() + c.dataAt - 8, b.begin() + c.dataAt - 4), "data");
    EXPECT_EQ(U32(b, c.dataAt - 4), dataBytes);
    if (c.format == WavSampleFormat::kPcm16) {
      // The left input of 2.0 must saturate at the largest 16-bit value instead of wrapping round
      // to a negative one.
      EXPECT_EQ(static_cast<std::int16_t>(U16(b, 44)), 32767);
      EXPECT_EQ(static_cast<std::int16_t>(U16(b, 46)), -8192);
    } else {
      EXPECT_EQ(U32(b, 46), 1000u) << "fact chunk: frames";
      float v = 0;
      // The second float of the data is the first right sample. It is copied bytewise because the
      // offset in the byte buffer need not be aligned for a float.
      std::memcpy(&v, &b[c.dataAt + 4], 4);
      EXPECT_FLOAT_EQ(v, -0.25f);
    }
    std::filesystem::remove(path);
  }
  LogCapture cap;
  WavWriter bad;
  EXPECT_FALSE(bad.Open("/no/such/dir/out.wav", 48000, 2));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

// Counts are in stereo frames, two floats each. Three frames go in and two come out, leaving
// samples 4 and 5. The next write takes four frames, samples 6 to 13, and fills the ring to its 5.
// Reading everything then yields 4 to 13 in order across the wrap.
TEST(AudioRingBuffer, WrapsAndNeverOverfills) {
  AudioRingBuffer ring(5);
  std::vector<float> in(20), out(20, -1);
  std::iota(in.begin(), in.end(), 0.0f);
  EXPECT_EQ(ring.Write(in.data(), 3), 3);
  EXPECT_EQ(ring.Read(out.data(), 2), 2);
  EXPECT_EQ(ring.Write(in.data() + 6, 10), 4) << "only the free space";
  EXPECT_EQ(ring.available(), 5);
  EXPECT_EQ(ring.Read(out.data(), 10), 5);
  const std::vector<float> expected = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 10), expected);
  EXPECT_EQ(ring.Read(out.data(), 1), 0);
}

}  // namespace
}  // namespace engine
