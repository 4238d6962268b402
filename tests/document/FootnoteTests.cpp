/*
 * Checks how footnotes are looked up, numbered and listed at the end of the page, with the
 * reference links built by hand instead of parsed. Convert registers the definitions inside the
 * converter's builder callback, looks each reference up in the given order and makes an anchor
 * from the item it gets back. The converter adds the section once a lookup has raised its use
 * index above zero, so definitions must be registered before the lookups. The tests compare or
 * search the finished HTML.
 */
#include <gtest/gtest.h>

#include "TestConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

// Converts a document whose footnotes are defined as given and referred to in the given order,
// each reference written as the reference link the inline parsers make.
std::string Convert(std::vector<std::pair<std::u16string, std::u16string>> definitions,
                    std::vector<std::u16string> references) {
  TTreeConverter converter([&](TTreeConverter& self, TWikiNode& root) {
    for (auto& [id, caption] : definitions) self.Footnotes().Add(id, caption);
    TWikiNode& paragraph = *root.AddChild(Node(TNodeType::Paragraph));
    for (const auto& id : references) {
      // The lookup comes before the anchor is built because it updates the item: the second
      // reference to x sees Count 2 and so gets the id fnref-x-2, while Index stays 1.
      TFootnoteItem* item = self.Footnotes().FindByIdAndMarkUse(id);
      // An id without a definition gives null and leaves no link behind.
      if (!item) continue;
      TWikiNode& anchor = *paragraph.AddChild(Node(TNodeType::Anchor));
      anchor.SetAttribute(u"class", u"fnref");
      anchor.SetAttribute(u"href", u"#fn-" + item->Id);
      anchor.SetAttribute(u"id", u"fnref-" + item->Id + (item->Count > 1 ? u"-" + IntToText(item->Count) : u""));
      anchor.AddChild(Done(TNodeType::Text, u"[" + IntToText(item->Index) + u"]"));
    }
  });
  return Utf16ToUtf8(converter.WikiToHtml(u""));
}

TEST(Footnotes, SectionListsReferredFootnotesWithBackLinks) {
  EXPECT_EQ(Convert({{u"x", u"Note."}}, {u"x", u"x"}),
            "<p><a class=\"fnref\" href=\"#fn-x\" id=\"fnref-x\">[1]</a>"
            "<a class=\"fnref\" href=\"#fn-x\" id=\"fnref-x-2\">[1]</a></p>\r\n"
            "<section class=\"footnotes\">\r\n<ol>\r\n<li id=\"fn-x\">Note.\r\n"
            "<a class=\"fnarrow\" href=\"#fnref-x\">↩</a>\r\n"
            "<a class=\"fnarrow\" href=\"#fnref-x-2\">↩<sup>2</sup></a></li>\r\n</ol>\r\n</section>\r\n");
}

TEST(Footnotes, AreNumberedByFirstReferenceAndKeyedWithoutCase) {
  // b is defined last but referred to first, so it is number 1. NOTE matches the first of two
  // definitions that differ only in case, and the later caption is dropped.
  const std::string html = Convert({{u"a", u"A"}, {u"Note", u"first"}, {u"note", u"second"}, {u"b", u"B"}},
                                   {u"b", u"NOTE", u"b", u"unknown"});
  EXPECT_NE(html.find("id=\"fnref-b\">[1]"), std::string::npos);
  EXPECT_NE(html.find("id=\"fnref-note\">[2]"), std::string::npos);
  EXPECT_NE(html.find("id=\"fnref-b-2\">[1]"), std::string::npos);
  EXPECT_LT(html.find("<li id=\"fn-b\">"), html.find("<li id=\"fn-note\">first"));
  EXPECT_EQ(html.find("second"), std::string::npos);
  EXPECT_EQ(html.find("fn-a"), std::string::npos);
}

TEST(Footnotes, CaptionLinesAndBlanks) {
  // Two lines become two texts with a line break between them; one line keeps its blanks.
  EXPECT_NE(Convert({{u"k", u"one\r\ntwo\n"}}, {u"k"}).find("<li id=\"fn-k\">one<br />\r\ntwo\r\n<a"),
            std::string::npos);
  EXPECT_NE(Convert({{u"k", u"  pad \r\n"}}, {u"k"}).find("<li id=\"fn-k\">  pad \r\n<a"), std::string::npos)
      << Convert({{u"k", u"  pad \r\n"}}, {u"k"});
}

TEST(Footnotes, UnreferencedFootnotesMakeNoSection) {
  // The paragraph is still written because the builder adds it before it looks at the references.
  EXPECT_EQ(Convert({{u"a", u"A"}}, {}), "<p></p>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
