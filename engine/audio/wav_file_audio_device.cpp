/*
 * Opens the recording as two-channel WAV, at the same rate that clocks the frames.
 */
#include "engine/audio/wav_file_audio_device.h"

namespace engine {

WavFileAudioDevice::WavFileAudioDevice(const std::filesystem::path& path, int sampleRate, WavSampleFormat format)
    : rate_(sampleRate), clock_(sampleRate) {
  writer_.Open(path, sampleRate, 2, format);
}

}  // namespace engine
