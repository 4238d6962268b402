// A document as the search index holds it: the text a reader sees, one heading section at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/Extensions.h"
#include "settings/Notation.h"

namespace pevrana::search {

struct TSection {
  std::u16string Heading;  // as the reader sees it; empty for the text before the first heading
  int32_t Line = 1;        // the line the section starts on, from 1
  int32_t EndLine = 0;     // the line the next section starts on (0: the section runs to the end)
  std::u16string Text;     // the converted text without markup, each run of white space one space
};

struct TDocumentText {
  std::u16string Title;  // the title the document gives itself, else its first heading, else empty
};

// Converts the document at Path in Notation and hands its sections to Take in order. A long
// section comes in several parts with the same heading and line; a document of more than a few
// megabytes of UTF-8 is converted a stretch of headings at a time, so that memory stays bounded
// whatever its size. Raises TBinaryFileError for a binary file and TFileReadError for a file
// that cannot be read.
TDocumentText ReadSections(const std::string& Path, TNotation Notation, const TExtensions& Extensions,
                           const std::function<void(TSection&&)>& Take);

}  // namespace pevrana::search
