#pragma once
// The menu's music, synthesised at start-up like every sound of the game: short seamless loops of a
// soft pad, a bass line and an arpeggio over four chords. Copy a progression to add a track.
#include <vector>

#include "engine/audio/audio_clip.h"

namespace content {

// The menu's tracks (two), each a loop of a few bars, mono.
std::vector<engine::AudioClip> MakeMenuMusic(int sampleRate = 32000);

}  // namespace content
