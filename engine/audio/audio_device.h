#pragma once
// Where the mix goes. Each frame the AudioSystem asks the device how many stereo frames it wants,
// mixes that many on the main thread and submits them. Devices: NullAudioDevice (time passes in
// silence), WavFileAudioDevice (records the mix), SdlAudioDevice in engine/platform (speakers).
namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Output rate in frames per second; the mixer runs at it.
  virtual int sampleRate() const = 0;
  // Stereo frames to mix now, given the real length of the frame (s).
  virtual int FramesWanted(float realDeltaTime) = 0;
  // L R interleaved.
  virtual void Submit(const float* stereo, int frames) = 0;
};

// Mixes exactly frameDt x rate frames per frame (the remainder carries over), so a run with a fixed
// frame time mixes the same frames every time.
class ClockedFrames {
 public:
  explicit ClockedFrames(int sampleRate) : rate_(sampleRate) {}
  int Take(float realDeltaTime) {
    owed_ += static_cast<double>(realDeltaTime > 0 ? realDeltaTime : 0) * rate_;
    const int n = static_cast<int>(owed_);
    owed_ -= n;
    return n;
  }

 private:
  int rate_;
  double owed_ = 0;
};

}  // namespace engine
