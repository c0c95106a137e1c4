// Feeds arbitrary bytes to every reader of our content files. The first byte picks the reader, the
// rest is the file; scripts/fuzz.sh seeds the corpus with the shipped files behind their byte.
// A reader may refuse anything, but must never crash, hang or leak, and must say why it refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/input_axis.h"
#include "engine/input/scripted_input_source.h"
#include "game/vehicle/car_tuning.h"
#include "game/vehicle/scripted_car_control.h"

namespace {

enum Reader : std::uint8_t { kCar, kDrive, kInput, kAxes, kReaderCount };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);  // millions of refusals; the fuzzer's own output is what counts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % kReaderCount) {
    case kCar:
      game::ParseCarTuning(text, "fuzz.json");
      break;
    case kDrive:
      game::ParseDriveScript(text, "fuzz.json");
      break;
    case kInput: {
      engine::ScriptedInputSource source;
      source.Load(text, "fuzz.json");
      break;
    }
    case kAxes:
      engine::ParseInputAxes(text, "fuzz.json");
      break;
  }
  return 0;
}
