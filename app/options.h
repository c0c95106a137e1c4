#pragma once
// Command-line flags of `crumple`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/level_command.h"

namespace app {

struct Options {
  bool headless = false;               // no window, null renderer, no audio device
  std::optional<std::int64_t> frames;  // stop after this many frames
  std::uint64_t seed = 0;              // seed of the engine's random stream
  std::filesystem::path dataDir;       // saved data; empty = the platform default
  std::string scene;                   // start here (index or name) instead of the boot scene
  float frameDt = 1.0f / 60.0f;        // fixed frame time of headless and screenshot runs (s)
  std::filesystem::path screenshot;    // write a PNG of the last frame (--frames, default 60) and exit
  int windowWidth = 1280;              // window size (px)
  int windowHeight = 720;
  std::filesystem::path inputFile;     // a scripted input timeline instead of (or with) the devices
  bool mobile = false;                 // play the phone layout: mobile platform, mouse as touch
  std::filesystem::path audioOut;      // also write the mixed sound to this WAV file
  std::filesystem::path driveFile;     // a drive file (JSON control keys) drives the car
  std::filesystem::path telemetryFile; // the car's telemetry, one JSON line per row
  int telemetryEvery = 1;              // physics steps per telemetry row
  std::string car;                     // car on the proving ground (default: the drive's, else Hatch)
  bool autopilot = false;              // a race driver takes the player's car
  bool onFoot = false;                 // start on foot by the car where the scene offers it
  std::optional<int> quality;          // graphics quality level (0 Low, 1 Medium, 2 High), stored for later runs
  std::optional<LevelCommand> levels;  // --levels: a level-store command instead of the game
  std::filesystem::path levelsDir;     // level files of --levels, the runner demo, the editor; empty: the checkout's
  int editLevel = 0;                   // --edit-level: open this level in the level editor
  std::optional<int> careerLevel;      // --level: written to "CurrentLevel" before the first scene
  bool quiet = false;                  // log errors only
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the flags were good
};

ParseResult ParseOptions(std::span<const std::string_view> args);
std::string Usage();

}  // namespace app
