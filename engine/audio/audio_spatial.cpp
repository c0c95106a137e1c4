/*
 * Turns a source's distance and direction into left and right gains. SourceGains mixes rolloff and
 * pan by spatialBlend, then splits the result with PanGains.
 */
#include "engine/audio/audio_spatial.h"

#include <algorithm>

namespace engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  // The floor keeps the division finite when minDistance is 0. With a range of 1 to 500, distance
  // 4 gives 0.25.
  const float lo = std::max(minDistance, 1e-4f);
  const float hi = std::max(maxDistance, lo);
  const float d = math::Clamp(distance, lo, hi);
  return lo / d;
}

StereoGains PanGains(float pan) {
  const float p = math::Clamp(pan, -1.0f, 1.0f);
  return {p > 0 ? 1 - p : 1.0f, p < 0 ? 1 + p : 1.0f};
}

StereoGains SourceGains(const SpatialSource& s, const ListenerPose* listener) {
  const float blend = math::Clamp01(s.spatialBlend);
  float attenuation = 0, pan3d = 0;
  if (listener) {
    const Vector3 offset = s.position - listener->position;
    const float distance = offset.magnitude();
    attenuation = DistanceAttenuation(distance, s.minDistance, s.maxDistance);
    // A source on top of the listener has no direction, so it stays centred.
    if (distance > 1e-4f) pan3d = Vector3::Dot(offset / distance, listener->right);
  }
  const float gain = math::Clamp01(s.volume) * math::LerpUnclamped(1.0f, attenuation, blend);
  const StereoGains pan = PanGains(math::LerpUnclamped(s.panStereo, pan3d, blend));
  return {pan.left * gain, pan.right * gain};
}

}  // namespace engine
