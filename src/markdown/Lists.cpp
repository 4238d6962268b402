// Bullet and ordered lists: collecting a list's lines, splitting them into items, parsing each
// item, and the task checkboxes and loose paragraphs made when the list closes.
#include <algorithm>
#include <functional>
#include <utility>

#include "markdown/BlockState.h"
#include "markdown/LineMatchers.h"
#include "markdown/MarkdownConverter.h"
#include "text/Utf.h"

namespace pevrana {

using namespace markdown;

namespace {

enum class TListKind { Bullet, Ordered };

bool IsBulletMarker(char16_t ch) { return ch == u'-' || ch == u'+' || ch == u'*'; }
bool IsDecimalDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

void TMarkdownConverter::CollectBulletList(TBlockState& state, std::u16string_view line, const TMarkerLine& item) {
  CloseCurrentBlock(state);
  state.ListMarker = item.Marker;
  const size_t spaces = item.SpacesAfterMarker();
  const size_t indent = LeadingSpaces(line);
  const size_t contentIndent = spaces >= 5 ? indent + 2 : indent + 1 + spaces;
  CollectList(state, line, std::make_unique<TWikiNode>(TNodeType::UnorderedList), contentIndent);
}

void TMarkdownConverter::CollectOrderedList(TBlockState& state, std::u16string_view line, const TMarkerLine& item) {
  const std::u16string_view number = item.Number;
  const long start = std::stol(Utf8(number));
  const size_t digits = number.size();
  const size_t spaces = item.SpacesAfterMarker();
  const size_t indent = LeadingSpaces(line);
  const size_t contentIndent = spaces >= 5 ? indent + 1 + digits + 1 : indent + 1 + digits + spaces;

  CloseCurrentBlock(state);
  auto list = std::make_unique<TWikiNode>(TNodeType::OrderedList);
  state.ListMarker = item.Marker;
  if (start != 1) list->SetAttribute(u"start", IntToText(start));
  CollectList(state, line, std::move(list), contentIndent);
}

namespace {

// Cuts the lines of one list into items while the list is collected, handing each item's text to
// Finish with whether the line before the marker line that ended it was empty.
class TItemSplitter {
 public:
  using TFinish = std::function<void(TItemLines item, bool blankBefore)>;

  // FirstLine is the list's marker line; the items' line tables come from Spare.
  TItemSplitter(TListKind kind, std::u16string_view firstLine, TSpareLineTables& spare, TFinish finish);
  // Takes the next line of the list (tab-expanded, with Indent leading spaces; Copy when it does
  // not stay in place).
  void Add(std::u16string_view line, size_t indent, bool copy);
  // Hands on the last item; empty lines at the end of the list do not belong to it.
  void Finish();

 private:
  void AddMarkerLine(std::u16string_view line, const TMarkerLine& marker, size_t indent, bool copy,
                     bool blankBefore);
  // Hands on the item collected so far and starts the next one.
  void FinishItem(bool blankBefore);

