/*
 * Measures the samples of synthesised car sounds and checks them against thresholds and against
 * one another. The free functions at the top are pure measurements over a span of samples: peak,
 * RMS, brightness, the strength of one frequency and the smoothness of a loop's wrap. The fixture
 * tests share a single bank, reached through a const reference, and feed its clips to those
 * functions. Requests out of range are checked through captured log messages, whose counts build
 * up in call order. The last two tests leave the fixture aside and look at how a runtime's
 * resources come to hold the bank.
 */
#include "content/sounds/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "content/sounds/car_sounds.h"
#include "content/sounds/engine_sound.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace content {
namespace {

using engine::AudioClip;
using game::GroundType;
using Shards = game::VehicleSFX::GlassShardsType;

float Peak(std::span<const float> s) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::abs(x));
  return peak;
}

// Squares are summed in double so that a long clip does not lose its small terms. An empty span
// gives 0 instead of dividing by zero.
double Rms(std::span<const float> s) {
  double sum = 0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Share of the energy in the first difference: weights a component at f by 4 sin^2(pi f / rate), so
// brighter sounds score higher.
double HighFrequencyShare(std::span<const float> s) {
  // Both sums start at sample 1, so they cover the same samples. A steady level scores 0, and
  // samples alternating between 1 and -1 score the maximum of 4. The ratio does not depend on
  // loudness, but the span needs some energy after its first sample or the division is 0 / 0.
  double diff = 0, sum = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    diff += (static_cast<double>(s[i]) - s[i - 1]) * (static_cast<double>(s[i]) - s[i - 1]);
    sum += static_cast<double>(s[i]) * s[i];
  }
  return diff / sum;
}

// Amplitude of the component at `frequency` Hz (Goertzel).
double Amplitude(std::span<const float> s, double frequency, int rate) {
  // Twice the cosine of the phase advance per sample (6.283... is 2 pi). With this one coefficient
  // the recursion needs only its last two states, so no table or full transform is required.
  const double c = 2 * std::cos(6.283185307179586 * frequency / rate);
  double s1 = 0, s2 = 0;
  for (float x : s) {
    const double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Rounding can push the power a hair below zero, and the max keeps that out of the square root.
  // The factor 2 / N turns the result into a peak amplitude: a sine of 0.5 over whole cycles reads
  // as 0.5.
  return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(s.size());
}

// The step from the last sample back to the first (order 1), or the bend there (order 2: the
// second difference, which also sees a change of slope), against the largest such within 5 ms either
// side of the seam. A seamless loop's wrap is one more ordinary step.
double SeamRatio(std::span<const float> s, int rate, int order) {
  // rate / 200 is 5 ms, so 240 samples at 48 kHz. The cap of n / 2 keeps the two sides of the seam
  // from overlapping in a very short loop.
  const std::size_t n = s.size(), window = std::min<std::size_t>(n / 2, static_cast<std::size_t>(rate / 200));
  // Adding n before the modulo makes small negative indices valid: at(-1) is the last sample and
  // at(-2) the one before it.
  auto at = [&](std::ptrdiff_t i) { return static_cast<double>(s[static_cast<std::size_t>((i + n) % n)]); };
  auto step = [&](std::ptrdiff_t i) {  // ending at sample i, wrapping round the loop
    return order == 1 ? std::abs(at(i) - at(i - 1)) : std::abs(at(i) - 2 * at(i - 1) + at(i - 2));
  };
  double local = 0;
  // Starts at 2 because a second difference ending at sample 0 or 1 still reaches back across the
  // seam. Counting those here would let a click hide itself by raising the local maximum.
  for (std::size_t k = 2; k < window; ++k) {
    local = std::max(local, step(static_cast<std::ptrdiff_t>(k)));
    local = std::max(local, step(static_cast<std::ptrdiff_t>(n - k)));
  }
  // A second difference spans three samples, so two of them straddle the wrap: the one ending at
  // sample 0 and the one ending at sample 1. The worse of the two counts.
  const double seam = order == 1 ? step(0) : std::max(step(0), step(1));
  return seam / local;
}

// googletest makes a new fixture object for each test, so the bank is static to outlive them. It
// is built once before the first test of the suite and deleted after the last.
class SoundBankTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bank_ = new SoundBank(); }
  static void TearDownTestSuite() {
    delete bank_;
    bank_ = nullptr;
  }
  static const SoundBank& bank() { return *bank_; }

 private:
  static SoundBank* bank_;
};
SoundBank* SoundBankTest::bank_ = nullptr;

