// Where saved data and the cache go on a desktop, from the XDG variables and HOME.
#include "engine/storage/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Sets (or, with none, unsets) a variable for the scope, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, XdgVariablesThenHomeThenTheCurrentFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> xdgData, xdgCache, home;
    const char *data, *cache;
  };
  const Case cases[] = {
      {"XDG set", "/x/data", "/x/cache", "/home/p", "/x/data/crumple", "/x/cache/crumple"},
      {"XDG unset", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/crumple", "/home/p/.cache/crumple"},
      {"XDG relative, ignored", "rel/data", "rel/cache", "/home/p", "/home/p/.local/share/crumple",
       "/home/p/.cache/crumple"},
      {"XDG empty", "", "", "/home/p", "/home/p/.local/share/crumple", "/home/p/.cache/crumple"},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, "./crumple-data", "./crumple-cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv data("XDG_DATA_HOME", c.xdgData), cache("XDG_CACHE_HOME", c.xdgCache), home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.data));
    EXPECT_EQ(DefaultCacheDir(), std::filesystem::path(c.cache));
  }
}

}  // namespace
}  // namespace engine
