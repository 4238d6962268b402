// Filling numbers and reasons into message formats, and the parts of a file path.
#pragma once

#include <string>

namespace pevrana {

// Format with its first "%d" replaced by Number.
std::string FormatNumber(std::string Format, int Number);

// A message that names the problem in words: Format with its first "%s" replaced by Reason and
// its first "%d" by Number. A format without "%s" (a language file of an older release) gets the
// reason on a line of its own after it.
std::string FormatError(const std::string& Format, const std::string& Reason, int Number);

// The last part of Path ("a/b.md" gives "b.md"); the empty text for an empty path.
std::string FileNameOf(const std::string& Path);
// Path up to and including its last "/"; the empty text when it has none.
std::string FolderOf(const std::string& Path);

}  // namespace pevrana
