// Conversion helpers for the Markdown tests: UTF-8 in, UTF-8 HTML out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "markdown/MarkdownConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {

struct THtmlCase {
  const char* Name;
  std::string_view Markdown;
  std::string_view Html;
};

inline std::string ToHtml(TMarkdownConverter& converter, std::string_view markdown) {
  return Utf16ToUtf8(converter.WikiToHtml(Utf8ToUtf16(markdown)));
}

inline std::string ToHtml(std::string_view markdown) {
  TMarkdownConverter converter;
  return ToHtml(converter, markdown);
}

// Converts every case with a fresh converter and compares the HTML exactly.
inline void ExpectHtml(const std::vector<THtmlCase>& cases) {
  for (const THtmlCase& item : cases) {
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(ToHtml(item.Markdown), item.Html);
  }
}

// Piece written Count times in a row.
inline std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

}  // namespace pevrana::testing
