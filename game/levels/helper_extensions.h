#pragma once
// Vectors and rotations to the number strings of level files and back.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"

namespace game {

class HelperExtensions {
 public:
  static constexpr int kDecimals = 4;  // decimals written into level files

  static std::vector<std::string> ToArray(const engine::Vector3& v);     // x, y, z
  static std::vector<std::string> ToArray(const engine::Quaternion& q);  // x, y, z, w

  // None or fewer than 2 strings: `fallback`; 3: (x, y, z); 2 or more than 3: (first, second, 0).
  // A string that is not an invariant number reads as 0 (the reader refuses such files before this).
  static engine::Vector3 ToVector3(const std::optional<std::vector<std::string>>& values,
                                   const engine::Vector3& fallback = engine::Vector3::Zero());
  // None or fewer than 4 strings: no rotation; otherwise the first four as x, y, z, w.
  static engine::Quaternion ToQuaternion(const std::optional<std::vector<std::string>>& values);

  static engine::Vector3 AddX(engine::Vector3 v, float amount) { return {v.x + amount, v.y, v.z}; }
  static engine::Vector3 AddY(engine::Vector3 v, float amount) { return {v.x, v.y + amount, v.z}; }
  static engine::Vector3 AddZ(engine::Vector3 v, float amount) { return {v.x, v.y, v.z + amount}; }
};

}  // namespace game
