/*
 * Checks how plug-in calls in PukiWiki text become HTML, both as a line that starts with # and as
 * an inline call running from & to a semicolon. The tests share one plug-in table, built from JSON
 * on first use, and each conversion gets a new converter that reads it through a pointer. Whole
 * HTML strings are compared, so footnote numbers and line ends count too. Only the test with
 * failing plug-ins searches for fragments instead.
 */
#include "PukiwikiTestSupport.h"

namespace pevrana {
namespace {

using testing::ExpectCases;
using testing::MakePlugins;
using testing::THtmlCase;

const TWikiPluginTable& Plugins() {
  // MakePlugins stores each definition under its name in lower case, so "Rule" is found by both
  // #RULE and &rule;. The converter gets only a pointer to this table, and being static it
  // outlives every converter.
  static const TWikiPluginTable plugins = MakePlugins({
      R"({"FormatVersion":1,"Plugin":{"Name":"Rule"},"Process":{"Kind":"fixed","Value":"<hr class=\"r\">"}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"box"},"Process":{"Kind":"embedded","ParseMultiline":false,
          "Format":["<b>{0}</b>","<span title='{1}'>{0}</span>","<i>{1}|{2}</i>"]}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"html"},"Process":{"Kind":"embedded","ParseMultiline":true,
          "Format":["{0}","[{1}]"]}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"heart"},"Process":{"Kind":"fixed","Value":"<3"}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"broken"},"Process":{"Kind":"link"}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"huge"},"Process":{"Kind":"embedded","Format":["{99999999999}"]}})",
  });
  return plugins;
}

// The number of arguments picks the entry of Format, and a body between {{ and }} counts as the
// last argument. So #box(t) has one argument and takes entry 1 with {1} = t, while #box(a) with
// body b has two and takes entry 2, giving a|b. In a block call {0} stays empty.
TEST(PukiwikiPlugins, BlockCalls) {
  ExpectCases(
      {
          {"fixed, arguments ignored", "#rule(x)", "<hr class=\"r\">\r\n"},
          {"name in any case", "#RULE", "<hr class=\"r\">\r\n"},
          {"one argument", "#box(t)", "<span title='t'></span>\r\n"},
          {"body lines are the last argument", "#box{{\nline1\nline2\n}}\nafter",
           "<span title='line1\r\nline2'></span>\r\n<p>after</p>\r\n"},
          {"arguments and body", "#box(a){{  \nb\n}}x", "<i>a|b</i>\r\n"},
          {"body converted first", "#html{{\n''b''\n-i\n}}",
           "[<p><strong>b</strong></p>\r\n<ul class=\"list1\">\r\n<li>i</li>\r\n</ul>\r\n]\r\n"},
          {"a note in a body is numbered before the notes of the text around it",
           "a((one))\n\nx\n#html{{\nb((two))\n}}\nc((three))",
           "<p>a<a class=\"fnref\" href=\"#fn-2\" id=\"fnref-2\">*2</a></p>\r\n<p>x</p>\r\n"
           "[<p>b<a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a></p>\r\n]\r\n"
           "<p>c<a class=\"fnref\" href=\"#fn-3\" id=\"fnref-3\">*3</a></p>\r\n"
           "<section class=\"footnotes\">\r\n<ol>\r\n"
           "<li id=\"fn-1\">two\r\n<a class=\"fnarrow\" href=\"#fnref-1\">\u21a9</a></li>\r\n"
           "<li id=\"fn-2\">one\r\n<a class=\"fnarrow\" href=\"#fnref-2\">\u21a9</a></li>\r\n"
           "<li id=\"fn-3\">three\r\n<a class=\"fnarrow\" href=\"#fnref-3\">\u21a9</a></li>\r\n"
           "</ol>\r\n</section>\r\n"},
          {"without closing line the lines are text", "#box{{\nx", "<p>#box{{\r\nx</p>\r\n"},
          {"unknown name", "#nope(a)", "<p>#nope(a)</p>\r\n"},
          {"inside a list item; text after it joins the item", "-a\n#box(z)\nb",
           "<ul class=\"list1\">\r\n<li>a<span title='z'></span>\r\nb</li>\r\n</ul>\r\n"},
          {"paragraph after a call", "#rule\nx", "<hr class=\"r\">\r\n<p>x</p>\r\n"},
      },
      &Plugins());
}

// Here the text in braces fills {0} and does not count as an argument: &box{..}; takes entry 0 of
// Format and &box(t){x}; takes entry 1.
TEST(PukiwikiPlugins, InlineCalls) {
  ExpectCases(
      {
          {"name alone", "a&rule;b", "<p>a<hr class=\"r\">b</p>\r\n"},
          {"body parsed to HTML", "&box{''x'' <y>};", "<p><b><strong>x</strong> &lt;y&gt;</b></p>\r\n"},
          {"arguments and body", "&box(t){x};", "<p><span title='t'>x</span></p>\r\n"},
          {"plug-in takes over a face mark", "&heart;&smile;", "<p><3\U0001F60A</p>\r\n"},
          {"unknown name is text", "&nope(x);", "<p>&amp;nope(x);</p>\r\n"},
          {"no semicolon", "&box(t)", "<p>&amp;box(t)</p>\r\n"},
      },
      &Plugins());
  // Without a plug-in table the face mark is decoded.
  EXPECT_EQ(testing::ConvertPukiwiki("&heart;"), "<p>\u2764</p>\r\n");
}

TEST(PukiwikiPlugins, FailingPluginDoesNotEndTheConversion) {
  // The table holds both definitions without complaint; they fail only when called. The index
  // 99999999999 in "huge" is beyond a 32-bit integer, whose largest value is 2147483647.
  const std::string html = testing::ConvertPukiwiki("#broken\n&huge;\n\nnext", &Plugins());
  EXPECT_NE(html.find("Kind invalid.[link]"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>next</p>\r\n"), std::string::npos) << html;
}

}  // namespace
}  // namespace pevrana
