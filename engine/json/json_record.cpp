/*
 * Holds the parts of JSON loading and saving that do not depend on the record type: logging what a
 * read found, and replacing a file through a temporary one beside it.
 */
#include "engine/json/json_record.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/core/log.h"

namespace engine::detail {

namespace {
std::string ErrnoText() {
  return std::error_code(errno, std::generic_category()).message();
}
}  // namespace

void LogJsonRead(std::string_view source, const std::string& error, const std::vector<JsonIssue>& issues) {
  if (!error.empty()) Log::Error("JSON {0}: {1}", source, error);
  for (const JsonIssue& issue : issues) Log::Warning("JSON {0}: {1}; keeping the default", source, issue.Text());
}

bool WriteJsonFileText(const std::filesystem::path& file, std::string_view text, std::string* error) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  std::string why;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The flush stands before `&& ok` so that it runs even after a short write.
    ok = std::fflush(f) == 0 && ok;
    if (!ok) why = ErrnoText();
    // Closing comes before the rename and happens in either case; its error counts only when
    // nothing failed earlier.
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      why = ErrnoText();
    }
    if (ok) {
      std::error_code ec;
      std::filesystem::rename(temp, file, ec);
      if (!ec) return true;
      why = ec.message();
    }
    // A separate error code keeps the first failure's text in `why`.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  } else {
    why = ErrnoText();
  }
  Log::Error("JSON {0}: cannot write ({1})", file.string(), why);
  if (error) *error = why;
  return false;
}

}  // namespace engine::detail
