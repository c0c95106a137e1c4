// What the shipped audio drive sounds like, read back from the mix: the free-drive scene played from
// content/inputs/audio_drive.json exactly as
//   crumple --headless --scene free-drive --input content/inputs/audio_drive.json --frames 900 --audio-out drive.wav
// plays it. The car idles, pulls through first and second gear, skids on the handbrake and hits a
// parked car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../game/feedback/sound_probe.h"
#include "content/content.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/memory_audio_device.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using game::testing::kRate;
constexpr float kFrameDt = 1.0f / 60.0f;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FrameLog {
  float time;  // s of game time at the end of the frame
  float rpm;
  float slip;   // strongest SlipNormalized of the wheels
  float speed;  // m/s
};

// One run of the drive, kept for every test: the mix and what the car did frame by frame.
struct AudioDrive {
  std::vector<FrameLog> frames;
  std::vector<float> mix;  // L R
  int errors = 0;

  AudioDrive() {
    engine::LogCapture cap;
    engine::Runtime rt;
    auto& input = rt.AddSystem(std::make_unique<engine::Input>());
    input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    input.AddSource(std::make_unique<engine::ScriptedInputSource>())
        .LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "audio_drive.json");
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    auto dev = std::make_unique<engine::MemoryAudioDevice>(kRate);
    engine::MemoryAudioDevice* device = dev.get();
    rt.AddSystem(std::make_unique<engine::AudioSystem>(std::move(dev)));
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
    rt.LoadScene("free-drive");
    for (int f = 0; f < 900; ++f) {
      rt.Frame(kFrameDt);
      game::CarController* car = game::GameController::Instance(rt)->PlayerCar1();
      float slip = 0;
      for (const auto& w : car->Wheels) slip = std::max(slip, w->SlipNormalized());
      frames.push_back({rt.time().time(), car->EngineRPM(), slip, car->CurrentSpeed()});
    }
    errors = cap.Count(engine::LogLevel::Error);
    mix = device->mix;
  }

  std::vector<float> Left(double begin, double end) const {
    std::vector<float> out;
    for (auto i = static_cast<size_t>(begin * kRate); i < static_cast<size_t>(end * kRate) && 2 * i < mix.size(); ++i)
      out.push_back(mix[2 * i]);
    return out;
  }
  // When the car hit the parked car: the sharpest loss of speed after `from` (s).
  float ImpactTime(float from) const {
    float best = 0, when = from;
    for (size_t i = 1; i < frames.size(); ++i)
      if (frames[i].time > from && frames[i - 1].speed - frames[i].speed > best) {
        best = frames[i - 1].speed - frames[i].speed;
        when = frames[i - 1].time;
      }
    return when;
  }
  const FrameLog& At(float t) const {
    return *std::min_element(frames.begin(), frames.end(), [t](const FrameLog& a, const FrameLog& b) {
      return std::fabs(a.time - t) < std::fabs(b.time - t);
    });
  }
};

const AudioDrive& Drive() {
  static const AudioDrive drive;
  return drive;
}

// The strongest line between 20 and 320 Hz.
double Fundamental(const std::vector<float>& x) {
  double best = 0, bestAmp = -1;
  for (double hz = 20; hz <= 320; hz += 1) {
    const double a = game::testing::ToneAmplitude(x, hz);
    if (a > bestAmp) bestAmp = a, best = hz;
  }
  return best;
}
// Level of the sample-to-sample steps: the hiss and squeal above the engine's note.
double Roughness(const std::vector<float>& x) {
  double e = 0;
  for (size_t i = 1; i < x.size(); ++i) e += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
  return std::sqrt(e / static_cast<double>(x.size() - 1));
}

TEST(AudioDrive, RunsWithoutErrors) {
  EXPECT_EQ(Drive().errors, 0);
}

TEST(AudioDrive, TheEngineNoteIsTheFiringFrequencyAsTheRevsClimb) {
  // First gear, pulling from 2 000 to 6 000 rpm: a four fires twice per turn, rpm / 30 Hz. (Below
  // that the note sweeps fastest through a window, and the parked cars' idle, a six at 850 rpm with
  // lines at 42.5, 85 and 127.5 Hz, can outweigh it.)
  double last = 0;
  for (float t : {2.8f, 3.4f, 3.8f, 4.2f}) {
    SCOPED_TRACE(t);
    const float rpm = Drive().At(t + 0.1f).rpm;
    const double note = Fundamental(Drive().Left(t, t + 0.2));
    EXPECT_NEAR(note, rpm / 30.0, 0.08 * rpm / 30.0) << "at " << rpm << " rpm";
    EXPECT_GT(note, last) << "the note falls while the revs rise";
    last = note;
  }
}

TEST(AudioDrive, TheSkidAndTheCrashStandOutOfTheDrive) {
  const AudioDrive& d = Drive();
  // Cruising in second, then the handbrake slide, then the parked car.
  const double cruise = Roughness(d.Left(6.0, 6.6));
  EXPECT_GT(d.At(7.8f).slip, 0.5f) << "the drive no longer skids";
  EXPECT_GT(Roughness(d.Left(7.2, 8.2)), 2.0 * cruise) << "the skid is not heard";
  // The hit comes where the physics puts it (about 10.7 s): measured from the moment it happens.
  const double hit = d.ImpactTime(9.0f);
  ASSERT_GT(hit, 9.5) << "no crash after the slide";
  const double before = Roughness(d.Left(hit - 1.1, hit - 0.3));
  EXPECT_GT(Roughness(d.Left(hit - 0.05, hit + 0.3)), 2.5 * before) << "the crash is not heard";
}

TEST(AudioDrive, TheMixNeverReachesFullScale) {
  // The crash into the parked car is the loudest moment: 29 samples clipped before the master bus
  // had its limiter.
  const std::vector<float>& mix = Drive().mix;
  ASSERT_FALSE(mix.empty());
  float peak = 0;
  for (float x : mix) peak = std::max(peak, std::fabs(x));
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.3f) << "the drive is too quiet to tell";
}

}  // namespace
}  // namespace content
