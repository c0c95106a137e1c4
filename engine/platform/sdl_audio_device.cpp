#include "engine/platform/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {

void SDLCALL Callback(void* user, Uint8* stream, int bytes) {
  static_cast<SdlAudioDevice*>(user)->Drain(reinterpret_cast<float*>(stream),
                                            bytes / static_cast<int>(2 * sizeof(float)));
}

constexpr int kCallbackFrames = 1024;  // about 21 ms at 48 kHz

// ALSA prints its own complaints to stderr (a dozen lines on a machine with no sound card) before
// SDL gets to say "no device". The library is the one SDL loads, so its handler can be quietened
// through the same handle; our one warning below says what matters.
void SDLCALL QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;  // no ALSA here: nothing to quieten
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
  // Kept loaded: SDL shares this copy, and the handler must outlive it.
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int sampleRate, float latency) {
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("audio: no audio device ({0}); playing silently", SDL_GetError());
    return nullptr;
  }
  // SDL opens devices paused: the callback cannot run before the first Submit, so the ring can be
  // sized from what the device granted.
  auto holder = std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice());
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kCallbackFrames;
  want.callback = Callback;
  want.userdata = holder.get();
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    Log::Warning("audio: no audio device ({0}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  holder->device_ = id;
  holder->rate_ = have.freq;
  holder->target_ = std::max(2 * static_cast<int>(have.samples), static_cast<int>(latency * have.freq));
  holder->ring_ = std::make_unique<AudioRingBuffer>(2 * holder->target_ + have.samples);
  Log::Info("audio: output at {0} Hz through {1}, {2} frames queued", have.freq, SDL_GetCurrentAudioDriver(),
            holder->target_);
  return holder;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

int SdlAudioDevice::FramesWanted(float) {
  return std::clamp(target_ - ring_->available(), 0, ring_->space());
}

void SdlAudioDevice::Submit(const float* stereo, int frames) {
  ring_->Write(stereo, frames);
  if (!started_.load() && device_ != 0) {
    started_.store(true);
    SDL_PauseAudioDevice(device_, 0);
  }
}

void SdlAudioDevice::Drain(float* out, int frames) {
  const int got = ring_->Read(out, frames);
  if (got < frames) {
    std::memset(out + 2 * got, 0, sizeof(float) * 2 * static_cast<size_t>(frames - got));
    if (started_) underruns_.fetch_add(1);
  }
}

}  // namespace engine
