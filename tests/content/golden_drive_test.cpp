// One shipped drive, its whole telemetry reduced to one hash that is checked in. The same drive must
// give the same bytes on every build, compiler and machine we ship; the hash changes only with a
// deliberate change to the physics or the car, in the same commit (docs/architecture.md, "Golden
// drive"). The run is the app's
//   crumple --headless --scene proving-ground --drive content/drives/drift.json --telemetry out.jsonl
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "content/content.h"
#include "content/scenes/proving_ground.h"
#include "content/vehicles/drive_session.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace content {
namespace {

// The checked-in hash of the drive below. To refresh it after a deliberate physics change, copy the
// value the failing test prints here.
constexpr std::uint64_t kGoldenDriftHash = 0x042168a3d98fe8e5ULL;
constexpr const char* kDrive = "drift";

// FNV-1a, 64 bit: small, fixed, and the same on every platform.
struct Fnv1a {
  std::uint64_t value = 0xcbf29ce484222325ULL;
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      value ^= static_cast<unsigned char>(c);
      value *= 0x100000001b3ULL;
    }
  }
};

struct GoldenRun {
  std::uint64_t hash = 0;
  int rows = 0;
  std::string lastLine;
};

// The telemetry lines as the app writes them, one per physics step, each ended by a newline.
GoldenRun DriveAndHash() {
  GoldenRun run;
  Fnv1a hash;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(runtime);
  DriveSession session;
  session.Prepare(runtime,
                  {std::filesystem::path(ContentDir()) / "drives" / (std::string(kDrive) + ".json"), {}, 1, {}});
  EXPECT_TRUE(runtime.LoadScene("proving-ground"));
  EXPECT_TRUE(session.Attach(runtime));
  game::CarController* car = FindPadCar(runtime);
  if (!car || !session.script()) return run;
  auto& telemetry = car->object().AddComponent<game::VehicleTelemetry>();
  telemetry.OnRow = [&](const game::TelemetryRow& r) {
    run.lastLine = game::TelemetryLine(r);
    hash.Add(run.lastLine);
    hash.Add("\n");
    ++run.rows;
  };
  const int frames = static_cast<int>(std::ceil((session.script()->duration() + 1.0f) / 0.02f));
  for (int i = 0; i < frames; ++i) runtime.Frame(0.02f);
  run.hash = hash.value;
  return run;
}

std::string Hex(std::uint64_t v) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(GoldenDrive, TheDriftDriveGivesTheCheckedInTelemetry) {
  engine::LogCapture cap;
  const GoldenRun first = DriveAndHash();
  ASSERT_GT(first.rows, 400) << "the drive ran";
  const GoldenRun again = DriveAndHash();
  ASSERT_EQ(Hex(again.hash), Hex(first.hash)) << "two runs in one process differ: something outside the runtime "
                                                 "or in address order takes part in the drive";
  EXPECT_EQ(Hex(first.hash), Hex(kGoldenDriftHash))
      << "The " << kDrive << " drive's telemetry changed (" << first.rows << " rows, last: " << first.lastLine
      << ").\nOnly a deliberate physics or car change may do that. If it is one, set kGoldenDriftHash in "
         "tests/content/golden_drive_test.cpp to "
      << Hex(first.hash) << " in the same commit.";
}

}  // namespace
}  // namespace content
