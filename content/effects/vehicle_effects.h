#pragma once
// The effect templates cars and scenes share: wheel dust and tyre smoke per surface, the skid-mark
// ribbon, exhaust puffs, backfire and boost flames, and engine smoke in three strengths. Every
// particle template emits only on demand (no rate of its own): the vehicle effects decide when.
//
// To add an effect: write a builder below, register it in RegisterVehicleEffects under a name in
// `effects`, and reference that name where it is used.
#include "engine/scene/template.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class Runtime;
}

namespace content {

namespace effects {
inline constexpr const char* kTyreSmoke = "TyreSmoke";
inline constexpr const char* kDustDirt = "DustDirt";
inline constexpr const char* kDustSand = "DustSand";
inline constexpr const char* kDustGrass = "DustGrass";
inline constexpr const char* kGravelSpray = "GravelSpray";
inline constexpr const char* kSkidMark = "SkidMark";
inline constexpr const char* kExhaustPuff = "ExhaustPuff";
inline constexpr const char* kBackfireFlame = "BackfireFlame";
inline constexpr const char* kBoostFlame = "BoostFlame";
inline constexpr const char* kEngineSmokeLight = "EngineSmokeLight";
inline constexpr const char* kEngineSmokeMedium = "EngineSmokeMedium";
inline constexpr const char* kEngineSmokeHeavy = "EngineSmokeHeavy";
inline constexpr const char* kImpactSparks = "ImpactSparks";
inline constexpr const char* kImpactDust = "ImpactDust";
}  // namespace effects

// Once per runtime; later calls do nothing.
void RegisterVehicleEffects(engine::Runtime& runtime);

// The wheel effects of a surface: what a gripping and what a slipping tyre throws up, and whether
// their strength follows speed and tyre temperature, from the registered templates.
void FillGroundEffects(engine::Runtime& runtime, game::GroundConfig& config);

}  // namespace content
