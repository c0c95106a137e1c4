/*
 * Evaluates scalar keyframe curves and bakes them into a sampled table. Curve::Evaluate finds the
 * segment around a time and passes its two keys to EvaluateSegment, which holds a step, runs a
 * Hermite cubic, or solves a weighted Bézier for its parameter first. This relies on keys_ having
 * finite, strictly increasing times, which SetKeys and AddKey enforce and the other edits
 * preserve. CurveTable samples its own copy of the keys, so it follows a changed curve only after
 * Update.
 */
#include "engine/core/curve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

// With both weights at 1/3 the time controls are 0, 1/3, 2/3, 1 and x(s) = s, so an unweighted
// side beside a weighted one keeps its usual Hermite handle.
constexpr double kDefaultWeight = 1.0 / 3.0;

bool HasIn(WeightedMode m) {
  return m == WeightedMode::In || m == WeightedMode::Both;
}
bool HasOut(WeightedMode m) {
  return m == WeightedMode::Out || m == WeightedMode::Both;
}

// Weights outside [0, 1] would fold the Bézier back on itself in time.
double ClampWeight(float w) {
  // Tested first because std::clamp would pass NaN through. An infinite weight also becomes 1/3,
  // not 1.
  return std::isfinite(w) ? std::clamp(static_cast<double>(w), 0.0, 1.0) : kDefaultWeight;
}

// m0 and m1 are slopes per unit of p, so tangents must be scaled by the segment's duration first:
// a tangent of 2 over a segment 0.5 long becomes 1.
double Hermite(double p, double v0, double m0, double v1, double m1) {
  const double p2 = p * p, p3 = p2 * p;
  return (2.0 * p3 - 3.0 * p2 + 1.0) * v0 + (p3 - 2.0 * p2 + p) * m0 + (-2.0 * p3 + 3.0 * p2) * v1 + (p3 - p2) * m1;
}

double Bezier(double s, double a, double b, double c, double d) {
  const double u = 1.0 - s;
  return u * u * u * a + 3.0 * u * u * s * b + 3.0 * u * s * s * c + s * s * s * d;
}

// Solves x(s) = p for the Bézier with x controls 0, w0, 1 - w1, 1 (monotonic for weights in [0, 1]).
// Newton converges in a few steps for ordinary handles; handles of length 0 or 1 flatten x(s) at
// the ends, so a step that leaves the bracket falls back to bisection.
double SolveBezierParameter(double p, double w0, double w1) {
  const double c1 = w0, c2 = 1.0 - w1;
  // x(lo) <= p <= x(hi) holds throughout, since x never falls as s grows. The start s = p is
  // already the answer when both weights are 1/3.
  double lo = 0.0, hi = 1.0, s = p;
  for (int i = 0; i < 64; ++i) {
    const double f = Bezier(s, 0.0, c1, c2, 1.0) - p;
    if (std::abs(f) < 1e-12) break;
    if (f > 0.0)
      hi = s;
    else
      lo = s;
    const double u = 1.0 - s;
    const double dx = 3.0 * (u * u * c1 + 2.0 * u * s * (c2 - c1) + s * s * (1.0 - c2));
    // dx is the slope of x(s). Near zero it would make f / dx huge or NaN, so those places bisect
    // directly.
    double next = dx > 1e-12 ? s - f / dx : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (hi - lo < 1e-15) break;
    s = next;
  }
  return s;
}

double EvaluateSegment(const Keyframe& k0, const Keyframe& k1, double time) {
  const double dt = static_cast<double>(k1.time) - k0.time;
  // A non-finite tangent on either facing side makes the segment a step: k0.value holds until k1's
  // own time, where Evaluate moves on to the next segment or the end value.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const double p = (time - k0.time) / dt;
  const double m0 = k0.outTangent * dt;
  const double m1 = k1.inTangent * dt;
  const bool weighted = HasOut(k0.weightedMode) || HasIn(k1.weightedMode);
  if (!weighted) return Hermite(p, k0.value, m0, k1.value, m1);
  const double w0 = HasOut(k0.weightedMode) ? ClampWeight(k0.outWeight) : kDefaultWeight;
  const double w1 = HasIn(k1.weightedMode) ? ClampWeight(k1.inWeight) : kDefaultWeight;
  const double s = SolveBezierParameter(p, w0, w1);
  return Bezier(s, k0.value, k0.value + w0 * m0, k1.value - w1 * m1, k1.value);
}

