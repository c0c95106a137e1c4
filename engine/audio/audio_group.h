#pragma once
// Volume groups: the settings menu has one slider per group, and the master volume scales both.
namespace engine {

enum class AudioGroup { kSound, kMusic };
inline constexpr int kAudioGroupCount = 2;

}  // namespace engine
