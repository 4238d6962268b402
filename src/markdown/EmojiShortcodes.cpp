// Emoji shortcodes: ":rocket:", ":+1:" and the rest of GitHub's names become their emoji; a name
// the table does not know stays text.
#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

namespace {

constexpr std::pair<std::u16string_view, std::u16string_view> EmojiTable[] = {
#include "EmojiTable.inc"
};
// No name is longer (the longest has 36 characters).
constexpr int MaxNameLength = 48;

bool IsNameUnit(char16_t ch) {
  return (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'+' || ch == u'-';
}

}  // namespace

std::optional<std::u16string_view> EmojiOfShortcode(std::u16string_view name) {
  const auto* found = std::lower_bound(std::begin(EmojiTable), std::end(EmojiTable), name,
                                       [](const auto& entry, std::u16string_view key) { return entry.first < key; });
  if (found == std::end(EmojiTable) || found->first != name) return std::nullopt;
  return found->second;
}

bool TMarkdownConverter::ParseEmojiShortcode(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  int end = pos + 1;
  while (end - pos <= MaxNameLength && IsNameUnit(scan.At(end))) ++end;
  if (end == pos + 1 || scan.At(end) != u':') return false;
  const std::optional<std::u16string_view> emoji = EmojiOfShortcode(scan.Slice(pos + 1, end - 1));
  if (!emoji) {
    // The closing colon may open the next shortcode (":not an emoji:smile:").
    return false;
  }
  EmitConstruct(scan, node, PlainTextNode(std::u16string(*emoji)), end);
  return true;
}

}  // namespace pevrana
