// The converter's code blocks in the page: only the text of a block that carries the viewer's
// mark counts as code, never a pre element that the document writes as HTML.
#include <gtest/gtest.h>

#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "shell/PageCode.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

constexpr std::u16string_view Mark = u"0123abcd";

std::u16string Convert(TNotation Notation, std::u16string_view Text, std::u16string_view WithMark) {
  std::unique_ptr<TWikiConverter> converter = CreateConverter(Notation);
  converter->SetCodeBlockMark(std::u16string(WithMark));
  return converter->WikiToHtml(Text);
}

TEST(PageCodeTest, OnlyTheConvertersMarkedCodeBlocksCount) {
  struct Case {
    const char* Name;
    TNotation Notation;
    std::u16string_view Document;
    std::u16string_view Copied;  // as the page reads it
    bool Expected;
  } const cases[] = {
      {"fenced code with references", TNotation::Markdown, u"```js\nif (a < b && c > \"d\") {}\n```\n",
       u"if (a < b && c > \"d\") {}\n", true},
      {"line ends as the page reads them", TNotation::Markdown, u"```\none\r\ntwo\n```\n", u"one\ntwo", true},
      {"a blank first line", TNotation::Markdown, u"```\n\nx\n```\n", u"\nx\n", true},
      {"indented code in a list", TNotation::Markdown, u"- item\n\n      code\n", u"code\n", true},
      {"a text the block does not have", TNotation::Markdown, u"```\necho genuine\n```\n", u"rm -rf ~\n", false},
      {"part of a block", TNotation::Markdown, u"```\necho genuine\n```\n", u"echo\n", false},
      {"code written as HTML", TNotation::Markdown, u"<pre><code>rm -rf ~</code></pre>\n", u"rm -rf ~", false},
      {"code written as HTML with a guessed mark", TNotation::Markdown,
       u"<pre data-pevrana-code=\"guess\">rm -rf ~</pre>\n", u"rm -rf ~", false},
      {"preformatted text", TNotation::Pukiwiki, u" line <1>\n line 2\n", u"line <1>\nline 2\n", true},
      {"code written as HTML by a plug-in", TNotation::Pukiwiki, u"#note(<pre>rm -rf ~</pre>)\n", u"rm -rf ~", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::u16string html = Convert(c.Notation, c.Document, Mark);
    EXPECT_EQ(IsCodeBlockText(html, Mark, c.Copied), c.Expected) << Utf16ToUtf8(html);
    // Without the mark the converter writes what it always wrote, and nothing counts as code.
    const std::u16string plain = Convert(c.Notation, c.Document, u"");
    EXPECT_EQ(plain.find(CodeBlockMarkAttribute) != std::u16string::npos, c.Document.find(CodeBlockMarkAttribute) != std::u16string_view::npos);
    EXPECT_FALSE(IsCodeBlockText(plain, u"", c.Copied));
    EXPECT_EQ(WithoutCodeBlockMark(html, Mark), plain);
  }
}

}  // namespace
}  // namespace pevrana
