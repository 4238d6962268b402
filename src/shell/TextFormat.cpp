// Filling message formats and taking file paths apart.
#include "shell/TextFormat.h"

namespace pevrana {

namespace {

std::string ReplaceFirst(std::string Text, const std::string& Placeholder, const std::string& Value) {
  const size_t at = Text.find(Placeholder);
  if (at != std::string::npos) Text.replace(at, Placeholder.size(), Value);
  return Text;
}

}  // namespace

std::string FormatNumber(std::string Format, int Number) {
  return ReplaceFirst(std::move(Format), "%d", std::to_string(Number));
}

std::string FormatError(const std::string& Format, const std::string& Reason, int Number) {
  if (Format.find("%s") == std::string::npos) {
    return FormatNumber(Format, Number) + "\n" + Reason;
  }
  // The reason goes in last, so that a "%d" in it stays as it is.
  return ReplaceFirst(FormatNumber(Format, Number), "%s", Reason);
}

std::string FileNameOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string FolderOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
}

}  // namespace pevrana
