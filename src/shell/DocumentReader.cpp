// Reading document and template files whole, with the reason when that fails.
#include "shell/DocumentReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace pevrana {

namespace {

[[noreturn]] void RaiseReadError(const std::string& Path, const std::string& Reason) {
  throw TFileReadError("Cannot read the file \"" + Path + "\": " + Reason);
}

// Closes the descriptor on every way out of ReadFileBytes, the raised errors included. It is not
// copyable because two owners would close the same number twice.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) {
      ::close(FFd);
    }
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

std::string ReadFileBytes(const std::string& Path) {
  if (Path.empty()) {
    RaiseReadError(Path, "no file name");
  }
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait here; with it the open
  // returns and the check for a regular file refuses the pipe.
  TFileDescriptor file(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) {
    RaiseReadError(Path, std::strerror(errno));
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks below hold for the file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(file.Get(), &info) != 0) {
    RaiseReadError(Path, std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    RaiseReadError(Path, "it is a folder");
  }
  if (!S_ISREG(info.st_mode)) {
    RaiseReadError(Path, "it is not a regular file");
  }
  std::string bytes;
  // The size only saves reallocations; the loop reads until read gives 0, so a file that grows or
  // shrinks meanwhile does no harm to the count.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseReadError(Path, std::strerror(errno));
    }
    if (count == 0) {
      break;
    }
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

TDecodedText ReadDocumentText(const std::string& Path) { return DecodeDocumentBytes(ReadFileBytes(Path)); }

}  // namespace pevrana
