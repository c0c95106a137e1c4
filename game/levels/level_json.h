#pragma once
// The records of a level file: a file holds a block of consecutive levels, a level a tree of placed
// objects and free key/value pairs. Numbers in "pos", "rot" and "sc" are invariant decimal strings.
#include <optional>
#include <string>
#include <vector>

namespace engine {
class JsonArchive;
}

namespace game {

struct LevelJSONExtraInfo {
  std::string id;
  std::string val;  // numbers are stored as text
  bool operator==(const LevelJSONExtraInfo&) const = default;
};

struct LevelJSONGameObject {
  // Absent arrays stay absent when the object is written back: a missing "sc" means scale 1.
  std::optional<std::vector<std::string>> pos;  // local position x, y, z
  std::optional<std::vector<std::string>> rot;  // local rotation x, y, z, w
  std::optional<std::vector<std::string>> sc;   // local scale x, y, z
  std::string n;                                // template id
  std::vector<LevelJSONGameObject> c;           // children, placed relative to this object
  std::vector<LevelJSONExtraInfo> ex;
  bool operator==(const LevelJSONGameObject&) const = default;
};

struct LevelJSON {
  int level = 0;  // rewritten on renumbering; the position in the file decides the number
  std::vector<LevelJSONGameObject> objects;
  std::vector<LevelJSONExtraInfo> ex;
  bool operator==(const LevelJSON&) const = default;
};

struct LevelJSONData {
  std::optional<std::vector<LevelJSON>> levels;  // nullopt: the file has no "levels" array
};

void Describe(engine::JsonArchive& a, LevelJSONExtraInfo& e);
void Describe(engine::JsonArchive& a, LevelJSONGameObject& o);
void Describe(engine::JsonArchive& a, LevelJSON& l);
void Describe(engine::JsonArchive& a, LevelJSONData& d);

}  // namespace game
