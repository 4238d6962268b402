// Reading document and template files whole, with a clear message when that is not possible.
#pragma once

#include <stdexcept>
#include <string>

namespace pevrana {

// A file that cannot be read: missing, not accessible, a folder, or failing while read. The
// message names the file and the reason.
class TFileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file.
std::string ReadFileBytes(const std::string& Path);

// The text of a document: UTF-8, UTF-16 LE or UTF-16 BE by its byte-order mark, UTF-8 without
// one. The mark is not part of the text; line breaks stay as they are.
std::u16string ReadDocumentText(const std::string& Path);

}  // namespace pevrana
