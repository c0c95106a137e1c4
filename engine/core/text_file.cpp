/*
 * Reads a whole regular file into a string through POSIX calls, up to a byte limit. The file is
 * opened first and then examined through its descriptor, so the type and size checks apply to the
 * very file being read. A failure returns nullopt with the reason in `why`; success leaves `why`
 * untouched.
 */
#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/format.h"

namespace engine {

namespace {

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

std::string SizeText(std::size_t bytes) {
  // Only whole megabytes are shortened: 2097152 gives "2 MB", while 1500000 stays in bytes.
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return Format("{0} MB", bytes >> 20);
  return Format("{0} bytes", bytes);
}

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, possibly after its number had been reused.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why, std::size_t maxBytes) {
  // Non-blocking open: opening a FIFO with no writer would otherwise wait for one.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    why = ErrnoText(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    why = ErrnoText(errno);
    return std::nullopt;
  }
  // Opening a directory read-only succeeds, so directories are turned away here along with FIFOs
  // and devices.
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  // Refuses an oversized file before any memory is reserved for it.
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    why = "larger than " + SizeText(maxBytes);
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so the read is simply repeated.
      if (errno == EINTR) continue;
      why = ErrnoText(errno);
      return std::nullopt;
    }
    // Zero marks the end of the file; the loop relies on this and not on the earlier size, so a
    // file that shrank still reads properly.
    if (n == 0) break;
    // The file may grow while it is read; the cap holds all the same.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
      why = "larger than " + SizeText(maxBytes);
      return std::nullopt;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace engine
