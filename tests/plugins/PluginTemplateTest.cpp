/*
 * Checks plug-in template filling and argument splitting with tables of inputs and expected texts.
 * Each loop compares the complete result, so the wording of error texts is pinned down here too.
 * The expectations are non-fatal, so a mismatch in one case leaves the later cases running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/PluginTemplate.h"
#include "plugins/WikiPlugin.h"

namespace pevrana {
namespace {

struct TemplateCase {
  const char* What;
  std::u16string Template;
  std::vector<std::u16string> Arguments;
  std::u16string Expected;
};

TEST(EmbedData, FillsPlaceholdersAndKeepsEscapes) {
  const std::vector<std::u16string> x = {u"X"};
  // A backslash takes the next character with it and both stay in the output: two before {0} leave
  // it to be filled, three keep it as text. Numbers count from 0. A missing argument gives empty
  // text, but a number above 2147483647 replaces the whole result, surrounding text included, with
  // the message.
  const TemplateCase cases[] = {
      {"empty template", u"", x, u""},
      {"escaped brace stays", u"a\\{0}b", x, u"a\\{0}b"},
      {"two backslashes cancel", u"a\\\\{0}b", x, u"a\\\\Xb"},
      {"three backslashes escape", u"\\\\\\{0}", x, u"\\\\\\{0}"},
      {"escape covers one character", u"\\x{0}", x, u"\\xX"},
      {"backslash at the end", u"{0}\\", x, u"X\\"},
      {"lone backslash", u"\\", x, u"\\"},
      {"no digits", u"{x}{0}", x, u"{x}X"},
      {"empty braces", u"{}{0}", x, u"{}X"},
      {"unclosed placeholder", u"{0", x, u"{0"},
      {"scan resumes after brace", u"{{0}}", x, u"{X}"},
      {"missing element", u"{5}", x, u""},
      {"repeated placeholder", u"{0}-{0}", x, u"X-X"},
      {"leading zeros", u"a{000000000000000000000000001}b", {u"X", u"Y"}, u"aYb"},
      {"largest number", u"<{2147483647}>", x, u"<>"},
      {"non-BMP text kept", u"\U0001F600{0}\U0001F600", x, u"\U0001F600X\U0001F600"},
      {"number too large", u"<b>{2147483648}</b>", x,
       u"Placeholder number too large.[{2147483648}]"},
      {"huge number", u"a{99999999999}b", x, u"Placeholder number too large.[{99999999999}]"},
      {"endless digits are cut short", u"{" + std::u16string(5000, u'9') + u"}", x,
       u"Placeholder number too large.[{99999999999999999999...}]"},
      {"escaped huge placeholder is text", u"\\{99999999999}", x, u"\\{99999999999}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(TWikiPlugin::EmbedData(c.Template, c.Arguments), c.Expected);
  }
}

struct SplitCase {
  std::u16string Text;
  std::vector<std::u16string> Expected;
};

TEST(SplitPluginArguments, CommasAndQuotes) {
  // A quote has its special role only at the very start of an argument, so the leading blank in
  // the case before the last makes its comma split. Empty text gives no arguments, while a lone
  // comma gives two empty ones.
  const SplitCase cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a, b", {u"a", u" b"}},
      {u"\"a,b\",c", {u"a,b", u"c"}},
      {u"a,", {u"a", u""}},
      {u",", {u"", u""}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"\"\"", {u""}},
      {u"\"open,x", {u"open,x"}},
      {u"\"a\"b,c", {u"ab", u"c"}},
      {u" \"a,b\"", {u" \"a", u"b\""}},
      {u"a\"b,c", {u"a\"b", u"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    EXPECT_EQ(SplitPluginArguments(c.Text), c.Expected);
  }
}

}  // namespace
}  // namespace pevrana
