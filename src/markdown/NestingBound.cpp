// The content of a container past the nesting bound, kept as plain text of the container: joined
// in a string of its own, or, for a block quote of a document the converter was given, in the
// document itself where the quote's lines stood.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/BlockState.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

using markdown::AppendLineTo;

namespace {

constexpr std::u16string_view LineBreak = u"\r\n";

// Removes the run of CR and LF at the end of Text, in place.
void TrimLineBreaksAtEnd(std::u16string& text) { text.erase(text.find_last_not_of(u"\r\n") + 1); }

// Where Line stands in Text, or npos when it is not a stretch of it.
size_t OffsetIn(std::u16string_view text, std::u16string_view line) {
  const std::less<const char16_t*> before;
  if (before(line.data(), text.data()) || before(text.data() + text.size(), line.data() + line.size()))
    return std::u16string_view::npos;
  return static_cast<size_t>(line.data() - text.data());
}

// The number of lines but for the empty lines at the end, which would only add line breaks to
// the lines joined.
size_t CountBeforeEmptyEnd(const std::vector<std::u16string_view>& lines) {
  size_t count = lines.size();
  while (count > 0 && lines[count - 1].empty()) --count;
  return count;
}

// The lines joined by CR LF but for the empty lines at the end, made in one string of its size.
std::u16string JoinedText(const std::vector<std::u16string_view>& lines) {
  const size_t count = CountBeforeEmptyEnd(lines);
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) size += lines[i].size() + LineBreak.size();
  std::u16string text;
  text.reserve(size);
  for (size_t i = 0; i < count; ++i) AppendLineTo(text, lines[i]);
  return text;
}

}  // namespace

void TMarkdownConverter::KeepContentAsText(TBlockState& state) {
  TWikiNode& parent = state.Parent;
  const bool quote = parent.NodeType() == TNodeType::BlockQuote;
  const TNodeType type = quote ? TNodeType::Paragraph : TNodeType::Text;
  // Nothing but its inline pass reads the paragraph of a quote, nor, once it is closed, the lines
  // of the quote: its text can take their place. (A list item's text is read for a task box.)
  if (quote && state.Source.empty()) {
    if (const std::optional<std::u16string_view> joined = JoinInGivenDocument(state.Lines)) {
      if (!joined->empty()) FJoinedInDocument.emplace(parent.AddChild(std::make_unique<TWikiNode>(type)), *joined);
      return;
    }
  }
  std::u16string text = state.Source.empty() ? JoinedText(state.Lines) : std::move(state.Source);
  TrimLineBreaksAtEnd(text);
  if (!text.empty()) parent.AddChild(std::make_unique<TWikiNode>(type, std::move(text), false));
}

std::optional<std::u16string_view> TMarkdownConverter::JoinInGivenDocument(
    const std::vector<std::u16string_view>& lines) {
  if (!FGivenDocument) return std::nullopt;
  std::u16string& document = *FGivenDocument;
  const size_t count = CountBeforeEmptyEnd(lines);
  if (count == 0) return std::u16string_view();
  // The joined text is written from the start of the first line on, each line moved left over
  // what has been read: every line must stand at or after the place its copy goes to.
  const size_t start = OffsetIn(document, lines[0]);
  size_t reach = start;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = OffsetIn(document, lines[i]);
    if (at == std::u16string_view::npos || at < reach) return std::nullopt;
    reach += lines[i].size() + LineBreak.size();
  }
  size_t end = start;
  const auto put = [&](std::u16string_view piece) {
    std::char_traits<char16_t>::move(document.data() + end, piece.data(), piece.size());
    end += piece.size();
  };
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) put(LineBreak);
    put(lines[i]);
  }
  return std::u16string_view(document).substr(start, end - start);
}

void TMarkdownConverter::LendTextJoinedInDocument(const TWikiNode& node) {
  if (FJoinedInDocument.empty()) return;
  const auto joined = FJoinedInDocument.find(&node);
  if (joined == FJoinedInDocument.end()) return;
  FLentText = {&node, joined->second};
  FJoinedInDocument.erase(joined);
}

}  // namespace pevrana
