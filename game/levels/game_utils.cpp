/*
 * Rounds numbers, turns them into text, maps ranges and checks templates, all without state. The
 * rounding functions scale by a power of ten, round with RoundHalfEven and scale back, so numbers
 * and texts agree on ties.
 */
#include "game/levels/game_utils.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/scene/transform.h"
#include "game/levels/level_forge_config.h"

namespace game {

namespace {

// v rounded to a whole number, an exact half going to the even neighbour.
float RoundHalfEven(float v) {
  // 2.5 has down = 2, even, and gives 2; 3.5 has 3, odd, and gives 4; -2.5 has -3, odd, and gives
  // -2.
  const float down = std::floor(v);
  const float fraction = v - down;
  if (fraction != 0.5f) return v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
  return std::fmod(down, 2.0f) == 0 ? down : down + 1.0f;
}

float ScaleOf(float decimals) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(decimals)));
}

}  // namespace

bool GameUtils::ArePrefabsValidInJSONConfig(const LevelForgeConfig* config) {
  if (!config || config->prefabs.empty()) return false;
  for (const BuilderConfigPrefab& p : config->prefabs)
    if (p.id.empty() || !p.prefab) return false;
  return true;
}

bool GameUtils::IsObjectInPrefab(const engine::Transform& root, const engine::Transform& transform) {
  return &transform == &root || transform.IsDescendantOf(root);
}

float GameUtils::RoundDecimals(float value, float decimals) {
  const float scale = ScaleOf(decimals);
  return RoundHalfEven(value * scale) / scale;
}

double GameUtils::RoundDecimals(double value, float decimals) {
  // The cast selects the float overload; without it this would call itself without end.
  return RoundDecimals(static_cast<float>(value), decimals);
}

std::string GameUtils::RoundDecimalsString(float value, int decimals) {
  if (decimals < 0) decimals = 0;
  const float scale = ScaleOf(static_cast<float>(decimals));
  float rounded = RoundHalfEven(value * scale);
  if (rounded == 0) rounded = 0.0f;  // -0.00001 reads "0.0", not "-0.0"
  std::string text = engine::FormatFixed(static_cast<double>(rounded / scale), decimals);
  // At 4 decimals "1.0000" loses three zeros and ends as "1.0"; at 0 decimals the loop never runs,
  // so "100" keeps its zeros.
  for (int removed = 0; removed < decimals - 1 && !text.empty() && text.back() == '0'; ++removed) text.pop_back();
  return text;
}

float GameUtils::MapToAnotherInterval(float val, float A, float B, float a, float b) {
  // A and B must differ. Nothing is clamped: 15 mapped from 0..10 to 0..100 gives 150.
  return (val - A) * (b - a) / (B - A) + a;
}

}  // namespace game