  const TListKind FKind;
  // The marker line of the list's kind.
  std::optional<TMarkerLine> (*const FMarkerLine)(std::u16string_view line);
  TSpareLineTables& FSpare;
  const TFinish FFinish;
  TItemLines FItem;
  // Empty lines not yet taken: they belong to the item only if more of it follows.
  size_t FPendingEmptyLines = 0;
  // Whether a line with content came after the first line.
  bool FPastFirstLine = false;
  size_t FOffset = 0;
  size_t FMarkerIndent = 0;
  size_t FDigits = 0;
};

TItemSplitter::TItemSplitter(TListKind kind, std::u16string_view firstLine, TSpareLineTables& spare, TFinish finish)
    : FKind(kind),
      FMarkerLine(kind == TListKind::Bullet ? BulletMarkerLine : OrderedMarkerLine),
      FSpare(spare),
      FFinish(std::move(finish)) {
  FItem.Lines.Views = FSpare.Take();
  const std::optional<TMarkerLine> marker = FMarkerLine(firstLine);
  if (!marker) {
    throw TConvertError(std::string(kind == TListKind::Bullet ? "Invalid unorderd list. [" : "Invalid orderd list. [") +
                        Utf8(firstLine) + "]");
  }
  std::u16string buffer;
  const std::u16string_view firstContent = marker->Content();
  const std::u16string_view expanded = ExpandedLine(firstContent, buffer);
  FItem.Append(expanded, expanded.data() != firstContent.data());
  FOffset = LeadingSpaces(expanded) + 2;
  if (FOffset >= 6) FOffset = 2;
  FMarkerIndent = LeadingSpaces(firstLine);
  FDigits = marker->Number.size();
}

void TItemSplitter::Add(std::u16string_view line, size_t indent, bool copy) {
  if (line.empty()) {
    ++FPendingEmptyLines;
    return;
  }
  const bool blankBefore = FPendingEmptyLines > 0;
  // The empty lines right after the first line stand for one, before a line that continues it.
  const bool firstAfterBlank = !FPastFirstLine && blankBefore;
  if (FPastFirstLine)
    for (; FPendingEmptyLines > 0; --FPendingEmptyLines) FItem.Append(u"", false);
  FPendingEmptyLines = 0;
  FPastFirstLine = true;

  const char16_t first = FirstAfterSpaces(line, indent);
  const bool markerFirst = FKind == TListKind::Bullet ? IsBulletMarker(first) : IsDecimalDigit(first);
  if (indent <= 3 && markerFirst) {
    if (const std::optional<TMarkerLine> marker = FMarkerLine(line)) {
      AddMarkerLine(line, *marker, indent, copy, blankBefore);
      return;
    }
  }
  const size_t needed = FMarkerIndent + FDigits + FOffset;
  if (firstAfterBlank) FItem.Append(u"", false);
  FItem.Append(line.substr(std::min(needed, indent)), copy);
}

void TItemSplitter::AddMarkerLine(std::u16string_view line, const TMarkerLine& marker, size_t indent, bool copy,
                                  bool blankBefore) {
  if (FKind == TListKind::Ordered) FDigits = marker.Number.size();
  const size_t needed = FMarkerIndent + FDigits + FOffset;
  if (indent < needed) {
    FinishItem(blankBefore);
    FMarkerIndent = indent;
    FItem.Append(marker.Content(), copy);
  } else {
    FItem.Append(line.substr(needed), copy);
  }
}

void TItemSplitter::FinishItem(bool blankBefore) {
  TItemLines next;
  next.Lines.Views = FSpare.Take();
  FFinish(std::exchange(FItem, std::move(next)), blankBefore);
}

void TItemSplitter::Finish() {
  if (!FItem.Empty()) FinishItem(false);
  FSpare.Give(std::move(FItem.Lines.Views));
}

}  // namespace

void TMarkdownConverter::CollectList(TBlockState& state, std::u16string_view line, std::unique_ptr<TWikiNode> list,
                                     size_t contentIndent) {
  const bool bullet = list->NodeType() == TNodeType::UnorderedList;
  // Each item is parsed as soon as the line that ends it is read: the list's lines are read once.
  TWikiNode& listNode = *list;
  TItemSplitter items(bullet ? TListKind::Bullet : TListKind::Ordered, line, FSpareLineTables,
                      [this, &listNode](TItemLines item, bool blankBefore) {
                        ParseListItem(listNode, std::move(item), blankBefore);
                      });
  size_t last = state.LineIndex;
  std::u16string buffer;
  std::optional<TMarkerLine> marker;
  for (size_t next = state.LineIndex + 1; next < state.LineCount(); ++next) {
    size_t spaces = 0;
    const std::u16string_view text = ExpandedLine(state.Lines[next], buffer, spaces);
    bool take;
    if (spaces == text.size() || spaces >= contentIndent) {
      take = true;
    } else if (spaces <= 3 && (marker = bullet ? BulletMarkerLine(text) : OrderedMarkerLine(text))) {
      // A marker line: the next item of this list when its marker is the same and content follows
      // after a space, otherwise the end of the list.
      const std::u16string_view rest = marker->Rest;
      take = marker->Marker == state.ListMarker && (rest.empty() || rest[0] == u' ') && !IsThematicBreak(text);
    } else {
      take = !state.Lines[next - 1].empty() && !StartsOtherBlock(text);
    }
    if (!take) break;
    items.Add(text, spaces, text.data() != state.Lines[next].data());
    last = next;
  }
  items.Finish();
  state.LineIndex = last;
  if (state.Lines[last].empty()) --state.LineIndex;
  state.DropParsedLines();
  AddBlockNode(state.Parent, std::move(list));
  ++state.LineIndex;
}

void TMarkdownConverter::ParseListItem(TWikiNode& listNode, TItemLines itemLines, bool blankBefore) {
  if (blankBefore) listNode.SetIsLooseList(true);
  TWikiNode* item = listNode.AddChild(std::make_unique<TWikiNode>(TNodeType::ListItem));
  TBlockState state(*item);
  // A text that ends with a line break gains one more, so that its last empty line stays a line.
  const size_t textSize = itemLines.TextSize + (itemLines.EndsWithEmptyLine() ? 2 : 0);
  if (!itemLines.Empty()) state.Lines = std::move(itemLines.Lines.Views);
  RunBlockPass(state, textSize);
  FSpareLineTables.Give(std::move(state.Lines));
}

void TMarkdownConverter::CloseList(TWikiNode& listNode) {
  for (const auto& item : listNode.ChildNodes()) {
    if (item->NodeType() != TNodeType::ListItem || !item->HasChildNodes()) continue;
    TWikiNode& text = *item->ChildNodes().front();
    if (text.NodeType() != TNodeType::Text) continue;
    // A single line of the item may still be where the document has it.
    const std::u16string_view content = text.HasLentText() ? text.LentText() : std::u16string_view(text.Text());
    const std::optional<TTaskBox> box = TaskBox(content);
    if (!box) continue;
    auto input = std::make_unique<TWikiNode>(TNodeType::Input, u" ", true);
    input->SetAttribute(u"type", u"checkbox");
    if (box->Mark == u'x' || box->Mark == u'X') input->SetAttribute(u"checked", u"");
    text.AddChild(std::move(input));
    if (text.HasLentText())
      text.LendText(content.substr(box->Length));
    else
      text.SetText(text.Text().substr(box->Length));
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
