// Indented and fenced code blocks.
#include <algorithm>

#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

using namespace markdown;

namespace {

// The indent that makes a line indented code.
constexpr size_t CodeIndent = 4;

}  // namespace

bool TMarkdownConverter::IsClosingFence(std::u16string_view line, char16_t fenceChar, size_t fenceLength) {
  if (line.empty()) return false;
  const size_t indent = LeadingSpaces(line);
  if (indent > 3) return false;
  const std::u16string_view rest = line.substr(indent);
  if (rest.size() < fenceLength) return false;
  return std::all_of(rest.begin(), rest.end(), [fenceChar](char16_t ch) { return ch == fenceChar; });
}

bool TMarkdownConverter::TryIndentedCode(TBlockState& state, std::u16string_view line) {
  if (!IndentedCodeRegex().Test(line)) return false;
  // The code line is the whole rest of the line after the four spaces: the pattern's group
  // stops at a vertical tab, form feed or Unicode line separator, whose text would be lost.
  CloseCurrentBlock(state);
  state.Open(std::make_unique<TWikiNode>(TNodeType::PreformattedText));
  state.AppendToCurrent(line.substr(CodeIndent));
  std::u16string buffer;
  size_t next = state.LineIndex + 1;
  for (; next < state.LineCount(); ++next) {
    const std::u16string_view codeLine = ExpandedLine(state.Lines[next], buffer);
    if (LeadingSpaces(codeLine) >= CodeIndent && IndentedCodeRegex().Test(codeLine))
      state.AppendToCurrent(codeLine.substr(CodeIndent));
    else if (ShallowBlankRegex().Test(codeLine))
      state.AppendToCurrent(u"");
    else
      break;
  }
  state.CurrentText = TrailingLineBreaksRegex().ReplaceAll(state.CurrentText, u"\r\n");
  CloseCurrentBlock(state);
  state.LineIndex = next;
  return true;
}

bool TMarkdownConverter::TryFencedCode(TBlockState& state, std::u16string_view line, size_t indent) {
  Match& match = state.LineMatch;
  if (!FenceRegex().Find(line, 0, match)) return false;
  const char16_t fenceChar = match.Group(2)[0];
  const size_t fenceLength = match.Length(1);
  const std::u16string_view info = match.Group(3);
  const std::u16string_view rest = match.Group(4);
  if (fenceChar == u'`' && (info.find(u'`') != std::u16string_view::npos || rest.find(u'`') != std::u16string_view::npos))
    return false;

  CloseCurrentBlock(state);
  auto code = std::make_unique<TWikiNode>(TNodeType::PreformattedText);
  code->SetCodeLanguage(std::u16string(info));
  state.Open(std::move(code));
  // The code runs up to the closing fence or the end of the text. When the fence is not indented
  // and no line has its tabs expanded, the code lines are the document's own lines.
  const size_t firstLine = state.LineIndex + 1;
  size_t end = firstLine;
  bool verbatim = indent == 0 && state.LinesViewDocument();
  std::u16string buffer;
  for (; end < state.LineCount(); ++end) {
    const std::u16string_view codeLine = ExpandedLine(state.Lines[end], buffer);
    if (IsClosingFence(codeLine, fenceChar, fenceLength)) break;
    verbatim = verbatim && codeLine.data() == state.Lines[end].data();
  }
  if (verbatim && end > firstLine) {
    state.SetCurrentSource(state.DocumentStretch(firstLine, end), end - firstLine);
  } else {
    for (size_t next = firstLine; next < end; ++next) {
      const std::u16string_view codeLine = ExpandedLine(state.Lines[next], buffer);
      state.CurrentText.append(codeLine.substr(std::min(indent, LeadingSpaces(codeLine))));
      state.CurrentText += u"\r\n";
    }
  }
  CloseCurrentBlock(state);
  // The closing fence is taken too.
  state.LineIndex = end < state.LineCount() ? end + 1 : end;
  return true;
}

}  // namespace pevrana