// Collects the clips handed out by the accessors, then compares them with the bank's own list. The
// roles come to 3 x (3 + 2) for the engines, 3 for turbo and boost, 3 backfires, 8 tyre sounds, 6
// impacts and thumps, 3 shards, scrape and wind: 40 in all. A sound added to the bank must be
// added here too, or the size check below fails.
TEST_F(SoundBankTest, EveryClipIsThereAudibleAndWithinFullScale) {
  struct Role {
    const char* what;
    AudioClip clip;
  };
  std::vector<Role> roles;
  for (int cylinders : {2, 4, 6}) {
    for (const EngineLayer& layer : bank().EngineLayers(cylinders)) roles.push_back({"engine layer", layer.clip});
    roles.push_back({"starter", bank().Starter(cylinders)});
    roles.push_back({"engine stop", bank().EngineStop(cylinders)});
  }
  roles.push_back({"turbo whistle", bank().TurboWhistle()});
  roles.push_back({"blow-off", bank().TurboBlowOff()});
  roles.push_back({"boost", bank().Boost()});
  for (const AudioClip& clip : bank().Backfires()) roles.push_back({"backfire", clip});
  for (GroundType g : {GroundType::Asphalt, GroundType::Gravel, GroundType::Dirt, GroundType::Sand}) {
    roles.push_back({"roll", bank().TyreRoll(g)});
    roles.push_back({"skid", bank().TyreSkid(g)});
  }
  for (SoundStrength s : {SoundStrength::Light, SoundStrength::Medium, SoundStrength::Heavy}) {
    roles.push_back({"impact", bank().Impact(s)});
    roles.push_back({"thump", bank().SuspensionThump(s)});
  }
  for (Shards t : {Shards::Easy, Shards::Medium, Shards::Hard}) roles.push_back({"shards", bank().Shards(t)});
  roles.push_back({"scrape", bank().Scrape()});
  roles.push_back({"wind", bank().Wind()});

  EXPECT_EQ(bank().Backfires().size(), 3u);
  std::set<AudioClip> distinct;
  for (const Role& r : roles) {
    SCOPED_TRACE(r.what);
    // Stops the test at an empty clip, since the next lines ask the clip for its name.
    ASSERT_TRUE(r.clip);
    EXPECT_TRUE(distinct.insert(r.clip).second) << r.clip.name() << " serves two roles";
    EXPECT_EQ(bank().Find(r.clip.name()), r.clip) << r.clip.name();
  }
  // The roles' clips are distinct and can be found in the bank, so equal counts mean that nothing
  // in the bank is left over.
  EXPECT_EQ(bank().clips().size(), roles.size()) << "a clip no role hands out";

  std::set<std::string> names;
  for (const SoundBank::Entry& e : bank().clips()) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(names.insert(e.name).second);
    EXPECT_EQ(e.clip.channels(), 1);
    EXPECT_EQ(e.clip.sampleRate(), SoundBank::kSampleRate);
    const float length = e.clip.length();
    EXPECT_GE(length, e.loop ? 0.5f : 0.2f);
    EXPECT_LE(length, 3.0f);
    const auto s = e.clip.samples();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); }));
    EXPECT_LE(Peak(s), 1.0f);
    // An RMS of 0.02 is about 34 dB below full scale. A clip that is silent or nearly so fails
    // here even if it has a single loud sample.
    EXPECT_GT(Rms(s), 0.02);
    if (!e.loop) {
      // One-shots start and end at rest.
      EXPECT_LT(std::abs(s.front()), 0.01f);
      EXPECT_LT(std::abs(s.back()), 0.01f);
    }
  }
  // 8u << 20 is 8 MiB, the ceiling for the bank as a whole.
  EXPECT_LT(bank().bytes(), 8u << 20);
}

