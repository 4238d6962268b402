/*
 * Loads JSON definitions into TWikiPlugin and checks what inline calls, block calls and the
 * property getters then give. SetJsonString comes first in nearly all tests; trouble with a
 * definition shows up in ErrorMessage and as the output of later calls. The number of arguments
 * picks the template from "Format", and the two kinds of call count differently. Each test builds
 * its own plug-in objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/WikiPlugin.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

// A definition with FormatVersion 1 and the given "Process" members.
std::u16string WithProcess(const std::string& process) {
  // The text is spliced in as raw JSON between the braces of "Process", so callers pass a valid
  // member list without outer braces. The name "p" is what NameAndParseMultiline expects from
  // definitions built here.
  return Utf8ToUtf16(R"({"FormatVersion":1,"Plugin":{"Name":"p"},"Process":{)" + process + "}}");
}

// Built during static initialisation, before any test runs, so the conversion must not depend on
// globals of other source files being ready.
const std::u16string kTwoTemplates =
    WithProcess(R"("Kind":"embedded","Format":["<b>{0}</b>","<span title='{1}'>{0}</span>"])");

struct DefinitionCase {
  const char* What;
  std::u16string Json;
  std::u16string Arguments;
  std::u16string Body;
  std::u16string Expected;  // what the inline call gives
};

// In an inline call {0} is the body and {1} the first argument. The argument count is the index of
// the template, capped at the last one: with two templates, "t" picks index 1, and "t,u" would
// pick index 2 but gets index 1 as well.
TEST(WikiPlugin, ExecuteByDefinition) {
  // Messages are output as HTML, hence &quot; and &lt; in the expected texts. A missing version
  // reads as 0, and a kind error replaces a version error. 4294967297 is 2^32 + 1, which would
  // pass for 1 if cut to 32 bits. The truncated JSON has 19 characters, so its error is reported
  // at column 20, just past the end.
  const DefinitionCase cases[] = {
      {"fixed ignores arguments", WithProcess(R"("Kind":"fixed","Value":"<hr>")"), u"a,b", u"x",
       u"<hr>"},
      {"no arguments, first template", kTwoTemplates, u"", u"x", u"<b>x</b>"},
      {"one argument, second template", kTwoTemplates, u"t", u"x", u"<span title='t'>x</span>"},
      {"more arguments, last template", kTwoTemplates, u"t,u", u"x", u"<span title='t'>x</span>"},
      {"kind in any case", WithProcess(R"("Kind":"Embedded","Format":["<b>{0}</b>"])"), u"",
       u"x", u"<b>x</b>"},
      {"unknown kind", WithProcess(R"("Kind":"link","Value":"v")"), u"", u"x",
       u"Kind invalid.[link]"},
      {"missing kind", WithProcess(R"("Value":"v")"), u"", u"x", u"Kind invalid.[]"},
      {"wrong version", u"{\"FormatVersion\":2,\"Process\":{\"Kind\":\"fixed\",\"Value\":\"v\"}}",
       u"", u"x", u"FormatVersion invalid.[2]"},
      {"missing version", u"{\"Process\":{\"Kind\":\"fixed\",\"Value\":\"v\"}}", u"", u"x",
       u"FormatVersion invalid.[0]"},
      {"kind message replaces version message",
       u"{\"FormatVersion\":2,\"Process\":{\"Kind\":\"link\"}}", u"", u"x",
       u"Kind invalid.[link]"},
      {"no process", u"{\"FormatVersion\":1,\"Plugin\":{\"Name\":\"p\"}}", u"", u"x",
       u"Process missing: the definition has no &quot;Process&quot; object."},
      {"empty format list", WithProcess(R"("Kind":"embedded","Format":[])"), u"", u"x",
       u"Format empty: an &quot;embedded&quot; plug-in needs at least one template in "
       u"&quot;Format&quot;."},
      {"member names in any case",
       u"{\"formatversion\":1,\"PLUGIN\":{\"nAmE\":\"p\"},\"process\":{\"KIND\":\"FIXED\","
       u"\"value\":\"v\"}}",
       u"", u"x", u"v"},
      {"unknown members ignored",
       WithProcess(R"("Kind":"fixed","Value":"v","Other":{"Value":"w"},"Values":[1])"), u"", u"x",
       u"v"},
      {"the later of two members counts", WithProcess(R"("Kind":"fixed","Value":"a","VALUE":"b")"),
       u"", u"x", u"b"},
      {"null keeps the default", WithProcess(R"("Kind":"fixed","Value":null)"), u"", u"x", u""},
      {"format is not an array", WithProcess(R"("Kind":"embedded","Format":"<b>{0}</b>")"), u"",
       u"x", u"Member &quot;Process.Format&quot; invalid: an array of texts is expected."},
      {"format holds a number", WithProcess(R"("Kind":"embedded","Format":["{0}",1])"), u"", u"x",
       u"Member &quot;Process.Format&quot; invalid: an array of texts is expected."},
      {"flag is a text", WithProcess(R"("Kind":"fixed","Value":"v","ParseMultiline":"yes")"), u"",
       u"x", u"Member &quot;Process.ParseMultiline&quot; invalid: true or false is expected."},
      {"name is a number",
       u"{\"FormatVersion\":1,\"Plugin\":{\"Name\":5},\"Process\":{\"Kind\":\"fixed\"}}", u"",
       u"x", u"Member &quot;Plugin.Name&quot; invalid: a text is expected."},
      {"plugin is an array", u"{\"FormatVersion\":1,\"Plugin\":[],\"Process\":{\"Kind\":\"fixed\"}}",
       u"", u"x", u"Member &quot;Plugin&quot; invalid: an object is expected."},
      {"version as text", u"{\"FormatVersion\":\"1\",\"Process\":{\"Kind\":\"fixed\"}}", u"", u"x",
       u"Member &quot;FormatVersion&quot; invalid: a whole number is expected."},
      {"version with a fraction", u"{\"FormatVersion\":1.5,\"Process\":{\"Kind\":\"fixed\"}}", u"",
       u"x", u"Member &quot;FormatVersion&quot; invalid: a whole number is expected."},
      {"version beyond 32 bits is not 1",
       u"{\"FormatVersion\":4294967297,\"Process\":{\"Kind\":\"fixed\",\"Value\":\"v\"}}", u"",
       u"x", u"FormatVersion invalid.[4294967297]"},
      {"not an object", u"[1,2]", u"", u"x",
       u"Definition invalid: the file must hold one JSON object."},
      {"markup in a message shows as text", WithProcess(R"("Kind":"<b>")"), u"", u"x",
       u"Kind invalid.[&lt;b&gt;]"},
      {"malformed JSON", u"{\"FormatVersion\":1,", u"", u"x",
       u"JSON parse error at line 1, column 20: syntax error while parsing object key - "
       u"unexpected end of input; expected string literal"},
      {"malformed JSON, long token cut short",
       u"{\"Kind\":\"" + std::u16string(100, u'x') + u"\n\"}", u"", u"x",
       u"JSON parse error at line 2, column 0: syntax error while parsing value - invalid "
       u"string: control character U+000A (LF) must be escaped to \\u000A or \\n; last read: "
       u"'&quot;xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {"empty text", u"", u"", u"x",
       u"JSON parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       u"of input; expected '[', '{', or a literal"},
      {"placeholder too large", WithProcess(R"("Kind":"embedded","Format":["<b>{99999999999}</b>"])"),
       u"", u"x", u"Placeholder number too large.[{99999999999}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A new object for each case keeps a definition or message from an earlier case out of the
    // result; LoadingAgainReplacesTheDefinition covers reuse.
    TWikiPlugin plugin;
    plugin.SetJsonString(c.Json);
    EXPECT_EQ(plugin.Execute(c.Arguments, c.Body), c.Expected);
  }
}

// A block call appends its body to the arguments and leaves {0} empty. An empty body is not
// counted: "a" without a body picks F1, "a" with a body picks F2 and the body becomes {2}.
TEST(WikiPlugin, BlockCallCountsItsBodyAsLastArgument) {
  TWikiPlugin plugin;
  // The prefixes F0 to F3 show which template was picked, even where the filled-in texts would
  // look alike.
  plugin.SetJsonString(WithProcess(
      R"("Kind":"embedded","Format":["F0:{0}|{1}","F1:{0}|{1}","F2:{1}|{2}","F3:{1}|{2}|{3}"])"));
  // Fatal, because with a rejected definition every call below would fail for the same reason.
  ASSERT_EQ(plugin.ErrorMessage(), u"");
  struct Case {
    std::u16string Arguments, Body, Expected;
  };
  // In the last case four arguments and the body make five, capped at F3. That template shows only
  // the first three, so the body does not appear.
  const Case cases[] = {
      {u"", u"", u"F0:|"},
      {u"", u"body", u"F1:|body"},
      {u"a", u"", u"F1:|a"},
      {u"a", u"body", u"F2:a|body"},
      {u"a,b,c,d", u"body", u"F3:a|b|c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Arguments.begin(), c.Arguments.end()) + " / " +
                 std::string(c.Body.begin(), c.Body.end()));
    EXPECT_EQ(plugin.ExecuteMultiline(c.Arguments, c.Body), c.Expected);
  }
  // The same plug-in called inline: the body is {0} and the arguments follow.
  EXPECT_EQ(plugin.Execute(u"", u"x"), u"F0:x|");
  // One argument picks F1 here, whereas the block call with the same argument and a body picks F2,
  // because an inline body is not counted.
  EXPECT_EQ(plugin.Execute(u"a", u"x"), u"F1:x|a");
}

// A fixed plug-in gives its value whatever the arguments and body, line ends included. An invalid
// one gives the same message as an inline call would.
TEST(WikiPlugin, BlockCallOfFixedOrInvalidPlugin) {
  TWikiPlugin fixed;
  fixed.SetJsonString(WithProcess(R"("Kind":"fixed","Value":"<hr>")"));
  EXPECT_EQ(fixed.ExecuteMultiline(u"a", u"line1\r\nline2"), u"<hr>");
  TWikiPlugin invalid;
  invalid.SetJsonString(WithProcess(R"("Kind":"link")"));
  EXPECT_EQ(invalid.ExecuteMultiline(u"a", u"body"), u"Kind invalid.[link]");
}

// HasDefinition stands for a non-null PluginSettings and Usable for an empty ErrorMessage. They
// differ when the JSON parses but its content is rejected: the settings stay readable, yet the
// plug-in cannot be used.
struct PropertyCase {
  const char* What;
  std::u16string Json;
  std::u16string Name;
  bool ParseMultiline;
  bool HasDefinition;
  bool Usable;
};

TEST(WikiPlugin, NameAndParseMultiline) {
  // ParseMultiline is true as long as there is no "Process" object, but false when that object
  // exists without the flag. A wrong member type keeps the name already read, while malformed JSON
  // loses it although the name stands in the text.
  const PropertyCase cases[] = {
      {"flag set", WithProcess(R"("Kind":"fixed","ParseMultiline":true)"), u"p", true, true, true},
      {"flag cleared", WithProcess(R"("Kind":"fixed","ParseMultiline":false)"), u"p", false, true,
       true},
      {"flag missing", WithProcess(R"("Kind":"fixed")"), u"p", false, true, true},
      {"no process", u"{\"FormatVersion\":1,\"Plugin\":{\"Name\":\"Box\"}}", u"Box", true, true,
       false},
      {"no plugin object", u"{\"FormatVersion\":1,\"Process\":{\"Kind\":\"fixed\"}}", u"", false,
       true, true},
      {"wrong member type keeps the name",
       u"{\"FormatVersion\":1,\"Plugin\":{\"Name\":\"Box\"},\"Process\":{\"Kind\":\"embedded\","
       u"\"Format\":\"x\"}}",
       u"Box", false, true, false},
      {"malformed JSON", u"{\"Plugin\":{\"Name\":\"Box\"", u"", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TWikiPlugin plugin;
    plugin.SetJsonString(c.Json);
    EXPECT_EQ(plugin.Name(), c.Name);
    EXPECT_EQ(plugin.ParseMultiline(), c.ParseMultiline);
    EXPECT_EQ(plugin.PluginSettings() != nullptr, c.HasDefinition);
    EXPECT_EQ(plugin.ErrorMessage().empty(), c.Usable);
  }
}

// A call before any definition is loaded gives empty text rather than a message. ParseMultiline
// starts as true, the same value that a text which fails to parse leaves behind.
TEST(WikiPlugin, NewPluginHasNoDefinition) {
  TWikiPlugin plugin;
  EXPECT_EQ(plugin.Name(), u"");
  EXPECT_TRUE(plugin.ParseMultiline());
  EXPECT_TRUE(plugin.Filepath().empty());
  EXPECT_EQ(plugin.Execute(u"a", u"b"), u"");
}

TEST(WikiPlugin, LoadingAgainReplacesTheDefinition) {
  TWikiPlugin plugin;
  plugin.SetJsonString(WithProcess(R"("Kind":"embedded","Format":["<b>{0}</b>"])"));
  ASSERT_EQ(plugin.Execute(u"", u"x"), u"<b>x</b>");

  // A failed load also discards the earlier definition, so the old template cannot stay in use
  // behind the new error.
  plugin.SetJsonString(u"{");
  EXPECT_EQ(plugin.Name(), u"");
  EXPECT_EQ(plugin.PluginSettings(), nullptr);
  EXPECT_NE(plugin.ErrorMessage(), u"");

  // A good load after a failed one has to clear the message as well as set the new kind, or the
  // plug-in would stay unusable.
  plugin.SetJsonString(WithProcess(R"("Kind":"fixed","Value":"<hr>")"));
  EXPECT_EQ(plugin.ErrorMessage(), u"");
  EXPECT_TRUE(plugin.Fixed());
  EXPECT_EQ(plugin.Execute(u"", u"x"), u"<hr>");
}

}  // namespace
}  // namespace pevrana
