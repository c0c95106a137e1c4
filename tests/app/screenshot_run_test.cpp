// A screenshot run draws only the frame it saves; what it simulates is the headless run's, to the bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/options.h"

namespace app {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ScreenshotRun, TelemetryEqualsTheHeadlessRun) {
  // One folder per process: engineers and sanitizer builds run this test side by side.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "crumple_screenshot_run_test";
  dir += std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  struct Drive {
    const char* scene;
    const char* file;
  };
  // A slide (tyres at their limit, effects and sound busy) and a crash (damage, debris).
  const Drive drives[] = {{"proving-ground", "content/drives/drift.json"},
                          {"proving-ground", "content/drives/crash_wall_50.json"}};
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.file);
    Options options;
    options.frames = 300;
    options.scene = d.scene;
    options.driveFile = d.file;
    options.quiet = true;
    options.windowWidth = 320, options.windowHeight = 180;

    Options headless = options;
    headless.headless = true;
    headless.dataDir = dir / "headless";
    headless.telemetryFile = dir / "headless.jsonl";
    ASSERT_EQ(app::Run(headless), 0);

    Options shot = options;
    shot.dataDir = dir / "shot";
    shot.telemetryFile = dir / "shot.jsonl";
    shot.screenshot = dir / "shot.png";
    ASSERT_EQ(app::Run(shot), 0);

    const std::string expected = ReadAll(headless.telemetryFile);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(ReadAll(shot.telemetryFile) == expected) << "the screenshot run simulated another drive";
    EXPECT_TRUE(std::filesystem::exists(shot.screenshot));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