// Order 1 catches a jump in level at the wrap, order 2 a kink where the level matches but the
// slope does not. Both are needed, as either can pass while the other is audible.
TEST_F(SoundBankTest, LoopsWrapWithoutAClick) {
  int loops = 0;
  for (const SoundBank::Entry& e : bank().clips()) {
    if (!e.loop) continue;
    ++loops;
    EXPECT_LE(SeamRatio(e.clip.samples(), e.clip.sampleRate(), 1), 1.5) << e.name;
    EXPECT_LE(SeamRatio(e.clip.samples(), e.clip.sampleRate(), 2), 1.5) << e.name;
  }
  // The 9 is three layers for each of three cylinder counts, and the 8 is roll and skid on four
  // surfaces. A fixed total of 21 also fails if a sound loses its loop flag and so slips past the
  // loop above.
  EXPECT_EQ(loops, 9 + 1 + 1 + 8 + 1 + 1);  // engine layers, whistle, boost, tyres, scrape, wind

  // The check has teeth: loops cut short anywhere are caught.
  for (const AudioClip& clip : {bank().Wind(), bank().TyreRoll(GroundType::Asphalt), bank().EngineLayers(4)[1].clip}) {
    const auto s = clip.samples();
    // The offsets 101 and 7 move two of the cuts off the exact half and three quarters, where a
    // periodic sound could happen to wrap cleanly.
    for (std::size_t cut : {s.size() / 3, s.size() / 2 + 101, s.size() * 3 / 4 + 7}) {
      EXPECT_GT(SeamRatio(s.first(cut), clip.sampleRate(), 2), 1.5) << clip.name() << " cut at " << cut;
    }
  }
}

// In a four-stroke engine a cylinder fires once in two crank turns, hence the 120 in the formulas
// below: 4 cylinders at 6000 rpm fire 4 x 6000 / 120 = 200 times a second.
TEST_F(SoundBankTest, EngineLayersSoundTheFiringFrequencyOfTheirBaseRpm) {
  struct Case {
    const char* what;
    EngineLayer layer;
    int cylinders;
    float nominalRpm;
  };
  std::vector<Case> cases;
  // The bank's layers share one base rpm, so one pitch serves them all.
  for (int cylinders : {2, 4, 6})
    for (int i = 0; i < 3; ++i)
      cases.push_back({"bank", bank().EngineLayers(cylinders)[i], cylinders, SoundBank::kEngineBaseRpm});
  cases.push_back({"own rpm", MakeEngineLayer(EngineLayerPreset(4, 2), 7, 48000), 4, 6000});
  // Off the beaten track: a five at an rpm and sample rate that do not divide evenly.
  cases.push_back({"odd", MakeEngineLayer(EngineSoundSettings{.cylinders = 5, .rpm = 2750}, 3, 44100), 5, 2750});

  for (const Case& c : cases) {
    const AudioClip& clip = c.layer.clip;
    SCOPED_TRACE(testing::Message() << c.what << " " << c.cylinders << " cylinders at " << c.nominalRpm);
    ASSERT_TRUE(clip);
    // A layer reports the rpm it really sounds at, which may lie up to 1 % from the one asked for.
    // The rest of the loop works from the reported value, not the nominal one.
    EXPECT_NEAR(c.layer.baseRpm, c.nominalRpm, 0.01f * c.nominalRpm);
    const int rate = clip.sampleRate();
    const double firing = c.cylinders * c.layer.baseRpm / 120.0;
    const double seconds = static_cast<double>(clip.frames()) / rate;
    // A loop of whole engine cycles, so of whole firing periods.
    const double cycles = seconds * c.layer.baseRpm / 120.0;
    EXPECT_NEAR(cycles, std::round(cycles), 1e-3);

    // Scan every frequency the loop can hold from below the engine-cycle rate (two crank turns) to
    // half an octave above the firing rate: the strongest line is the firing frequency, and it
    // stands well clear of the rest.
    const auto s = clip.samples();
    std::vector<double> amplitudes;
    double best = 0, bestFrequency = 0;
    // k is a whole number of periods in the loop, so each tested frequency fits it exactly and
    // does not smear into its neighbours. For 4 cylinders at 6000 rpm the scan runs from 0.8 x 50
    // = 40 Hz up to 300 Hz.
    for (double k = std::ceil(std::max(5.0, 0.8 * firing / c.cylinders) * seconds); k / seconds <= 1.5 * firing; ++k) {
      const double a = Amplitude(s, k / seconds, rate);
      amplitudes.push_back(a);
      if (a > best) best = a, bestFrequency = k / seconds;
    }
    EXPECT_NEAR(bestFrequency, firing, 0.02 * firing);
    // Finds the median without a full sort. It reorders the amplitudes, which is harmless because
    // the best one is already stored with its frequency. Unlike a mean, the median is hardly moved
    // by a few strong harmonics.
    std::nth_element(amplitudes.begin(), amplitudes.begin() + amplitudes.size() / 2, amplitudes.end());
    EXPECT_GT(best, 10 * amplitudes[amplitudes.size() / 2]);
  }
}

