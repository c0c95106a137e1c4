/*
 * Turns vectors and rotations into lists of number strings and back. Writing goes through Text,
 * which rounds to kDecimals, and reading through Number, so a value comes back rounded: 0.123456
 * is written as "0.1235".
 */
#include "game/levels/helper_extensions.h"

#include "engine/core/number_text.h"
#include "game/levels/game_utils.h"

namespace game {

namespace {
float Number(const std::string& text) {
  return engine::ParseFloat(text).value_or(0.0f);
}
std::string Text(float v) {
  return GameUtils::RoundDecimalsString(v, HelperExtensions::kDecimals);
}
}  // namespace

std::vector<std::string> HelperExtensions::ToArray(const engine::Vector3& v) {
  return {Text(v.x), Text(v.y), Text(v.z)};
}

std::vector<std::string> HelperExtensions::ToArray(const engine::Quaternion& q) {
  // The order must stay in step with the indexes ToQuaternion reads, w last.
  return {Text(q.x), Text(q.y), Text(q.z), Text(q.w)};
}

engine::Vector3 HelperExtensions::ToVector3(const std::optional<std::vector<std::string>>& values,
                                            const engine::Vector3& fallback) {
  if (!values || values->size() < 2) return fallback;
  const std::vector<std::string>& v = *values;
  if (v.size() == 3) return {Number(v[0]), Number(v[1]), Number(v[2])};
  return {Number(v[0]), Number(v[1]), 0.0f};
}

engine::Quaternion HelperExtensions::ToQuaternion(const std::optional<std::vector<std::string>>& values) {
  if (!values || values->size() < 4) return engine::Quaternion::Identity();
  const std::vector<std::string>& v = *values;
  // Strings past the fourth are ignored, and the components are passed on as read, without
  // normalising here.
  return {Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])};
}

}  // namespace game
