#pragma once
// The computer drivers' settings: one plain record per driver kind, and the assets that carry them.
// An asset's records are shared by every car that uses it and never change at run time; a modder
// tunes them in content/ai/*.json without a rebuild.
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/physics/layers.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct BaseAIConfig {
  float MaxSpeed = 80.0f;                    // highest target speed (m/s)
  float MinSpeed = 6.0f;                     // lowest target speed (m/s)
  float SetSteerAngleMultiplayer = 2.0f;     // steering input per share of the car's MaxSteerAngle
  float OffsetToTargetPoint = 5.0f;          // route distance to the aim point at standstill (m)
  float SpeedFactorToTargetPoint = 0.5f;     // further aim distance per m/s of speed (s)
  float OffsetTurnPrediction = 11.0f;        // route distance to the turn-prediction point at standstill (m)
  float SpeedFactorToTurnPrediction = 0.6f;  // further prediction distance per m/s (s)
  float LookAngleSppedFactor = 30.0f;        // turn angle at which the target speed falls to MinSpeed (deg)
  float ReverseWaitTime = 2.0f;              // stuck this long before reversing (s)
  float ReverseTime = 2.0f;                  // reversing lasts this long (s)
  float BetweenReverseTimeForReset = 6.0f;   // stuck again within this time of the last reversing: respawn (s)
};

struct RaceAIConfig {
  float Aggressiveness = 0.5f;                // 0: match the speed of a car ahead; 1: ignore it
  float ObstacleHitDistance = 15.0f;          // length of the forward probes (m)
  float HitPointHeight = 0.5f;                // probe origins above the car's origin (m)
  float ChangeHorizontalOffsetSpeed = 3.0f;   // sideways rate of the overtaking offset (m/s at full rate)
  float OffsetForMainHitPoints = 0.7f;        // front corner probes start this far outside the sides (m)
  float OffsetForMainHitDirections = 0.8f;    // how much the corner probes lean inwards (per m of offset)
  float OffsetForAdditionalHitPoints = 1.2f;  // rear side probes start this far outside the sides (m)
  float MainHitDellayTime = 0.4f;             // between passes of the forward probes (s)
  float AdditionalHitDellayTime = 0.6f;       // between passes of the side probes (s)
};

struct DriftAIConfig {
  float ObstacleHitDistance = 15.0f;  // probe length (m)
  float HitPointHeight = 0.5f;        // probe origin above the car's origin (m)
  float HitDellayTime = 0.5f;         // between probes (s)
  // Holding a slide through a corner (see DriftSlide). A corner is where the route turns by at least
  // CornerAngle between CornerExitDistance behind the progress point and CornerLookTime of travel
  // ahead of it; 0 turns the hold off and leaves the hand-brake entry alone.
  float CornerAngle = 45.0f;         // deg
  float CornerLookTime = 1.6f;       // s at the current speed
  float CornerExitDistance = 14.0f;  // m
  float DriftAngle = 32.0f;          // slide angle held through a corner (deg)
  float SlideSteerGain = 0.02f;      // steering input per deg of slide short of DriftAngle
  float SlideDamping = 0.03f;        // steering input against a slide widening at 1 deg/s
  float PathGain = 0.5f;             // deg of extra slide per deg the travel points outside the aim
  float SlideThrottle = 0.7f;        // throttle at the held angle (0..1)
  float SlideThrottleGain = 0.04f;   // more throttle per deg of slide short of the held angle
};

struct PursuitAIConfig {
  // Layers 0, 8, 10, 11, 12, 13, 15 and 17: what blocks the line of sight.
  engine::LayerMask ObstacleHitMask{179457u};
  float HitPointHeight = 0.5f;                 // sight ray above the car's origin (m)
  float VisibilityArea = 150.0f;               // range of the line-of-sight test (m)
  float VisibilityAreaIgnoreObstacle = 30.0f;  // the target is seen through anything this close (m)
  float HitDellayTime = 5.0f;                  // between line-of-sight tests (s)
};

void Describe(engine::JsonArchive& a, BaseAIConfig& c);
void Describe(engine::JsonArchive& a, RaceAIConfig& c);
void Describe(engine::JsonArchive& a, DriftAIConfig& c);
void Describe(engine::JsonArchive& a, PursuitAIConfig& c);

class BaseAIConfigAsset {
 public:
  virtual ~BaseAIConfigAsset() = default;
  BaseAIConfig AIConfig;
};

class RaceAIConfigAsset : public BaseAIConfigAsset {
 public:
  game::RaceAIConfig RaceAIConfig;
};

class DriftAIConfigAsset : public BaseAIConfigAsset {
 public:
  game::DriftAIConfig DriftAIConfig;
};

class PursuitAIConfigAsset : public BaseAIConfigAsset {
 public:
  game::PursuitAIConfig PursuitAIConfig;
};

// An asset from JSON text: {"kind": "race" | "drift" | "pursuit" | "base", "AIConfig": {...},
// "RaceAIConfig": {...} ...}. Broken text or an unknown kind gives none and one error naming
// `source`; a field of the wrong type keeps its default with one warning.
std::shared_ptr<const BaseAIConfigAsset> ReadAIConfigAsset(std::string_view text, std::string_view source);
// The same from a file; an unreadable file gives none and one error.
std::shared_ptr<const BaseAIConfigAsset> LoadAIConfigAsset(const std::filesystem::path& file);

}  // namespace game
