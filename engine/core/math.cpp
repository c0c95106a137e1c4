/*
 * Converts floats to ints with saturation, wraps values and angles, smooths motion and prints
 * float tuples. PingPong and DeltaAngle build on Repeat, and MoveTowardsAngle on DeltaAngle.
 * Nothing is stored between calls: SmoothDamp keeps its state in the caller's velocity, which must
 * be passed back in on the next step.
 */
#include "engine/core/math.h"

#include "engine/core/format.h"

namespace engine::math {

namespace {
// Float to int without the undefined behaviour of an out-of-range cast.
int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  // Both limits are exact in double; as a float, 2147483647 would round up to 2147483648.
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

int RoundToInt(float v) {
  return SaturateToInt(std::nearbyint(static_cast<double>(v)));
}
int FloorToInt(float v) {
  return SaturateToInt(std::floor(static_cast<double>(v)));
}
int CeilToInt(float v) {
  return SaturateToInt(std::ceil(static_cast<double>(v)));
}
int TruncToInt(float v) {
  return SaturateToInt(std::trunc(static_cast<double>(v)));
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // floor brings negatives into range: -30 with length 360 becomes 330. Rounding can land just
  // outside, hence the clamp, and length itself is a possible result.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

int RepeatInt(int value, int min, int max) {
  if (max < min) return min;
  // 64-bit because the range can exceed an int. The remainder keeps the dividend's sign: -1 in
  // 0..3 has offset -1, which is raised by 4 to 3.
  const int64_t range = static_cast<int64_t>(max) - min + 1;
  int64_t offset = (static_cast<int64_t>(value) - min) % range;
  if (offset < 0) offset += range;
  return static_cast<int>(min + offset);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // Picks the shorter way round: 350 to 10 wraps to 20, while 10 to 350 wraps to 340 and becomes
  // -20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Padé-style approximation of exp(-x), accurate enough for frame-sized steps.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float goal = target;
  const float maxChange = maxSpeed * smoothTime;
  // Shortening the distance is what limits the speed: smoothTime 0.5 and maxSpeed 10 allow 5, so
  // going from 0 to 100 this step aims at 5. goal keeps the real target for the overshoot test.
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Arriving past the goal means we crossed it during the step: stop on it.
  if ((goal - current > 0.0f) == (output > goal)) {
    output = goal;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace engine::math

namespace engine::detail {

std::string TupleText(const float* values, int count) {
  std::string out = "(";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    std::string part = ToText(values[i]);
    // Whole numbers gain ".0", so 1 prints as 1.0, while 1e+20 and Infinity stay as they are.
    if (std::isfinite(values[i]) && part.find_first_of(".e") == std::string::npos) part += ".0";
    out += part;
  }
  out += ")";
  return out;
}

}  // namespace engine::detail
