// Reading document and template files whole, with a clear message when that is not possible.
#pragma once

#include <stdexcept>
#include <string>

#include "text/Encoding.h"

namespace pevrana {

// A file that cannot be read: missing, not accessible, a folder, or failing while read. The
// message names the file and the reason.
class TFileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file.
std::string ReadFileBytes(const std::string& Path);

// The text of a document: by its byte-order mark, as UTF-8 when it is valid UTF-8, else in the
// encoding detected (named in AssumedEncoding). The mark is not part of the text; line breaks
// stay as they are. Raises TBinaryFileError for a binary file.
TDecodedText ReadDocumentText(const std::string& Path);

}  // namespace pevrana
