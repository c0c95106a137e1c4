/*
 * Turns the command line into an Options value and holds the usage text. One loop walks the words
 * from left to right; a flag with a value takes the next word by moving the shared index on, and
 * --levels lends that index to ParseLevelCommand. The first bad flag or value sets the error and
 * ends the loop, leaving the options half filled, so callers must check the error before they use
 * them.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/core/format.h"
#include "engine/core/number_text.h"

namespace app {

// The defaults quoted here are typed by hand: keep them in step with Options and with the frame
// defaults in Run.
std::string Usage() {
  return "usage: crumple [options]\n"
         "  --headless          run without a window (null renderer, no audio device)\n"
         "  --frames N          stop after N frames\n"
         "  --seed S            seed of the random stream (same flags and seed, same run)\n"
         "  --data-dir DIR      where saved player data lives (default $XDG_DATA_HOME/crumple)\n"
         "  --scene N|NAME      start in this scene instead of the boot scene\n"
         "  --frame-dt SECONDS  frame time of headless and screenshot runs (default 1/60)\n"
         "  --screenshot FILE   write a PNG of the last frame (--frames N, default 60) and exit;\n"
         "                      works without a display\n"
         "  --window WxH        window size in pixels (default 1280x720)\n"
         "  --input FILE        play a scripted input timeline (JSON)\n"
         "  --mobile            play the phone layout: touch controls, the mouse acts as a finger\n"
         "  --audio-out FILE    also write the mixed sound to a WAV file\n"
         "  --drive FILE        drive the proving-ground car with a drive file (JSON control keys)\n"
         "  --telemetry FILE    write the car's telemetry, one JSON line per physics step\n"
         "  --telemetry-every N one telemetry line every N physics steps (default 1)\n"
         "  --car NAME          the car on the proving ground (default: the drive file's, else Hatch)\n"
         "  --autopilot         a race driver takes the player's car on the scene's nearest route\n"
         "  --on-foot           start on foot by the car (free-drive): walk up, F gets in and out\n"
         "  --quality LEVEL     graphics quality low, medium or high, kept for later runs\n"
         "                      (default: the kept one, else low on a software renderer)\n"
         "  --levels count | read N | write N FILE | delete N\n"
         "                      the level files: print JSON and exit\n"
         "  --levels-dir DIR    level files of --levels, the runner demo and the level editor\n"
         "                      (default content/resources/LevelForge of the checkout)\n"
         "  --edit-level N      open level N in the level editor (scene level-editor)\n"
         "  --store ask|approve|decline|fail\n"
         "                      how purchases are answered (default ask: a confirmation)\n"
         "  --offline           play a device with no network\n"
         "  --level N           play career level N (0-based; scene career unless --scene)\n"
         "  --quiet             log errors only\n"
         "  --help              this text\n";
}

// Text values are copied into the options, so args need not outlive the call. A value flag given
// twice keeps the later value.
ParseResult ParseOptions(std::span<const std::string_view> args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = args[i];
    // Takes the next word even if it begins with a dash, so `--frames -5` is reported as a bad
    // value, not a missing one.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) {
        r.error = engine::Format("{0} needs a value", flag);
        return std::nullopt;
      }
      return args[++i];
    };
    // This just records the message; the branch must still break out of the loop.
    auto bad = [&](std::string_view v) { r.error = engine::Format("bad value for {0}: '{1}'", flag, v); };
    // The flag's value as a whole number in [lo, hi]; none, with the error set, otherwise.
    auto intValue = [&](int lo, int hi) -> std::optional<int> {
      // Both bounds are inclusive. The error is already set when this returns none, so callers
      // simply break.
      auto v = value();
      if (!v) return std::nullopt;
      auto n = engine::ParseInt(*v);
      if (!n || *n < lo || *n > hi) {
        bad(*v);
        return std::nullopt;
      }
      return n;
    };

    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--quiet") {
      o.quiet = true;
    } else if (flag == "--offline") {
      o.offline = true;
    } else if (flag == "--store") {
      auto v = value();
      if (!v) break;
      if (*v != "ask" && *v != "approve" && *v != "decline" && *v != "fail") {
        bad(*v);
        break;
      }
      o.storeAnswer = std::string(*v);
    } else if (flag == "--autopilot") {
      o.autopilot = true;
    } else if (flag == "--on-foot") {
      o.onFoot = true;
    } else if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--levels") {
      // On success i rests on the command's last word and the loop's ++i moves past it.
      o.levels = ParseLevelCommand(args, i, r.error);
      if (!o.levels) break;
    } else if (flag == "--edit-level") {
      auto n = intValue(1, std::numeric_limits<int>::max());
      if (!n) break;
      o.editLevel = *n;
      // Fills in a scene if none is set yet, so an earlier --scene stays and a later one
      // overwrites this. With both --edit-level and --level, the first of them picks the scene.
      if (o.scene.empty()) o.scene = "level-editor";
    } else if (flag == "--level") {
      // Career levels count from 0, so the field is optional to tell level 0 from no flag.
      auto n = intValue(0, std::numeric_limits<int>::max());
      if (!n) break;
      o.careerLevel = *n;
      if (o.scene.empty()) o.scene = "career";
    } else if (flag == "--levels-dir") {
      auto v = value();
      if (!v) break;
      // An empty path in Options means the default folder, so an empty value is refused, not taken
      // as if the flag were absent.
      if (v->empty()) {
        bad(*v);
        break;
      }
      o.levelsDir = std::filesystem::path(std::string(*v));
    } else if (flag == "--frames") {
      // Zero is allowed and differs from no flag: a headless run then plays no frames instead of
      // its default number.
      auto n = intValue(0, std::numeric_limits<int>::max());
      if (!n) break;
      o.frames = *n;
    } else if (flag == "--seed") {
      auto v = value();
      if (!v) break;
      std::uint64_t seed = 0;
      // from_chars covers the full 64-bit range and reports overflow through ec. It stops at the
      // first character that does not fit, so the end check is what refuses "12x".
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
      if (v->empty() || ec != std::errc() || end != v->data() + v->size()) {
        bad(*v);
        break;
      }
      o.seed = seed;
    } else if (flag == "--data-dir") {
      auto v = value();
      if (!v) break;
      if (v->empty()) {
        bad(*v);
        break;
      }
      o.dataDir = std::filesystem::path(std::string(*v));
    } else if (flag == "--drive" || flag == "--telemetry" || flag == "--car") {
      auto v = value();
      if (!v) break;
      if (v->empty()) {
        bad(*v);
        break;
      }
      if (flag == "--car")
        o.car = std::string(*v);
      else
        (flag == "--drive" ? o.driveFile : o.telemetryFile) = std::filesystem::path(std::string(*v));
    } else if (flag == "--telemetry-every") {
      auto n = intValue(1, 1000000);
      if (!n) break;
      o.telemetryEvery = *n;
    } else if (flag == "--screenshot" || flag == "--input" || flag == "--audio-out") {
      auto v = value();
      if (!v) break;
      if (v->empty()) {
        bad(*v);
        break;
      }
      // The three flags share one check; the flag's name then picks the field that gets the path.
      std::filesystem::path path{std::string(*v)};
      (flag == "--screenshot" ? o.screenshot : flag == "--input" ? o.inputFile : o.audioOut) = path;
    } else if (flag == "--mobile") {
      o.mobile = true;
    } else if (flag == "--window") {
      auto v = value();
      if (!v) break;
      const size_t x = v->find('x');
      // Without an x both halves stay empty. The test is needed because npos + 1 wraps to 0, and
      // the height would then be read from the whole text. "1280x720" splits at index 4 into 1280
      // and 720.
      auto w = x == std::string_view::npos ? std::nullopt : engine::ParseInt(v->substr(0, x));
      auto h = x == std::string_view::npos ? std::nullopt : engine::ParseInt(v->substr(x + 1));
      if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384) {
        bad(*v);
        break;
      }
      o.windowWidth = *w;
      o.windowHeight = *h;
    } else if (flag == "--scene") {
      auto v = value();
      if (!v) break;
      o.scene = std::string(*v);
    } else if (flag == "--quality") {
      auto v = value();
      if (!v) break;
      static constexpr std::string_view kLevels[] = {"low", "medium", "high"};
      const auto* level = std::find(std::begin(kLevels), std::end(kLevels), *v);
      if (level == std::end(kLevels)) {
        bad(*v);
        break;
      }
      // The position in kLevels is the stored level, "medium" giving 1, so the order must match
      // the numbering of Options::quality.
      o.quality = static_cast<int>(level - std::begin(kLevels));
    } else if (flag == "--frame-dt") {
      auto v = value();
      if (!v) break;
      auto dt = engine::ParseFloat(*v);
      // Written as !(dt > 0) so that a NaN, which fails every comparison, is refused too. Run
      // divides by this value: a 4 s drive at 0.5 plays (4 + 1) / 0.5 = 10 frames.
      if (!dt || !(*dt > 0) || *dt > 1) {
        bad(*v);
        break;
      }
      o.frameDt = *dt;
    } else {
      // Stray words that are not flags end up here as well.
      r.error = engine::Format("unknown option {0}", flag);
      break;
    }
  }
  // Checked after the loop because the two flags may come in either order, and just when there is
  // no error yet, so that the first message is kept.
  if (r.error.empty() && o.headless && !o.screenshot.empty())
    r.error = "--screenshot needs a renderer: drop --headless (with no display it renders offscreen)";
  return r;
}

}  // namespace app
