/*
 * Samples colour keys and alpha keys as two separate tracks and joins the results. Both go through
 * Sample, whose binary search needs the time order that SetKeys establishes. The mode is read on
 * each Evaluate, so changing it does not require setting the keys again.
 */
#include "engine/core/gradient.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Index of the first key with time >= t, or keys.size().
template <typename Key>
size_t FirstAtOrAfter(const std::vector<Key>& keys, float t) {
  return static_cast<size_t>(
      std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; }) - keys.begin());
}

// Blends keys[i - 1] and keys[i] by `get`, or steps to keys[i] in fixed mode.
template <typename Key, typename T, typename Get, typename Mix>
T Sample(const std::vector<Key>& keys, float t, GradientMode mode, T fallback, Get get, Mix mix) {
  if (keys.empty()) return fallback;
  if (!(t > keys.front().time)) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // The returns above leave front.time < t < back.time, so i is at least 1 and keys[i - 1] exists.
  // With keys at 0, 0.5 and 1, t = 0.25 gives i = 1 and f = 0.5.
  const size_t i = FirstAtOrAfter(keys, t);
  if (mode == GradientMode::Fixed) return get(keys[i]);
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return mix(get(a), get(b), f);
}

template <typename Key>
void SortByTime(std::vector<Key>& keys) {
  // Two keys at one time between the ends make a hard edge: that exact time gives the first, and
  // in Blend mode times just after it blend from the second. A stable sort preserves which is
  // which.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys, GradientMode mode_)
    : mode(mode_) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  SortByTime(colorKeys_);
  SortByTime(alphaKeys_);
}

Color Gradient::Evaluate(float t) const {
  const Color rgb = Sample(
      colorKeys_, t, mode, Color::White(), [](const GradientColorKey& k) { return k.color; },
      [](const Color& x, const Color& y, float f) { return Color::LerpUnclamped(x, y, f); });
  const float alpha = Sample(
      alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float x, float y, float f) { return math::LerpUnclamped(x, y, f); });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
