// Bullet and ordered lists: collecting a list's lines, splitting them into items, parsing each
// item, and the task checkboxes and loose paragraphs made when the list closes.
#include <algorithm>
#include <utility>

#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/MarkdownConverter.h"
#include "text/Utf.h"

namespace pevrana {

using namespace markdown;

namespace {

enum class TListKind { Bullet, Ordered };

bool IsBulletMarker(char16_t ch) { return ch == u'-' || ch == u'+' || ch == u'*'; }
bool IsDecimalDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

void TMarkdownConverter::CollectBulletList(TBlockState& state, std::u16string_view line, const Match& item) {
  CloseCurrentBlock(state);
  state.ListMarker = item.Group(1);
  const size_t spaces = item.Length(2);
  const size_t indent = LeadingSpaces(line);
  const size_t contentIndent = spaces >= 5 ? indent + 2 : indent + 1 + spaces;
  CollectList(state, line, std::make_unique<TWikiNode>(TNodeType::UnorderedList), contentIndent);
}

void TMarkdownConverter::CollectOrderedList(TBlockState& state, std::u16string_view line, const Match& item) {
  const std::u16string_view number = item.Group(1);
  const long start = std::stol(Utf8(number));
  const size_t digits = number.size();
  const std::u16string delimiter(item.Group(2));
  const size_t spaces = item.Length(3);
  const size_t indent = LeadingSpaces(line);
  const size_t contentIndent = spaces >= 5 ? indent + 1 + digits + 1 : indent + 1 + digits + spaces;

  CloseCurrentBlock(state);
  auto list = std::make_unique<TWikiNode>(TNodeType::OrderedList);
  state.ListMarker = delimiter;
  if (start != 1) list->SetAttribute(u"start", IntToText(start));
  CollectList(state, line, std::move(list), contentIndent);
}

void TMarkdownConverter::CollectList(TBlockState& state, std::u16string_view line, std::unique_ptr<TWikiNode> list,
                                     size_t contentIndent) {
  const bool bullet = list->NodeType() == TNodeType::UnorderedList;
  TLineViews lines;
  lines.Add(line, false);
  size_t last = state.LineIndex;
  std::u16string buffer;
  Match marker;
  for (size_t next = state.LineIndex + 1; next < state.LineCount(); ++next) {
    size_t spaces = 0;
    const std::u16string_view text = ExpandedLine(state.Lines[next], buffer, spaces);
    bool take;
    if (spaces == text.size() || spaces >= contentIndent) {
      take = true;
    } else if (spaces <= 3 &&
               (bullet ? IsBulletMarker(FirstAfterSpaces(text, spaces)) && BulletMarkerRegex().Find(text, 0, marker)
                       : IsDecimalDigit(FirstAfterSpaces(text, spaces)) && OrderedMarkerRegex().Find(text, 0, marker))) {
      // A marker line: the next item of this list when its marker is the same and content follows
      // after a space, otherwise the end of the list.
      const std::u16string_view rest = marker.Group(2);
      take = marker.Group(1) == state.ListMarker && (rest.empty() || rest[0] == u' ') &&
             !ThematicBreakRegex().Test(text);
    } else {
      take = !state.Lines[next - 1].empty() && !StartsOtherBlock(text);
    }
    if (!take) break;
    lines.Add(text, text.data() != state.Lines[next].data());
    last = next;
  }
  state.LineIndex = last;
  if (state.Lines[last].empty()) --state.LineIndex;
  state.DropParsedLines();

  if (bullet) {
    ParseBulletList(*list, lines.Views);
  } else {
    ParseOrderedList(*list, lines.Views);
  }
  AddBlockNode(state.Parent, std::move(list));
  ++state.LineIndex;
}

namespace {

// Splits the collected lines of one list into items; Finish receives each item's text and
// whether the line before the marker line that ended it was empty.
template <typename TFinish>
void SplitListItems(TListKind kind, const std::vector<std::u16string_view>& lines, TFinish finish) {
  const Pattern& itemPattern = kind == TListKind::Bullet ? BulletItemContentRegex() : OrderedItemContentRegex();
  // Trailing empty lines do not belong to the list.
  size_t count = lines.size();
  while (count > 1 && lines[count - 1].empty()) --count;

  Match match;
  if (!itemPattern.Find(lines[0], 0, match)) {
    throw TConvertError(std::string(kind == TListKind::Bullet ? "Invalid unorderd list. [" : "Invalid orderd list. [") +
                        Utf8(lines[0]) + "]");
  }
  const size_t contentGroup = 2;
  std::u16string buffer;
  const std::u16string_view firstContent = match.Group(contentGroup);
  const std::u16string_view expanded = ExpandedLine(firstContent, buffer);
  TItemLines item;
  item.Append(expanded, expanded.data() != firstContent.data());
  size_t offset = LeadingSpaces(expanded) + 2;
  if (offset >= 6) offset = 2;
  size_t markerIndent = LeadingSpaces(lines[0]);
  size_t digits = kind == TListKind::Ordered ? match.Length(1) : 0;

  size_t index = 1;
  while (index < count && lines[index].empty()) ++index;
  const size_t firstAfterBlank = index > 1 ? index : 0;  // 0: no empty lines after the first line

  for (; index < count; ++index) {
    const std::u16string_view line = lines[index];
    if (line.empty()) {
      item.Append(u"", false);
      continue;
    }
    const size_t indent = LeadingSpaces(line);
    const char16_t first = FirstAfterSpaces(line, indent);
    const bool markerFirst = kind == TListKind::Bullet ? IsBulletMarker(first) : IsDecimalDigit(first);
    if (indent <= 3 && markerFirst && itemPattern.Find(line, 0, match)) {
      if (kind == TListKind::Ordered) digits = match.Length(1);
      const size_t needed = markerIndent + digits + offset;
      if (indent < needed) {
        finish(std::exchange(item, {}), lines[index - 1].empty());
        markerIndent = indent;
        item.Append(match.Group(contentGroup), false);
      } else {
        item.Append(line.substr(needed), false);
      }
      continue;
    }
    const size_t needed = markerIndent + digits + offset;
    const size_t strip = std::min(needed, indent);
    if (index == firstAfterBlank) item.Append(u"", false);
    item.Append(line.substr(strip), false);
  }
  if (!item.Empty()) finish(std::move(item), false);
}

}  // namespace

void TMarkdownConverter::ParseBulletList(TWikiNode& listNode, const std::vector<std::u16string_view>& lines) {
  SplitListItems(TListKind::Bullet, lines, [this, &listNode](TItemLines item, bool blankBefore) {
    ParseListItem(listNode, std::move(item), blankBefore);
  });
}

void TMarkdownConverter::ParseOrderedList(TWikiNode& listNode, const std::vector<std::u16string_view>& lines) {
  SplitListItems(TListKind::Ordered, lines, [this, &listNode](TItemLines item, bool blankBefore) {
    ParseListItem(listNode, std::move(item), blankBefore);
  });
}

void TMarkdownConverter::ParseListItem(TWikiNode& listNode, TItemLines itemLines, bool blankBefore) {
  if (blankBefore) listNode.SetIsLooseList(true);
  TWikiNode* item = listNode.AddChild(std::make_unique<TWikiNode>(TNodeType::ListItem));
  TBlockState state(*item);
  // A text that ends with a line break gains one more, so that its last empty line stays a line.
  const size_t textSize = itemLines.TextSize + (itemLines.EndsWithEmptyLine() ? 2 : 0);
  if (!itemLines.Empty()) state.Lines = std::move(itemLines.Lines.Views);
  RunBlockPass(state, textSize);
}

void TMarkdownConverter::CloseList(TWikiNode& listNode) {
  Match match;
  for (const auto& item : listNode.ChildNodes()) {
    if (item->NodeType() != TNodeType::ListItem || !item->HasChildNodes()) continue;
    TWikiNode& text = *item->ChildNodes().front();
    if (text.NodeType() != TNodeType::Text || !TaskItemRegex().Find(text.Text(), 0, match)) continue;
    auto input = std::make_unique<TWikiNode>(TNodeType::Input, u" ", true);
    input->SetAttribute(u"type", u"checkbox");
    const char16_t mark = match.Group(2)[0];
    if (mark == u'x' || mark == u'X') input->SetAttribute(u"checked", u"");
    text.AddChild(std::move(input));
    text.SetText(text.Text().substr(match.Length(1)));
    item->SetAttribute(u"class", u"task-list-item");
  }
  if (!listNode.IsLooseList()) return;
  for (const auto& item : listNode.ChildNodes()) {
    if (item->NodeType() != TNodeType::ListItem) continue;
    for (const auto& child : item->ChildNodes())
      if (child->NodeType() == TNodeType::Text) child->SetNodeType(TNodeType::Paragraph);
  }
}

}  // namespace pevrana
