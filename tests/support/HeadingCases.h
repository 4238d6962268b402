// Checks the one heading each of a table of documents gives: its identifier and its shown text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {

struct THeadingCase {
  std::string_view Source;        // UTF-8
  std::u16string_view Id;         // made from the source text
  std::u16string_view ShownText;  // what the reader sees
};

// Converts each case with a fresh converter from MakeConverter.
template <typename TMakeConverter>
void ExpectHeadings(const std::vector<THeadingCase>& cases, TMakeConverter makeConverter) {
  for (const THeadingCase& c : cases) {
    SCOPED_TRACE(c.Source);
    std::unique_ptr<TWikiConverter> converter = makeConverter();
    converter->SetGiveIdToHeader(true);
    converter->WikiToHtml(Utf8ToUtf16(c.Source));
    const auto& items = converter->Header().HeaderList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(items[0]->Id), Utf16ToUtf8(c.Id));
    EXPECT_EQ(Utf16ToUtf8(items[0]->ShownText), Utf16ToUtf8(c.ShownText));
  }
}

}  // namespace pevrana::testing
