/*
 * Typed reads and writes of the player's store go through here: an accessor takes the key name,
 * and except in ReadOr the fallback, from the key struct. ReadIndex and ReadConsent build on those
 * accessors and check the result before handing it out, because a stored number or text need not
 * fit what the caller does with it.
 */
#include "game/flow/player_data.h"

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/storage/key_value_store.h"

namespace game {

int Read(const engine::KeyValueStore& store, const IntKey& key) {
  return store.GetInt(key.name.view(), key.absent);
}
float Read(const engine::KeyValueStore& store, const FloatKey& key) {
  return store.GetFloat(key.name.view(), key.absent);
}
std::string Read(const engine::KeyValueStore& store, const StringKey& key) {
  return store.GetString(key.name.view(), key.absent);
}
int ReadOr(const engine::KeyValueStore& store, const IntKey& key, int absent) {
  return store.GetInt(key.name.view(), absent);
}

void Write(engine::KeyValueStore& store, const IntKey& key, int value) {
  store.SetInt(key.name.view(), value);
}
void Write(engine::KeyValueStore& store, const FloatKey& key, float value) {
  store.SetFloat(key.name.view(), value);
}
void Write(engine::KeyValueStore& store, const StringKey& key, std::string_view value) {
  store.SetString(key.name.view(), value);
}

bool Has(const engine::KeyValueStore& store, const KeyName& key) {
  return store.HasKey(key.view());
}
void Delete(engine::KeyValueStore& store, const KeyName& key) {
  store.DeleteKey(key.view());
}

// With 5 entries a stored 4 is returned as it is, while 5 or -1 gives 0. The count is tested first
// so that an empty list is reported as an error of its own.
int ReadIndex(const engine::KeyValueStore& store, const IntKey& key, int count) {
  const int value = Read(store, key);
  if (count <= 0) {
    engine::Log::Error("player data: {0} indexes an empty list; using 0", key.name.view());
    return 0;
  }
  if (value >= 0 && value < count) return value;
  engine::Log::Warning("player data: {0} = {1} is outside 0..{2}; using 0", key.name.view(), value, count - 1);
  return 0;
}

std::optional<bool> ReadConsent(const engine::KeyValueStore& store) {
  // Presence is tested before reading, since Read alone cannot tell a missing key from stored text
  // equal to the fallback.
  if (!Has(store, keys::kUseUserContent)) return std::nullopt;
  const std::string text = Read(store, keys::kUseUserContent);
  if (std::optional<bool> consent = engine::ParseBool(text)) return consent;
  engine::Log::Warning("player data: {0} = '{1}' is not a boolean; reading it as no consent",
                       keys::kUseUserContent.name.view(), text);
  return false;
}

}  // namespace game
