/*
 * Pairs the JSON keys of a level file with the fields of its records, from the "levels" array down
 * to objects, whose "c" holds further objects, so changing a key here changes the file format.
 */
#include "game/levels/level_json.h"

#include "engine/json/json_archive.h"

namespace game {

void Describe(engine::JsonArchive& a, LevelJSONExtraInfo& e) {
  a.Field("id", e.id);
  a.Field("val", e.val);
}

void Describe(engine::JsonArchive& a, LevelJSONGameObject& o) {
  a.Field("pos", o.pos);
  a.Field("rot", o.rot);
  a.Field("sc", o.sc);
  a.Field("n", o.n);
  a.Field("c", o.c);
  a.Field("ex", o.ex);
}

void Describe(engine::JsonArchive& a, LevelJSON& l) {
  a.Field("level", l.level);
  a.Field("objects", l.objects);
  a.Field("ex", l.ex);
}

void Describe(engine::JsonArchive& a, LevelJSONData& d) {
  a.Field("levels", d.levels);
}

}  // namespace game
