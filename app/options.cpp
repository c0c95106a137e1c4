#include "app/options.h"

#include <charconv>

#include "engine/core/format.h"
#include "engine/core/number_text.h"

namespace app {

std::string Usage() {
  return "usage: crumple [options]\n"
         "  --headless          run without a window (null renderer, no audio device)\n"
         "  --frames N          stop after N frames\n"
         "  --seed S            seed of the random stream (same flags and seed, same run)\n"
         "  --data-dir DIR      where saved player data lives (default $XDG_DATA_HOME/crumple)\n"
         "  --scene N|NAME      start in this scene instead of the boot scene\n"
         "  --frame-dt SECONDS  frame time of headless runs (default 1/60)\n"
         "  --quiet             log errors only\n"
         "  --help              this text\n";
}

ParseResult ParseOptions(std::span<const std::string_view> args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = args[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) {
        r.error = engine::Format("{0} needs a value", flag);
        return std::nullopt;
      }
      return args[++i];
    };
    auto bad = [&](std::string_view v) { r.error = engine::Format("bad value for {0}: '{1}'", flag, v); };

    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--quiet") {
      o.quiet = true;
    } else if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--frames") {
      auto v = value();
      if (!v) break;
      auto n = engine::ParseInt(*v);
      if (!n || *n < 0) {
        bad(*v);
        break;
      }
      o.frames = *n;
    } else if (flag == "--seed") {
      auto v = value();
      if (!v) break;
      std::uint64_t seed = 0;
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
    } else if (flag == "--scene") {
      auto v = value();
      if (!v) break;
      o.scene = std::string(*v);
    } else if (flag == "--frame-dt") {
      auto v = value();
      if (!v) break;
      auto dt = engine::ParseFloat(*v);
      if (!dt || !(*dt > 0) || *dt > 1) {
        bad(*v);
        break;
      }
      o.frameDt = *dt;
    } else {
      r.error = engine::Format("unknown option {0}", flag);
      break;
    }
  }
  return r;
}

}  // namespace app
