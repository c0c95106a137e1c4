#pragma once
// How a source's place relative to the listener becomes channel gains. Pure functions, shared by the
// AudioSystem and its tests.
#include "engine/core/vector3.h"

namespace engine {

struct StereoGains {
  float left = 1;
  float right = 1;
};

struct ListenerPose {
  Vector3 position;
  Vector3 right{1, 0, 0};  // unit; sounds on this side go to the right channel
};

struct SpatialSource {
  Vector3 position;
  float volume = 1;         // 0..1
  float spatialBlend = 0;   // 0: plain stereo, 1: fully positional
  float panStereo = 0;      // -1 left .. 1 right, the non-positional part
  float minDistance = 1;    // m
  float maxDistance = 500;  // m
};

// Logarithmic rolloff: 1 up to minDistance, then minDistance / distance, held at its maxDistance
// value beyond that.
float DistanceAttenuation(float distance, float minDistance, float maxDistance);
// Balance law: 0 leaves both channels at 1; -1 is the left channel alone, +1 the right alone.
StereoGains PanGains(float pan);
// Gains of a source heard by `listener`. Without a listener the positional part is silent.
StereoGains SourceGains(const SpatialSource& source, const ListenerPose* listener);

}  // namespace engine
