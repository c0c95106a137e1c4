/*
 * Turns JSON text into read-only driver settings. The text is parsed into one raw record with room
 * for every kind; the common block and the block the kind selects are then copied into a new asset
 * of the matching class. The Describe overloads tie each JSON key to its field and, for numeric
 * settings, to a permitted range. Failure at any stage gives a null pointer, so callers have to
 * test the result.
 */
#include "game/ai/ai_config.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/json/json_record.h"

namespace game {
namespace {

// The file as written: the kind, and every record any kind may carry.
struct RawAsset {
  // Starts as a valid kind, so a record whose kind is left untouched ends in the base branch of
  // ReadAIConfigAsset and not in its error.
  std::string kind = "base";
  BaseAIConfig AIConfig;
  RaceAIConfig Race;
  DriftAIConfig Drift;
  PursuitAIConfig Pursuit;
};

// Every block is offered to the archive whatever the kind says. A drift file may therefore also
// hold a RaceAIConfig block, which is parsed and then dropped.
void Describe(engine::JsonArchive& a, RawAsset& r) {
  a.Field("kind", r.kind);
  a.Field("AIConfig", r.AIConfig);
  a.Field("RaceAIConfig", r.Race);
  a.Field("DriftAIConfig", r.Drift);
  a.Field("PursuitAIConfig", r.Pursuit);
}

constexpr engine::JsonRange kSeconds{0, 3600};
constexpr engine::JsonRange kMetres{0, 10000};
constexpr engine::JsonRange kShare{0, 1};

}  // namespace

void Describe(engine::JsonArchive& a, BaseAIConfig& c) {
  // The metre range is borrowed for its numbers here: both speeds are in m/s.
  a.Field("MaxSpeed", c.MaxSpeed, kMetres);
  a.Field("MinSpeed", c.MinSpeed, kMetres);
  a.Field("SetSteerAngleMultiplayer", c.SetSteerAngleMultiplayer, {0, 100});
  a.Field("OffsetToTargetPoint", c.OffsetToTargetPoint, kMetres);
  a.Field("SpeedFactorToTargetPoint", c.SpeedFactorToTargetPoint, {0, 100});
  a.Field("OffsetTurnPrediction", c.OffsetTurnPrediction, kMetres);
  a.Field("SpeedFactorToTurnPrediction", c.SpeedFactorToTurnPrediction, {0, 100});
  // The lower bound stays above 0 because turns are measured against this angle, and 0 would leave
  // no scale.
  a.Field("LookAngleSppedFactor", c.LookAngleSppedFactor, {0.1, 180});
  a.Field("ReverseWaitTime", c.ReverseWaitTime, kSeconds);
  a.Field("ReverseTime", c.ReverseTime, kSeconds);
  a.Field("BetweenReverseTimeForReset", c.BetweenReverseTimeForReset, kSeconds);
}

void Describe(engine::JsonArchive& a, RaceAIConfig& c) {
  a.Field("Aggressiveness", c.Aggressiveness, kShare);
  a.Field("ObstacleHitDistance", c.ObstacleHitDistance, {0.1, 1000});
  a.Field("HitPointHeight", c.HitPointHeight, {-10, 10});
  a.Field("ChangeHorizontalOffsetSpeed", c.ChangeHorizontalOffsetSpeed, {0, 100});
  a.Field("OffsetForMainHitPoints", c.OffsetForMainHitPoints, {-10, 10});
  a.Field("OffsetForMainHitDirections", c.OffsetForMainHitDirections, {-10, 10});
  a.Field("OffsetForAdditionalHitPoints", c.OffsetForAdditionalHitPoints, {-10, 10});
  a.Field("MainHitDellayTime", c.MainHitDellayTime, kSeconds);
  a.Field("AdditionalHitDellayTime", c.AdditionalHitDellayTime, kSeconds);
}

void Describe(engine::JsonArchive& a, DriftAIConfig& c) {
  a.Field("ObstacleHitDistance", c.ObstacleHitDistance, {0.1, 1000});
  a.Field("HitPointHeight", c.HitPointHeight, {-10, 10});
  a.Field("HitDellayTime", c.HitDellayTime, kSeconds);
  a.Field("CornerAngle", c.CornerAngle, {0, 180});
  a.Field("CornerLookTime", c.CornerLookTime, kSeconds);
  a.Field("CornerExitDistance", c.CornerExitDistance, {0, 1000});
  a.Field("DriftAngle", c.DriftAngle, {0, 90});
  a.Field("SlideSteerGain", c.SlideSteerGain, {0, 10});
  a.Field("SlideDamping", c.SlideDamping, {0, 10});
  a.Field("PathGain", c.PathGain, {0, 10});
  a.Field("SlideThrottle", c.SlideThrottle, {0, 1});
  a.Field("SlideThrottleGain", c.SlideThrottleGain, {0, 10});
}

void Describe(engine::JsonArchive& a, PursuitAIConfig& c) {
  // The mask passes through a plain integer that starts at the current value, so an untouched
  // field writes the same layers back. Each bit is one layer: 257 = 1 + 256 selects layers 0 and
  // 8.
  std::uint32_t mask = c.ObstacleHitMask.value;
  a.Field("ObstacleHitMask", mask);
  c.ObstacleHitMask = engine::LayerMask(mask);
  a.Field("HitPointHeight", c.HitPointHeight, {-10, 10});
  a.Field("VisibilityArea", c.VisibilityArea, kMetres);
  a.Field("VisibilityAreaIgnoreObstacle", c.VisibilityAreaIgnoreObstacle, kMetres);
  a.Field("HitDellayTime", c.HitDellayTime, kSeconds);
}

// The kind is compared exactly, so "Race" with a capital counts as unknown. The string is not
// stored in the asset; afterwards only its concrete class tells the kind.
std::shared_ptr<const BaseAIConfigAsset> ReadAIConfigAsset(std::string_view text, std::string_view source) {
  std::optional<RawAsset> raw = engine::FromJson<RawAsset>(text, source);
  // No log here: the parser was given the source name for its own report, and a second message
  // would break the promise of one error.
  if (!raw) return nullptr;
  if (raw->kind == "race") {
    // Created non-const so that its blocks can be filled; the return converts it to a pointer to
    // const.
    auto asset = std::make_shared<RaceAIConfigAsset>();
    asset->AIConfig = raw->AIConfig;
    asset->RaceAIConfig = raw->Race;
    return asset;
  }
  if (raw->kind == "drift") {
    auto asset = std::make_shared<DriftAIConfigAsset>();
    asset->AIConfig = raw->AIConfig;
    asset->DriftAIConfig = raw->Drift;
    return asset;
  }
  if (raw->kind == "pursuit") {
    auto asset = std::make_shared<PursuitAIConfigAsset>();
    asset->AIConfig = raw->AIConfig;
    asset->PursuitAIConfig = raw->Pursuit;
    return asset;
  }
  if (raw->kind == "base") {
    auto asset = std::make_shared<BaseAIConfigAsset>();
    asset->AIConfig = raw->AIConfig;
    return asset;
  }
  engine::Log::Error("AI config {0}: 'kind' = {1} is none of race, drift, pursuit, base; the config is not used",
                     std::string(source), raw->kind);
  return nullptr;
}

std::shared_ptr<const BaseAIConfigAsset> LoadAIConfigAsset(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(file, why);
  if (!text) {
    engine::Log::Error("AI config {0}: cannot be read ({1})", file.string(), why);
    return nullptr;
  }
  // An empty file also gets here, since only a failed read leaves the optional empty. The path
  // serves as the source name in later messages.
  return ReadAIConfigAsset(*text, file.string());
}

}  // namespace game
