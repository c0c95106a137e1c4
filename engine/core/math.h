#pragma once
// Scalar maths used across the engine and the game. Angles are in degrees unless a name says
// otherwise; the coordinate system (see vector3.h) is left-handed, y up, z forward, x right.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine::math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Smallest positive (denormal) float, 1.401298e-45.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

template <typename T>
constexpr T Abs(T v) {
  return v < T(0) ? -v : v;
}
template <typename T>
constexpr T Min(T a, T b) {
  return a < b ? a : b;
}
template <typename T>
constexpr T Max(T a, T b) {
  return a > b ? a : b;
}
template <typename T>
constexpr T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}

inline float Sqrt(float v) {
  return std::sqrt(v);
}
inline float Pow(float v, float p) {
  return std::pow(v, p);
}
inline float Floor(float v) {
  return std::floor(v);
}
inline float Ceil(float v) {
  return std::ceil(v);
}

// Game code treats zero as positive.
constexpr float Sign(float v) {
  return v >= 0.0f ? 1.0f : -1.0f;
}

constexpr float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

// Where `value` lies between a and b, clamped to [0, 1]; a > b runs backwards, a == b gives 0.
constexpr float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

// Steps at most maxDelta towards target and lands exactly on it once closer than that.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Relative tolerance for ordinary magnitudes, a few denormals around zero.
constexpr bool Approximately(float a, float b) {
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), kEpsilon * 8.0f);
}

// Conversions saturate at the int range; NaN gives 0.
int RoundToInt(float v);  // Half to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
int FloorToInt(float v);
int CeilToInt(float v);
int TruncToInt(float v);  // Toward zero.

// t wrapped into [0, length]; length <= 0 gives 0.
float Repeat(float t, float length);
// Integer wrap into the inclusive range [min, max]: -1 in [0, 2] -> 2, 3 in [0, 2] -> 0.
int RepeatInt(int value, int min, int max);
// Bounces t between 0 and length.
float PingPong(float t, float length);

// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// MoveTowards for angles in degrees, going the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Interpolates from -> to with an ease-in/ease-out curve on the clamped t (3t^2 - 2t^3).
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// Critically damped spring towards target. `velocity` (units/s) carries state between calls,
// smoothTime (s) is roughly the time to reach the target, deltaTime (s) the step, maxSpeed (units/s)
// caps the speed. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

}  // namespace engine::math

namespace engine::detail {
// "(1.0, 2.5, -3.0)": shortest round-trip text of each component, integral values keep a ".0".
std::string TupleText(const float* values, int count);
}  // namespace engine::detail
