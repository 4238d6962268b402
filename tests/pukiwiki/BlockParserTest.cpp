#include <gtest/gtest.h>

#include "pukiwiki/PukiwikiConverter.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

TEST(PukiwikiBlock, Smoke) {
  TPukiwikiConverter converter;
  EXPECT_EQ(Utf16ToUtf8(converter.WikiToHtml(u"a")), "<p>a</p>\r\n");
}

}  // namespace
}  // namespace pevrana
