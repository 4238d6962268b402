// Checks the UTF-8 page that a converter writes block by block, from a document it reads or one it
// is given, against the page and the headings of a whole conversion of the same document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {

// The headings of Converter's last conversion as the table of contents lists them: level, id, line
// and shown text.
inline std::vector<std::string> HeadingLines(const TWikiConverter& converter) {
  std::vector<std::string> headings;
  for (const auto& item : converter.Header().HeaderList())
    headings.push_back(std::to_string(item->Level) + " " + Utf16ToUtf8(item->Id) + " " + std::to_string(item->Line) +
                       " " + Utf16ToUtf8(item->ShownText));
  return headings;
}

// ByBlocks may have converted other documents before; Whole is fresh.
inline void ExpectUtf8PageOfWholeConversion(TWikiConverter& byBlocks, TWikiConverter& whole, std::string_view source) {
  const std::string page = Utf16ToUtf8(whole.WikiToHtml(Utf8ToUtf16(source)));
  std::string joined;
  byBlocks.WikiToHtmlUtf8(Utf8ToUtf16(source), [&](std::string_view piece) { joined += piece; });
  EXPECT_EQ(joined, page);
  EXPECT_EQ(HeadingLines(byBlocks), HeadingLines(whole));
  // A converter given the document may write over it: the page and the headings stay the same.
  std::string given;
  byBlocks.WikiToHtmlUtf8Consuming(Utf8ToUtf16(source), [&](std::string_view piece) { given += piece; });
  EXPECT_EQ(given, page);
  EXPECT_EQ(HeadingLines(byBlocks), HeadingLines(whole));
}

}  // namespace pevrana::testing
