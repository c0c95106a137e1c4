#pragma once
// The last stage of the master bus: keeps the stereo mix below full scale however many loud voices
// pile up (a hard crash on top of the engine and the skid), so the output never clips.
//
// Both channels share one gain. It drops at once to whatever keeps the louder channel at
// `threshold` (a peak is never let through) and recovers toward 1 with the time constant `release`,
// so the quieter sound around a peak is not pumped sample by sample. Below the threshold, with the
// gain recovered, samples pass bit for bit.
namespace engine {

class SoftLimiter {
 public:
  float threshold = 0.89f;  // linear, of full scale (-1 dBFS)
  float release = 0.04f;    // s, time constant of the gain's return to 1

  // Limits `frames` interleaved stereo frames in place, at `sampleRate` Hz.
  void Process(float* lr, int frames, int sampleRate);
  // Current gain, 0..1 (1: not limiting).
  float gain() const { return 1.0f - reduction_; }

 private:
  float reduction_ = 0.0f;  // 1 - gain
};

}  // namespace engine
