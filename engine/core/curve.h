#pragma once
// Float curve through keyframes: tuning curves (torque, friction, steering), damage falloff and
// restore animations. Between two keys the curve is a cubic: Hermite from the tangents, or, when a
// key side is weighted, a 2D Bézier whose handle length is that weight times the segment's duration.
// Outside the keys the curve holds the end values.
#include <algorithm>
#include <string>
#include <vector>

namespace engine {

enum class WeightedMode {
  None,
  In,   // the in side (towards the previous key) uses inWeight
  Out,  // the out side (towards the next key) uses outWeight
  Both,
};

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key (value per unit time); infinite = step
  float outTangent = 0.0f;  // slope leaving the key (value per unit time); infinite = step
  // Handle lengths as fractions of the neighbouring segment's duration, 0..1. 1/3 gives the same
  // shape as an unweighted key. Only read on the sides weightedMode marks.
  float inWeight = 1.0f / 3.0f;
  float outWeight = 1.0f / 3.0f;
  WeightedMode weightedMode = WeightedMode::None;
};

class Curve {
 public:
  Curve() = default;
  // Sorts by time; keys sharing a time with an earlier one are dropped with a warning.
  explicit Curve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat at value between t0 and t1 (and, being clamped, everywhere).
  static Curve Constant(float t0, float t1, float value);
  // From (t0, v0) to (t1, v1) with zero slope at both ends.
  static Curve EaseInOut(float t0, float v0, float t1, float v1);

  // 0 for an empty curve, the key's value for a single key.
  float Evaluate(float time) const;

  // Inserts in time order and returns the index, or -1 (with a warning) when a key already has that time.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);
  // Replaces key `index` and re-sorts; returns its new index, or -1 for a bad index or a time clash.
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);

  std::vector<Keyframe> keys() const { return keys_; }
  const Keyframe& key(int index) const { return keys_[static_cast<size_t>(index)]; }
  int length() const { return static_cast<int>(keys_.size()); }

  // Sets both tangents of key `index` to the slope through its neighbours (one-sided at the ends), so
  // the curve passes through it without a kink.
  void SmoothTangents(int index);

 private:
  std::vector<Keyframe> keys_;  // strictly increasing time
};

// A curve sampled over [0, 1] for loops that evaluate it thousands of times (the dent falloff): a read
// and a linear interpolation between 1024 samples instead of a cubic solve. Exact at 0 and 1 and held
// outside; inside, within kTolerance x max(1, largest |value|) of Curve::Evaluate. Cells too bent for
// that (a key inside, a step, a near-vertical handle) are checked when sampled and evaluate the curve.
class CurveTable {
 public:
  static constexpr int kSamples = 1024;
  static constexpr float kTolerance = 1e-5f;

  CurveTable() = default;  // samples the empty curve: 0 everywhere
  explicit CurveTable(const Curve& curve) { Update(curve); }

  // Resamples when `curve`'s keys differ from the sampled ones; true when it did.
  bool Update(const Curve& curve);
  // The sampled keys are exactly `curve`'s.
  bool SampledFrom(const Curve& curve) const;
  float Evaluate(float time) const {
    if (!(time > 0.0f)) return first_;  // also catches NaN
    if (time >= 1.0f) return last_;
    if (cells_.empty()) return curve_.Evaluate(time);
    const float x = time * static_cast<float>(kSamples - 1);
    const int i = std::min(static_cast<int>(x), kSamples - 2);
    const Cell& c = cells_[static_cast<size_t>(i)];
    if (c.exact) return curve_.Evaluate(time);
    return c.value + c.delta * (x - static_cast<float>(i));
  }
  // Cells that evaluate the curve instead of the table.
  int exactCells() const;

 private:
  struct Cell {
    float value = 0.0f;  // at the cell's start
    float delta = 0.0f;  // to the next sample
    bool exact = false;
  };
  Curve curve_;              // the keys sampled, evaluated in the exact cells
  std::vector<Cell> cells_;  // kSamples - 1, empty for the empty curve
  float first_ = 0.0f;       // value at 0
  float last_ = 0.0f;        // value at 1
};

std::string ToText(WeightedMode mode);

}  // namespace engine
