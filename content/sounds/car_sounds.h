#pragma once
// Every car sound other than the engine loops, synthesised: turbo and boost, backfires, starting
// and stopping, tyres per surface, impacts, scraping, suspension, glass and wind.
//
// Each maker is deterministic in its seed and returns a mono clip at `sampleRate`. Loops (marked
// below) repeat with no click; one-shots start and end at rest.
#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace content {

// Surfaces with a sound of their own.
enum class TyreSurface { Asphalt = 0, Gravel = 1, Dirt = 2, Sand = 3 };
inline constexpr int kTyreSurfaceCount = 4;

// How hard: impacts, suspension thumps, breaking glass (easy, medium, hard).
enum class SoundStrength { Light = 0, Medium = 1, Heavy = 2 };
inline constexpr int kSoundStrengthCount = 3;

const char* SurfaceName(TyreSurface surface);      // "asphalt", ...
const char* StrengthName(SoundStrength strength);  // "light", "medium", "heavy"

// Loop: the turbo's whistle, a thin tone with a slight wobble (about 3.2 kHz at pitch 1).
engine::AudioClip MakeTurboWhistle(std::uint64_t seed, int sampleRate = 48000);
// A blow-off valve venting: a hiss burst that darkens as it fades, with a falling whistle.
engine::AudioClip MakeTurboBlowOff(std::uint64_t seed, int sampleRate = 48000);
// Loop: the rush of boost, a hiss.
engine::AudioClip MakeBoost(std::uint64_t seed, int sampleRate = 48000);
// Exhaust pops: variant 0 one bang, 1 a double pop, 2 a crackle. Other variants log an error and
// give variant 0.
engine::AudioClip MakeBackfire(int variant, std::uint64_t seed, int sampleRate = 48000);
// The starter cranking against compression, then the engine catching, flaring and settling to idle.
engine::AudioClip MakeStarter(int cylinders, std::uint64_t seed, int sampleRate = 48000);
// The engine stopping from idle: a sputter down with misfires and a last rock on its mounts.
engine::AudioClip MakeEngineStop(int cylinders, std::uint64_t seed, int sampleRate = 48000);
// Loop: rolling. Asphalt a low rumble; gravel, dirt and sand granular crunch of rising softness.
engine::AudioClip MakeTyreRoll(TyreSurface surface, std::uint64_t seed, int sampleRate = 48000);
// Loop: skidding. Asphalt a wobbling squeal; loose surfaces a brighter spray of grains and hiss.
engine::AudioClip MakeTyreSkid(TyreSurface surface, std::uint64_t seed, int sampleRate = 48000);
// A knock (light), a thud with rattle (medium), a crunch with ringing metal (heavy).
engine::AudioClip MakeImpact(SoundStrength strength, std::uint64_t seed, int sampleRate = 48000);
// Loop: metal grinding along something.
engine::AudioClip MakeScrape(std::uint64_t seed, int sampleRate = 48000);
// The suspension hitting its travel: a low thump, with a clunk and rattle when heavy.
engine::AudioClip MakeSuspensionThump(SoundStrength strength, std::uint64_t seed, int sampleRate = 48000);
// A pane breaking: a crack, then tinkling shards; more, longer and louder with strength.
engine::AudioClip MakeGlassShards(SoundStrength strength, std::uint64_t seed, int sampleRate = 48000);
// Loop: wind, low-passed noise in slow gusts.
engine::AudioClip MakeWind(std::uint64_t seed, int sampleRate = 48000);

}  // namespace content