bool ByTime(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
  // Stable, so among keys sharing a time the one given first survives the loop below.
  std::stable_sort(keys.begin(), keys.end(), ByTime);
  keys_.clear();
  keys_.reserve(keys.size());
  for (const Keyframe& k : keys) {
    if (!std::isfinite(k.time)) {
      Log::Warning("Curve: dropping a key with non-finite time {0}", k.time);
    } else if (!keys_.empty() && keys_.back().time == k.time) {
      Log::Warning("Curve: dropping a second key at time {0}", k.time);
    } else {
      keys_.push_back(k);
    }
  }
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe{t0, v1}});
  // Swapped ends work too: both differences change sign, the slope stays the same, and SetKeys
  // puts the keys in order.
  const float slope = (v1 - v0) / (t1 - t0);
  return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

Curve Curve::Constant(float t0, float t1, float value) {
  if (t0 == t1) return Curve({Keyframe{t0, value}});
  return Curve({Keyframe{t0, value}, Keyframe{t1, value}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe{t0, v1}});
  return Curve({Keyframe{t0, v0}, Keyframe{t1, v1}});
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;  // also catches NaN
  if (time >= keys_.back().time) return keys_.back().value;
  // The returns above leave front.time < time < back.time, so both next and next - 1 exist. A time
  // equal to a key's starts that key's segment: with keys at 0, 1 and 2, time 1 uses the segment 1
  // to 2 at p = 0.
  const auto next =
      std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<float>(EvaluateSegment(*(next - 1), *next, time));
}

int Curve::AddKey(const Keyframe& key) {
  if (!std::isfinite(key.time)) {
    Log::Warning("Curve::AddKey: non-finite time {0}", key.time);
    return -1;
  }
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
  if (at != keys_.end() && at->time == key.time) {
    Log::Warning("Curve::AddKey: a key already exists at time {0}", key.time);
    return -1;
  }
  const auto index = at - keys_.begin();  // before insert: it may reallocate
  keys_.insert(at, key);
  return static_cast<int>(index);
}

int Curve::AddKey(float time, float value) {
  return AddKey(Keyframe{time, value});
}

int Curve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) {
    Log::Warning("Curve::MoveKey: index {0} out of range (length {1})", index, length());
    return -1;
  }
  const Keyframe old = keys_[static_cast<size_t>(index)];
  // Taken out before adding, so a key that keeps its time does not clash with itself. If the new
  // key is refused, the old time is still free and AddKey(old) puts it back where it was.
  keys_.erase(keys_.begin() + index);
  const int at = AddKey(key);
  if (at < 0) AddKey(old);
  return at;
}

void Curve::RemoveKey(int index) {
  if (index < 0 || index >= length()) {
    Log::Warning("Curve::RemoveKey: index {0} out of range (length {1})", index, length());
    return;
  }
  keys_.erase(keys_.begin() + index);
}

void Curve::SmoothTangents(int index) {
  if (index < 0 || index >= length()) {
    Log::Warning("Curve::SmoothTangents: index {0} out of range (length {1})", index, length());
    return;
  }
  if (length() < 2) return;
  const size_t i = static_cast<size_t>(index);
  // At an end the key stands in for its missing neighbour. With keys (0, 0), (1, 1), (4, 8) the
  // middle gets 8 / 4 = 2 and the first gets 1. Two or more keys with increasing times keep the
  // divisor above zero.
  const Keyframe& prev = keys_[i == 0 ? i : i - 1];
  const Keyframe& next = keys_[i + 1 == keys_.size() ? i : i + 1];
  const float slope = (next.value - prev.value) / (next.time - prev.time);
  keys_[i].inTangent = slope;
  keys_[i].outTangent = slope;
}

