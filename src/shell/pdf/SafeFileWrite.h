// Writing a file so that a failure never leaves a half-written or lost file behind: the new
// content goes to a temporary file in the target's folder, is flushed to disk, and only then
// replaces the target by a rename.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace pevrana {

// A file could not be written. The message names the file and the cause, for example
// Cannot write "/home/user/notes.pdf": Permission denied
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(const std::filesystem::path& Target, std::error_code Code);
  FileWriteError(const std::filesystem::path& Target, const std::string& Reason);

  const std::filesystem::path& Target() const noexcept { return FTarget; }
  // The system's error, when one caused the failure; empty otherwise.
  std::error_code Code() const noexcept { return FCode; }

 private:
  std::filesystem::path FTarget;
  std::error_code FCode;
};

// Writes Bytes to Target. Target is created or replaced as a whole; when anything fails, a
// FileWriteError is raised and an existing Target keeps its old content. A replaced file keeps
// its permissions; a new one gets the usual permissions (0666 less the umask). A symbolic link as
// Target is followed: the file it points to is replaced.
void WriteFileAtomically(const std::filesystem::path& Target, std::string_view Bytes);

// The same for content that another library writes to a path: Writer is called with the path of
// an empty temporary file beside Target and must fill it, raising an exception when it fails.
// Writer's exception is passed on unchanged (the temporary file is removed first).
void WriteFileAtomically(const std::filesystem::path& Target,
                         const std::function<void(const std::filesystem::path& Temp)>& Writer);

}  // namespace pevrana
