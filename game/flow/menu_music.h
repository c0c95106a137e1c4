#pragma once
// The menu's music: one of its tracks, chosen at random when the menu starts, played on the audio
// source of its own object (which the scene puts in the music group, so the music slider sets it).
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace game {

class SoundMusicManager : public engine::Component {
 public:
  std::vector<engine::AudioClip> Musics;

  int playing() const { return playing_; }  // index into Musics; -1 before start or without tracks
  void OnStart() override;

 private:
  int playing_ = -1;
};

}  // namespace game