TEST_F(SoundBankTest, SkidsAreBrighterThanRollsOnEverySurface) {
  for (GroundType g : {GroundType::Default, GroundType::Asphalt, GroundType::Ground, GroundType::Sand,
                       GroundType::Gravel, GroundType::Dirt, GroundType::Desert}) {
    SCOPED_TRACE(game::ToText(g));
    const AudioClip roll = bank().TyreRoll(g), skid = bank().TyreSkid(g);
    ASSERT_TRUE(roll && skid);
    EXPECT_GT(HighFrequencyShare(skid.samples()), 3 * HighFrequencyShare(roll.samples()));
  }
  // Surfaces without a sound of their own borrow their nearest kin's.
  EXPECT_EQ(bank().TyreRoll(GroundType::Default), bank().TyreRoll(GroundType::Asphalt));
  EXPECT_EQ(bank().TyreSkid(GroundType::Ground), bank().TyreSkid(GroundType::Dirt));
  EXPECT_EQ(bank().TyreRoll(GroundType::Desert), bank().TyreRoll(GroundType::Sand));
  EXPECT_NE(bank().TyreRoll(GroundType::Gravel), bank().TyreRoll(GroundType::Dirt));
}

// Peak and RMS must both rise with strength: a sharper click could raise the peak alone, and a
// longer tail the RMS alone.
TEST_F(SoundBankTest, HarderHitsAreLouder) {
  struct Family {
    const char* what;
    AudioClip light, medium, heavy;
  };
  const Family families[] = {
      {"impact", bank().Impact(SoundStrength::Light), bank().Impact(SoundStrength::Medium),
       bank().Impact(SoundStrength::Heavy)},
      {"thump", bank().SuspensionThump(SoundStrength::Light), bank().SuspensionThump(SoundStrength::Medium),
       bank().SuspensionThump(SoundStrength::Heavy)},
      {"shards", bank().Shards(Shards::Easy), bank().Shards(Shards::Medium), bank().Shards(Shards::Hard)},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.what);
    EXPECT_LT(Peak(f.light.samples()), Peak(f.medium.samples()));
    EXPECT_LT(Peak(f.medium.samples()), Peak(f.heavy.samples()));
    EXPECT_LT(Rms(f.light.samples()), Rms(f.medium.samples()));
    EXPECT_LT(Rms(f.medium.samples()), Rms(f.heavy.samples()));
  }
}

