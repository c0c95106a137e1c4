/*
 * Carries tuning curves to and from JSON key arrays. Writing spells out both tangents of each key,
 * so a curve read back takes them as given and isn't smoothed again; reading builds a new curve
 * and replaces the caller's only once the field was found.
 */
#include "game/vehicle/curve_keys.h"

#include <vector>

#include "engine/json/json_archive.h"

namespace game {

void Describe(engine::JsonArchive& a, CurveKey& key) {
  a.Field("time", key.time);
  a.Field("value", key.value);
  a.Field("inTangent", key.inTangent);
  a.Field("outTangent", key.outTangent);
}

void DescribeCurve(engine::JsonArchive& a, std::string_view key, engine::Curve& curve) {
  if (!a.IsReading()) {
    std::vector<CurveKey> keys;
    for (const engine::Keyframe& k : curve.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    a.Field(key, keys);
    return;
  }
  std::optional<std::vector<CurveKey>> keys;
  a.Field(key, keys);
  if (!keys) return;
  std::vector<engine::Keyframe> frames;
  std::vector<bool> smooth;
  for (const CurveKey& k : *keys) {
    engine::Keyframe f;
    f.time = k.time;
    f.value = k.value;
    // A key that gives just one tangent gets 0, a flat slope, for the other and does not ask for
    // smoothing.
    f.inTangent = k.inTangent.value_or(0.0f);
    f.outTangent = k.outTangent.value_or(0.0f);
    frames.push_back(f);
    smooth.push_back(!k.inTangent && !k.outTangent);
  }
  // The curve sorts its keys; smooth the ones that asked for it by their time.
  engine::Curve built(frames);
  for (int i = 0; i < built.length(); ++i)
    for (size_t j = 0; j < frames.size(); ++j)
      if (smooth[j] && frames[j].time == built.key(i).time) {
        built.SmoothTangents(i);
        break;
      }
  curve = built;
}

}  // namespace game
