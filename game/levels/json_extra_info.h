#pragma once
// Key/value pairs of a level or of one placed object, with typed queries. Numbers are read in the
// invariant format whatever the device's locale: files are written that way.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "game/levels/level_json.h"

namespace game {

class JSONExtraInfo : public engine::Component {
 public:
  std::optional<std::vector<LevelJSONExtraInfo>> extraInfo;

  void InitExtraInfo(const std::vector<LevelJSONExtraInfo>& pairs) { extraInfo = pairs; }
  std::vector<LevelJSONExtraInfo> GetAllExtraInfo() const {
    return extraInfo.value_or(std::vector<LevelJSONExtraInfo>{});
  }
  // The first pair with exactly that id.
  std::optional<LevelJSONExtraInfo> GetExtraInfo(std::string_view extraInfoID) const;
  std::optional<int> GetInt(std::string_view extraInfoID) const;
  std::optional<double> GetDouble(std::string_view extraInfoID) const;
  std::optional<float> GetFloat(std::string_view extraInfoID) const;
  std::optional<std::string> GetString(std::string_view extraInfoID) const;
};

}  // namespace game
