#pragma once
// Quality levels the player picks between (and the game picks for a device): what each costs the GPU.
// The RenderSystem owns one (RenderSystem::quality); the backend applies the current level each frame.
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
  std::string name;
  bool shadows = true;
  int shadowMapSize = 2048;   // texels per side
  float shadowDistance = 60;  // shadows are drawn up to this far from the camera (m)
  bool softShadows = true;    // filtered edges; off: one sample
  int msaa = 4;               // samples per pixel; 1 = off
  float resolutionScale = 1;  // 3D scene resolution relative to the screen (0.25..1); UI stays sharp
  int pixelLightCount = 8;    // point and spot lights lit per frame, nearest and brightest first (0..8)
  bool pixelLighting = true;  // off: light worked out per vertex (a fraction of the cost on weak and
                              // software GPUs); surfaces then receive no shadows
};

class QualitySettings {
 public:
  // Frames per second the windowed loop paces itself to; -1 follows the display (vsync).
  int targetFrameRate = -1;

  // Low, Medium, High; High is current.
  QualitySettings();

  int levelCount() const { return static_cast<int>(levels_.size()); }
  std::vector<std::string> names() const;
  int level() const { return current_; }
  // An index out of range logs an error and keeps the current level.
  void SetLevel(int index);
  // By name; unknown names log an error. Returns whether the level changed to it.
  bool SetLevel(const std::string& name);
  const QualityLevel& current() const { return levels_[static_cast<size_t>(current_)]; }
  QualityLevel& level(int index);
  // Replaces the table; an empty table is refused. The current level is clamped into it.
  void SetLevels(std::vector<QualityLevel> levels);

 private:
  std::vector<QualityLevel> levels_;
  int current_ = 0;
};

}  // namespace engine
