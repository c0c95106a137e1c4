/*
 * Finds pairs by id and converts their text on demand. The typed queries go through GetExtraInfo
 * and parse what it finds, so no converted value is kept and a change to extraInfo shows in the
 * next query.
 */
#include "game/levels/json_extra_info.h"

#include "engine/core/number_text.h"

namespace game {

std::optional<LevelJSONExtraInfo> JSONExtraInfo::GetExtraInfo(std::string_view extraInfoID) const {
  if (!extraInfo) return std::nullopt;
  // With duplicate ids the earlier pair hides the later ones.
  for (const LevelJSONExtraInfo& pair : *extraInfo)
    if (pair.id == extraInfoID) return pair;
  return std::nullopt;
}

std::optional<int> JSONExtraInfo::GetInt(std::string_view extraInfoID) const {
  std::optional<LevelJSONExtraInfo> pair = GetExtraInfo(extraInfoID);
  // An absent id and text that does not parse give the same empty result; GetString can tell them
  // apart.
  return pair ? engine::ParseInt(pair->val) : std::nullopt;
}

std::optional<double> JSONExtraInfo::GetDouble(std::string_view extraInfoID) const {
  std::optional<LevelJSONExtraInfo> pair = GetExtraInfo(extraInfoID);
  return pair ? engine::ParseDouble(pair->val) : std::nullopt;
}

std::optional<float> JSONExtraInfo::GetFloat(std::string_view extraInfoID) const {
  std::optional<LevelJSONExtraInfo> pair = GetExtraInfo(extraInfoID);
  return pair ? engine::ParseFloat(pair->val) : std::nullopt;
}

std::optional<std::string> JSONExtraInfo::GetString(std::string_view extraInfoID) const {
  std::optional<LevelJSONExtraInfo> pair = GetExtraInfo(extraInfoID);
  if (!pair) return std::nullopt;
  return pair->val;
}

}  // namespace game