namespace {

// Compares bits rather than values, so a key holding NaN matches itself and does not force a
// resample on each Update. 0 and -0 count as different, which only costs a resample.
bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameKey(const Keyframe& a, const Keyframe& b) {
  return SameBits(a.time, b.time) && SameBits(a.value, b.value) && SameBits(a.inTangent, b.inTangent) &&
         SameBits(a.outTangent, b.outTangent) && SameBits(a.inWeight, b.inWeight) &&
         SameBits(a.outWeight, b.outWeight) && a.weightedMode == b.weightedMode;
}

}  // namespace

bool CurveTable::SampledFrom(const Curve& curve) const {
  if (curve.length() != curve_.length()) return false;
  for (int i = 0; i < curve.length(); ++i)
    if (!SameKey(curve.key(i), curve_.key(i))) return false;
  return true;
}

bool CurveTable::Update(const Curve& curve) {
  if (SampledFrom(curve)) return false;
  curve_ = curve;
  cells_.clear();
  first_ = curve_.Evaluate(0.0f);
  last_ = curve_.Evaluate(1.0f);
  if (curve_.length() == 0) return true;
  constexpr int kCells = kSamples - 1;
  constexpr float kStep = 1.0f / static_cast<float>(kCells);
  std::vector<float> samples(kSamples);
  // Starting at 1 makes the tolerance absolute for small curves and relative for large ones: a
  // peak of 400 allows 0.5 * 1e-5 * 400 = 0.002.
  float largest = 1.0f;
  for (int i = 0; i < kSamples; ++i) {
    samples[static_cast<size_t>(i)] = curve_.Evaluate(static_cast<float>(i) * kStep);
    largest = std::max(largest, std::abs(samples[static_cast<size_t>(i)]));
  }
  // Checked at a cell's quarters against half the allowance: a gently bent cell is off its chord there by
  // 3/4 of its worst (midpoint) error, and a handle turning vertical mid-cell shows there too.
  const float allowed = 0.5f * kTolerance * (std::isfinite(largest) ? largest : 1.0f);
  cells_.resize(kCells);
  for (int i = 0; i < kCells; ++i) {
    Cell& c = cells_[static_cast<size_t>(i)];
    c.value = samples[static_cast<size_t>(i)];
    c.delta = samples[static_cast<size_t>(i) + 1] - c.value;
    for (float f : {0.25f, 0.75f}) {
      const float exact = curve_.Evaluate((static_cast<float>(i) + f) * kStep);
      c.exact = c.exact || !(std::abs(c.value + f * c.delta - exact) <= allowed);  // NaN too
    }
  }
  // A key inside the range may put a kink or a step anywhere in its cell, which the quarters may miss.
  for (int k = 0; k < curve_.length(); ++k) {
    const float t = curve_.key(k).time;
    if (!(t > 0.0f && t < 1.0f)) continue;
    // t = 0.5 gives 511.5, so cell 511, and cells 510 to 512 are marked. The neighbours are
    // included because float rounding can put a key near a boundary into the cell beside its own.
    const int i = static_cast<int>(t * static_cast<float>(kCells));
    for (int j = std::max(0, i - 1); j <= std::min(kCells - 1, i + 1); ++j) cells_[static_cast<size_t>(j)].exact = true;
  }
  return true;
}

int CurveTable::exactCells() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const Cell& c) { return c.exact; }));
}

std::string ToText(WeightedMode mode) {
  switch (mode) {
    case WeightedMode::None:
      return "None";
    case WeightedMode::In:
      return "In";
    case WeightedMode::Out:
      return "Out";
    case WeightedMode::Both:
      return "Both";
  }
  return "?";
}

}  // namespace engine
