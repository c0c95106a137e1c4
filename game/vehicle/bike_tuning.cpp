/*
 * Turns a bike's JSON text into a tuning the game can register. Loading reads the file and hands
 * its text to the parser, which fills the record through the Describe functions and then checks it
 * as a whole. Unreadable or unusable input logs an error and returns nothing; issues with single
 * values only log a warning and keep the default.
 */
#include "game/vehicle/bike_tuning.h"

#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "game/vehicle/curve_keys.h"

namespace game {
namespace {

// The first thing that keeps the tuning from making a two-wheeler, or empty.
std::string BikeProblem(const BikeTuning& t) {
  if (std::string problem = VehicleTuningProblem(t.Car, 2); !problem.empty()) return problem;
  const std::vector<WheelTuning>& w = t.Car.Wheels;
  // Must come before the next check, which indexes both wheels.
  if (w.size() != 2) return engine::Format("'wheels' has {0} wheels; a two-wheeler has 2", w.size());
  // Written as a negated comparison so that equal positions, and NaN, are rejected as well.
  if (!(w[0].Position.z > w[1].Position.z)) return "'wheels[0]' must be the front wheel, ahead of 'wheels[1]'";
  if (t.Bike.SpeedRollAngle.length() == 0) return "'bike.speedRollAngle' has no keys";
  if (t.Bike.RollAngualrLimit.length() == 0) return "'bike.rollAngualrLimit' has no keys";
  return {};
}

}  // namespace

void Describe(engine::JsonArchive& a, BikeConfig& b) {
  DescribeCurve(a, "speedRollAngle", b.SpeedRollAngle);
  DescribeCurve(a, "rollAngualrLimit", b.RollAngualrLimit);
  a.Field("wheelOffsetInMaxRoll", b.WheelOffsetInMaxRoll, {0, 1});
  // The lower bound keeps this above zero because BikeController::OnStep divides by it.
  a.Field("maxHeightDiffWheelsForChangeCom", b.MaxHeightDiffWheelsForChangeCom, {0.01, 10});
  a.Field("maxPitchAngularInAir", b.MaxPitchAngularInAir, {0, 50});
  a.Field("maxYawAngularInAir", b.MaxYawAngularInAir, {0, 50});
  a.Field("maxReverseSpeedForCrash", b.MaxReverseSpeedForCrash, {0, 100});
  a.Field("maxSqrGForceForCrash", b.MaxSqrGForceForCrash, {0, 1e5});
  a.Field("targetReverseSpeed", b.TargetReverseSpeed, {0, 20});
}

void Describe(engine::JsonArchive& a, BikeTuning& t) {
  // The car's fields sit at the top level of the same object, beside 'bike', rather than in a
  // nested one.
  Describe(a, t.Car);
  a.Field("bike", t.Bike);
}

std::optional<BikeTuning> ParseBikeTuning(std::string_view text, std::string_view source) {
  engine::JsonRead<BikeTuning> read = engine::ReadJson<BikeTuning>(text);
  if (!read.value) {
    engine::Log::Error("bike tuning {0}: {1}; the bike is not registered", source, read.error);
    return std::nullopt;
  }
  for (const engine::JsonIssue& issue : read.issues)
    engine::Log::Warning("bike tuning {0}: {1}; the default is kept", source, issue.Text());
  BikeTuning& tuning = *read.value;
  if (const std::string problem = BikeProblem(tuning); !problem.empty()) {
    engine::Log::Error("bike tuning {0}: {1}; the bike is not registered", source, problem);
    return std::nullopt;
  }
  // An empty display name falls back to the internal name; this edits the value in place, so it
  // must precede the move below.
  if (tuning.Car.DisplayName.empty()) tuning.Car.DisplayName = tuning.Car.Name;
  return std::move(read.value);
}

std::optional<BikeTuning> LoadBikeTuning(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(file, why);
  if (!text) {
    engine::Log::Error("bike tuning {0}: cannot be read ({1}); the bike is not registered", file.string(), why);
    return std::nullopt;
  }
  return ParseBikeTuning(*text, file.string());
}

}  // namespace game
