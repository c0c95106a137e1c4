#pragma once
// Procedural sounds made at start-up: no audio files ship with the game. Each function builds a
// clip from a few lines of synthesis; copy one to add a sound.
#include "engine/audio/audio_clip.h"

namespace content {

// A soft two-note chime (0.6 s): played when a scene is ready to drive.
engine::AudioClip MakeReadyChime(int sampleRate = 48000);

}  // namespace content
