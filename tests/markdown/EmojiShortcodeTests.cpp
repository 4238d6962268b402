/*
 * Pins down when a name between colons turns into an emoji and when the colons stay text, first
 * through whole conversions and then by calling EmojiOfShortcode directly. The lookup takes the
 * name without its colons and answers nullopt for a name it does not have.
 */
#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

TEST(EmojiShortcodes, GitHubsNamesBecomeTheirEmoji) {
  // A colon that has closed a name is used up: in ":smile:smile:" the middle one ends the first
  // emoji, so "smile:" is left without an opener.
  ExpectHtml({
      {"names with signs and digits", "Ship it :rocket: :+1: :-1: :100:\n", "<p>Ship it 🚀 👍 👎 💯</p>\r\n"},
      {"inside a word and in emphasis", "a:tada:b *:smile:*\n", "<p>a🎉b <em>😄</em></p>\r\n"},
      {"a selector that belongs to the emoji", ":heart:\n", "<p>❤️</p>\r\n"},
      {"the closing colon opens nothing", ":smile:smile:\n", "<p>😄smile:</p>\r\n"},
      {"a heading", "# Done :white_check_mark:\n", "<h1>Done ✅</h1>\r\n"},
  });
}

TEST(EmojiShortcodes, OtherColonsStayText) {
  // In ":nope:smile:" the middle colon closes nothing, because nope is unknown, so it is still
  // free to open the name after it.
  ExpectHtml({
      {"not a name", ":not an emoji: and :not_an_emoji:\n", "<p>:not an emoji: and :not_an_emoji:</p>\r\n"},
      {"another letter case", ":Smile: :SMILE:\n", "<p>:Smile: :SMILE:</p>\r\n"},
      {"an unknown name before a known one", ":nope:smile:\n", "<p>:nope😄</p>\r\n"},
      {"escaped", "\\:smile:\n", "<p>:smile:</p>\r\n"},
      {"in code", "`:smile:`\n", "<p><code>:smile:</code></p>\r\n"},
      {"in an address", "http://x.com/:smile: 12:30:45 std::map\n",
       "<p><a href=\"http://x.com/:smile:\">http://x.com/:smile:</a> 12:30:45 std::map</p>\r\n"},
  });
}

TEST(EmojiShortcodes, TheTableIsGitHubs) {
  EXPECT_EQ(EmojiOfShortcode(u"octopus"), std::optional<std::u16string_view>(u"🐙"));
  EXPECT_EQ(EmojiOfShortcode(u"smiling_face_with_three_hearts"), std::optional<std::u16string_view>(u"🥰"));
  EXPECT_EQ(EmojiOfShortcode(u"thumbs_up"), std::nullopt);  // a Unicode name, not GitHub's
  EXPECT_EQ(EmojiOfShortcode(u""), std::nullopt);
}

}  // namespace
}  // namespace pevrana::testing
