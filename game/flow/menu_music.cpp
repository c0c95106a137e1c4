#include "game/flow/menu_music.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void SoundMusicManager::OnStart() {
  auto* source = GetComponent<engine::AudioSource>();
  if (!source) {
    engine::Log::Error("[{0}] SoundMusicManager without AudioSource", object().name());
    return;
  }
  if (Musics.empty()) return;
  // From the effects' stream: which track plays never changes a seeded run.
  playing_ = runtime().effectSeeds().Range(0, static_cast<int>(Musics.size()));
  source->clip = Musics[static_cast<size_t>(playing_)];
  source->Play();
}

}  // namespace game
