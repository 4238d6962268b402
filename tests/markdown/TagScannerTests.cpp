// The HTML construct recogniser and the normalisation of link labels.
#include <gtest/gtest.h>

#include <string>

#include "markdown/MarkdownConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

// Makes two members of the converter public for the tests; both are called without an object.
class TScannerProbe : public TMarkdownConverter {
 public:
  using TMarkdownConverter::NormalizeLabel;
  using TMarkdownConverter::ScanHtmlTag;
};

// Position is the index just after "<", and End is the index just after the closing ">", or 0 when
// no construct is found. In "x<b>y" the "<" is at 1, so Position 2 gives End 4.
struct TTagCase {
  std::u16string_view Source;
  int Position;
  int End;
};

TEST(MarkdownTagScanner, FindsTheEndOfOneConstruct) {
  // The last cases with "x<b>y" differ only in Position: starting on the "<" itself finds nothing.
  // DOCTYPE is recognised in capitals only.
  const TTagCase cases[] = {
      {u"<!-- a -->", 1, 10},
      {u"<!-- a", 1, 0},
      {u"<!--> x -->", 1, 11},  // the end is searched from after "<!--"
      {u"<!DOCTYPE html>x", 1, 15},
      {u"<!doctype html>", 1, 0},
      {u"<![CDATA[x]]>", 1, 13},
      {u"<![CDATA[x]>", 1, 0},
      {u"<?php x ?>", 1, 10},
      {u"<?x", 1, 0},
      {u"<a href=\"x\" title='y'>", 1, 22},
      {u"<a href=x>", 1, 10},
      {u"<a href=\"x>", 1, 0},
      {u"<a b=>", 1, 6},
      {u"<a b c=d >", 1, 10},
      {u"<a\r\nb=\"1\r\n2\">", 1, 13},
      {u"<a b='x'c>", 1, 0},  // no white space after a value ends the attributes
      {u"<my-tag data-x=\"1\" />", 1, 21},
      {u"</div>", 1, 6},
      {u"</div >", 1, 7},
      {u"</div class=\"x\">", 1, 0},
      {u"<br/>", 1, 5},
      {u"<br />", 1, 6},
      {u"<1a>", 1, 0},
      {u"< a>", 1, 0},
      {u"<a", 1, 0},
      {u"x<b>y", 2, 4},
      {u"x<b>y", 1, 0},
      {u"<a b=\"x\"", 1, 0},
  };
  for (const TTagCase& item : cases) {
    SCOPED_TRACE(Utf16ToUtf8(item.Source));
    EXPECT_EQ(TScannerProbe::ScanHtmlTag(item.Source, item.Position), item.End);
  }
}

TEST(MarkdownTagScanner, NormalizesLabels) {
  // Each run of white space becomes one space, also at the ends, where it is not trimmed: the five
  // characters between "a" and "b" shrink to one. Letters are raised to upper case beyond ASCII
  // too.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"Foo  Bar", u"FOO BAR"},
      {u"foo bar", u"FOO BAR"},
      {u" foo", u" FOO"},
      {u"a\t\r\n  b ", u"A B "},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
      {u"", u""},
  };
  for (const auto& [label, key] : cases) {
    SCOPED_TRACE(Utf16ToUtf8(label));
    EXPECT_EQ(TScannerProbe::NormalizeLabel(label), key);
  }
}

}  // namespace
}  // namespace pevrana::testing