// Synthesis has to be repeatable, so any noise in it must start from the same state for each bank.
TEST_F(SoundBankTest, TwoBuildsGiveTheSameSamples) {
  const SoundBank again;
  ASSERT_EQ(again.clips().size(), bank().clips().size());
  for (std::size_t i = 0; i < again.clips().size(); ++i) {
    const SoundBank::Entry &a = bank().clips()[i], &b = again.clips()[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_NE(a.clip, b.clip);  // built anew, not shared
    const auto sa = a.clip.samples(), sb = b.clip.samples();
    // Clips compare by identity, so the samples are compared here one by one. Passing both end
    // iterators makes a difference in length fail as well.
    EXPECT_TRUE(std::equal(sa.begin(), sa.end(), sb.begin(), sb.end()));
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again.EngineLayers(6)[i].baseRpm, bank().EngineLayers(6)[i].baseRpm);
}

// The capture lives for the whole test and its error count is cumulative, so a call added in the
// middle can shift the totals expected after it.
TEST_F(SoundBankTest, BadRequestsLogAndFallBack) {
  engine::LogCapture cap;
  EXPECT_EQ(bank().EngineLayers(8)[0].clip, bank().EngineLayers(6)[0].clip);
  EXPECT_EQ(bank().EngineLayers(3)[2].clip, bank().EngineLayers(4)[2].clip);  // halfway: the bigger
  EXPECT_EQ(bank().Starter(0), bank().Starter(2));
  // One error for each of the requests 8, 3 and 0. The valid requests for 6, 4 and 2 on the other
  // side of the comparisons add none.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "8 cylinders"));

  EXPECT_EQ(bank().Impact(static_cast<SoundStrength>(7)), bank().Impact(SoundStrength::Light));
  EXPECT_FALSE(bank().Find("no-such-sound"));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "no-such-sound"));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 5);

  // A pane that makes no sound is not an error.
  EXPECT_FALSE(bank().Shards(Shards::None));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 5);

  // The makers fall back to their first kind.
  struct Case {
    AudioClip bad, first;
    const char* logged;
  };
  // The makers run while this table is being built, so their messages are already captured when
  // the loop looks for them. Both makers in a row get the same second argument, which is what
  // makes their samples comparable.
  const Case cases[] = {
      {MakeBackfire(9, 11), MakeBackfire(0, 11), "variant 9"},
      {MakeImpact(static_cast<SoundStrength>(5), 11), MakeImpact(SoundStrength::Light, 11), "strength 5"},
      {MakeSuspensionThump(static_cast<SoundStrength>(-1), 11), MakeSuspensionThump(SoundStrength::Light, 11),
       "strength -1"},
      {MakeGlassShards(static_cast<SoundStrength>(3), 11), MakeGlassShards(SoundStrength::Light, 11), "strength 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.logged));
    ASSERT_TRUE(c.bad && c.first);
    EXPECT_TRUE(std::ranges::equal(c.bad.samples(), c.first.samples()));
  }
}

TEST(SoundBankRegistry, EveryRuntimeHoldsTheOneBank) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  // Holding this pointer keeps the bank alive through the test, so equal pointers further down
  // mean the same object and not a reused address.
  const std::shared_ptr<const SoundBank> bank = SoundBank::Of(runtime);
  ASSERT_TRUE(bank);
  EXPECT_EQ(runtime.resources().Get<SoundBank>(SoundBank::kResourceName), bank);
  EXPECT_EQ(SoundBank::Of(runtime), bank);

  engine::Runtime other;
  // A new runtime does not have the bank yet; it is the call to Of that registers it there.
  EXPECT_FALSE(other.resources().Has(SoundBank::kResourceName));
  EXPECT_EQ(SoundBank::Of(other), bank);
  EXPECT_TRUE(other.resources().Has(SoundBank::kResourceName));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

// When the name is already in use, the caller still gets a bank and one error is logged, but the
// resource registered first stays in place.
TEST(SoundBankRegistry, ANameTakenByAnotherResourceIsLeftAlone) {
  struct Other : engine::DataAsset {};
  engine::Runtime runtime;
  auto other = std::make_shared<Other>();
  runtime.resources().Add(SoundBank::kResourceName, other);
  engine::LogCapture cap;
  EXPECT_TRUE(SoundBank::Of(runtime));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(runtime.resources().Get<Other>(SoundBank::kResourceName));
}

}  // namespace
}  // namespace content
