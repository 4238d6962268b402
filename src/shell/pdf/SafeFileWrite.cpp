#include "shell/pdf/SafeFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace pevrana {

namespace fs = std::filesystem;

namespace {

std::string WriteMessage(const fs::path& Target, const std::string& Reason) {
  return "Cannot write \"" + Target.string() + "\": " + Reason;
}

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// A symbolic link is followed so that the file it names is replaced, not the link itself.
fs::path ResolveLinks(const fs::path& Target) {
  fs::path Result = Target;
  std::error_code Ignored;
  for (int Hop = 0; Hop < 40 && fs::is_symlink(fs::symlink_status(Result, Ignored)); ++Hop) {
    fs::path Link = fs::read_symlink(Result, Ignored);
    if (Ignored) break;
    Result = Link.is_absolute() ? Link : Result.parent_path() / Link;
  }
  return Result;
}

fs::path FolderOf(const fs::path& File) {
  return File.has_parent_path() ? File.parent_path() : fs::path(".");
}

// A fresh file in the folder of the target, named after it and hidden. It is removed again unless
// it has been moved over the target.
class TempFile {
 public:
  TempFile(const fs::path& Target, const fs::path& Reported)
      : FTarget(Target), FReported(Reported) {
    // Keep the name within the usual limit of 255 bytes per path component.
    std::string Base = Target.filename().string().substr(0, 200);
    std::random_device Seed;
    std::mt19937_64 Random(Seed());
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      std::string Suffix;
      for (int I = 0; I < 8; ++I) Suffix += Letters[Random() % (sizeof(Letters) - 1)];
      fs::path Candidate = FolderOf(Target) / ("." + Base + "." + Suffix + ".tmp");
      // The mode is narrowed by the umask, as for any new file.
      FFd = ::open(Candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FFd >= 0) {
        FPath = Candidate;
        return;
      }
      if (errno != EEXIST) throw FileWriteError(FReported, LastError());
    }
    throw FileWriteError(FReported, "no free name for a temporary file");
  }

  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  ~TempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FCommitted) ::unlink(FPath.c_str());
  }

  const fs::path& Path() const { return FPath; }

  void Write(std::string_view Bytes) {
    while (!Bytes.empty()) {
      ssize_t Written = ::write(FFd, Bytes.data(), Bytes.size());
      if (Written < 0) {
        if (errno == EINTR) continue;
        throw FileWriteError(FReported, LastError());
      }
      Bytes.remove_prefix(static_cast<size_t>(Written));
    }
  }

  // For content written through the path by someone else.
  void CloseForWriter() {
    ::close(FFd);
    FFd = -1;
  }

  void ReopenAfterWriter() {
    FFd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0) throw FileWriteError(FReported, LastError());
  }

  // Flushes the content to disk and moves the file over the target.
  void Commit() {
    struct stat Existing {};
    if (::stat(FTarget.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode)) {
      // A replaced file keeps its permissions; failing to copy them is no reason to fail.
      (void)::fchmod(FFd, Existing.st_mode & 07777);
    }
    if (::fsync(FFd) != 0) throw FileWriteError(FReported, LastError());
    int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0) throw FileWriteError(FReported, LastError());
    if (::rename(FPath.c_str(), FTarget.c_str()) != 0) throw FileWriteError(FReported, LastError());
    FCommitted = true;
    // Make the rename itself durable; a folder that cannot be synced changes nothing for the user.
    int Folder = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
      (void)::fsync(Folder);
      ::close(Folder);
    }
  }

 private:
  fs::path FTarget;
  fs::path FReported;
  fs::path FPath;
  int FFd = -1;
  bool FCommitted = false;
};

}  // namespace

FileWriteError::FileWriteError(const fs::path& Target, std::error_code Code)
    : std::runtime_error(WriteMessage(Target, Code.message())), FTarget(Target), FCode(Code) {}

FileWriteError::FileWriteError(const fs::path& Target, const std::string& Reason)
    : std::runtime_error(WriteMessage(Target, Reason)), FTarget(Target) {}

void WriteFileAtomically(const fs::path& Target, std::string_view Bytes) {
  TempFile Temp(ResolveLinks(Target), Target);
  Temp.Write(Bytes);
  Temp.Commit();
}

void WriteFileAtomically(const fs::path& Target,
                         const std::function<void(const fs::path& Temp)>& Writer) {
  TempFile Temp(ResolveLinks(Target), Target);
  Temp.CloseForWriter();
  Writer(Temp.Path());
  Temp.ReopenAfterWriter();
  Temp.Commit();
}

}  // namespace pevrana
