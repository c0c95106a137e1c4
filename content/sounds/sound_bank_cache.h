#pragma once
// The bank's rendered clips on disk, so that every start after the first reads them (a few ms)
// instead of rendering them (about 0.2 s).
//
// One file, native byte order: "CRSB", the file format, SoundBank::kRecipeVersion, the sample rate
// and the clip count (u32 each), then per clip its name (u32 length, bytes), u8 loop, f32 base rpm,
// u64 sample count and the f32 samples; last a u64 FNV-1a of every byte before it.
#include <filesystem>
#include <optional>
#include <string>

#include "content/sounds/sound_bank.h"

namespace content {

inline constexpr const char* kSoundBankCacheFileName = "sound_bank.bin";

// False, with why, when the file cannot be written. Writes a temporary file beside it and renames it
// over the old one, so a reader never sees half a file.
bool SaveSoundBank(const SoundBank& bank, const std::filesystem::path& file, std::string& why);

// The stored clips; none, with why, when the file is missing, damaged, or of another recipe version
// or sample rate.
std::optional<SoundBank::StoredClips> LoadSoundBank(const std::filesystem::path& file, std::string& why);

// The bank from `file`, rendered and written there when the file is missing, damaged or stale (one
// log line says which). Safe on any thread: it touches nothing but its own bank and the file.
std::shared_ptr<SoundBank> LoadOrBuildSoundBank(const std::filesystem::path& file);

}  // namespace content
