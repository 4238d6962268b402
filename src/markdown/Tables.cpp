// Pipe tables: the start condition, column count, alignment row and cell splitting.
#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

using namespace markdown;

namespace {

// What an empty cell writes, and its alignment beside the value.
constexpr size_t PaddingCellSize = std::u16string_view(u"<td></td>\r\n").size();
// Both sizes count UTF-16 units of markup: 11 for the empty cell with its CR LF, 9 for the
// attribute without its value.
constexpr size_t AlignAttributeSize = std::u16string_view(u" align=\"\"").size();

// The line without the pipe (and white space) at its start and the pipe (and white space) at its end.
std::u16string_view StripOuterPipes(std::u16string_view line, Match& match) {
  if (LeadingPipeRegex().Find(line, 0, match)) line.remove_prefix(match.End(0));
  // Searches the line as already shortened above, so the match offset fits the view it cuts. Both
  // results stay views of the caller's text.
  if (TrailingPipeRegex().Find(line, 0, match)) line = line.substr(0, match.Start(0));
  return line;
}

// The first MaxCells cell texts of the line, without their surrounding white space.
std::vector<std::u16string> MatchCells(std::u16string_view line, size_t maxCells) {
  Match match;
  // A copy, because a pipe is appended: the subject then ends in one whether or not the source
  // line did, and the last cell is delimited like those before it.
  std::u16string subject(StripOuterPipes(line, match));
  subject += u'|';
  std::vector<std::u16string> cells;
  size_t position = 0;
  // Cells past maxCells are dropped unread, so callers can index arrays of that size by cell; a
  // limit of 0 gives no cells.
  while (cells.size() < maxCells && position < subject.size() && TableCellRegex().Find(subject, position, match)) {
    cells.emplace_back(match.Group(1));
    position = match.End(0);
  }
  return cells;
}

}  // namespace

// Counts the unescaped pipes between the outer ones and adds one: "| a | b \| c |" has one such
// pipe left, hence 2 columns. The result is at least 1, even for an empty line.
int TMarkdownConverter::CountTableColumns(std::u16string_view line) {
  Match match;
  const std::u16string_view inner = StripOuterPipes(line, match);
  int pipes = 0;
  for (size_t i = 0; i < inner.size(); ++i) {
    // Skips the escaped unit too, so in "\\|" the second backslash escapes nothing and the pipe
    // counts.
    if (inner[i] == u'\\')
      ++i;
    else if (inner[i] == u'|')
      ++pipes;
  }
  return pipes + 1;
}

bool TMarkdownConverter::IsTableDelimiterRow(std::u16string_view line) { return TableDelimiterRowRegex().Test(line); }

TTableAligns TMarkdownConverter::ParseTableAligns(std::u16string_view delimiterRow, int columnCount) {
  // A negative count is clamped before the cast, which would otherwise turn it into a huge size.
  TTableAligns aligns(static_cast<size_t>(std::max(columnCount, 0)));
  const std::vector<std::u16string> cells = MatchCells(delimiterRow, aligns.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::u16string& cell = cells[i];
    // Only a colon at the end sets an alignment: "--:" gives right, ":-:" gives center, while
    // ":--" and "---" leave the entry empty, which later means no align attribute.
    if (cell.empty() || cell.back() != u':') continue;
    aligns[i] = cell.front() == u':' ? u"center" : u"right";
  }
  return aligns;
}

// May return fewer cells than columnCount, never more; filling up a short row is left to
// AddTableRow.
TTableCells TMarkdownConverter::SplitTableCells(std::u16string_view line, int columnCount) {
  TTableCells cells = MatchCells(line, static_cast<size_t>(std::max(columnCount, 0)));
  for (std::u16string& cell : cells) {
    if (cell.find(u'\\') == std::u16string::npos) continue;
    std::u16string unescaped;
    unescaped.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
      // A lone backslash at the end of the cell has nothing to escape and is copied by the else
      // branch.
      if (cell[i] == u'\\' && i + 1 < cell.size()) {
        // An escaped pipe loses its backslash; every other escape stays for the inline pass.
        if (cell[i + 1] != u'|') unescaped += u'\\';
        unescaped += cell[++i];
      } else {
        unescaped += cell[i];
      }
    }
    cell = std::move(unescaped);
  }
  return cells;
}

std::unique_ptr<TWikiNode> TMarkdownConverter::CreateTableHeader(std::u16string_view line, int columnCount,
                                                                 const TTableAligns& aligns) {
  auto header = std::make_unique<TWikiNode>(TNodeType::TableHeader);
  TWikiNode* row = header->AddChild(std::make_unique<TWikiNode>(TNodeType::TableRow));
  TTableCells cells = SplitTableCells(line, columnCount);
  for (size_t i = 0; i < cells.size(); ++i) {
    auto cell = std::make_unique<TWikiNode>(TNodeType::TableHeaderCell, std::move(cells[i]), false);
    if (i < aligns.size() && !aligns[i].empty()) cell->SetAttribute(u"align", aligns[i]);
    row->AddChild(std::move(cell));
  }
  return header;
}

// Makes a body row as wide as the header: surplus cells are cut by SplitTableCells, missing ones
// are added empty.
void TMarkdownConverter::AddTableRow(std::u16string_view line, int columnCount, const TTableAligns& aligns,
                                     TWikiNode* tableBody, TExpansionBudget& budget) {
  if (tableBody == nullptr) throw TConvertError("Invalid table. [" + Utf8(line) + "]");
  TWikiNode* row = tableBody->AddChild(std::make_unique<TWikiNode>(TNodeType::TableRow));
  TTableCells cells = SplitTableCells(line, columnCount);
  for (size_t i = 0; i < static_cast<size_t>(std::max(columnCount, 0)); ++i) {
    const bool hasAlign = i < aligns.size() && !aligns[i].empty();
    // Only padding is charged, since a one-cell line under a wide header would otherwise write
    // many cells from little input. An empty cell aligned "right" costs 11 + 9 + 5 = 25. Once the
    // budget refuses, the row stays short; the cells that have text were added before.
    if (i >= cells.size() && !budget.Spend(PaddingCellSize + (hasAlign ? AlignAttributeSize + aligns[i].size() : 0)))
      break;
    auto cell = std::make_unique<TWikiNode>(TNodeType::TableDataCell);
    if (i < cells.size()) cell->SetText(std::move(cells[i]));
    if (hasAlign) cell->SetAttribute(u"align", aligns[i]);
    row->AddChild(std::move(cell));
  }
}

// Needs two lines, header and delimiter row, so the last line of a block never starts a table. The
// cheap tests on single characters come before the regular expressions.
bool TMarkdownConverter::TryStartTable(TBlockState& state, std::u16string_view line) {
  if (state.LineIndex + 1 >= state.LineCount()) return false;
  const std::u16string_view delimiterRow = state.Lines[state.LineIndex + 1];
  // A delimiter row starts with a pipe, white space, a colon or a hyphen after its indentation.
  const char16_t lead = FirstAfterSpaces(delimiterRow, std::min<size_t>(LeadingSpaces(delimiterRow), 3));
  if (lead != u'|' && lead != u':' && lead != u'-' && lead != u' ' && !(lead >= u'\t' && lead <= u'\r')) return false;
  if (line.find(u'|') == std::u16string_view::npos) return false;
  if (!IsTableDelimiterRow(delimiterRow) || !TableRowRegex().Test(line)) return false;
  const int columnCount = CountTableColumns(line);
  // "a | b" above "--- | ---" has 2 columns on both sides and passes; above "---" it is 2 against
  // 1 and no table starts.
  if (CountTableColumns(delimiterRow) != columnCount) return false;

  // The state changes only from here on, so each refusal above leaves it to be tried as another
  // kind of block.
  CloseCurrentBlock(state);
  state.TableColumnCount = columnCount;
  state.TableAligns = ParseTableAligns(delimiterRow, columnCount);
  auto table = std::make_unique<TWikiNode>(TNodeType::Table);
  table->AddChild(CreateTableHeader(line, columnCount, state.TableAligns));
  // The raw pointer is taken before the table is moved into Open; moving the unique_ptr does not
  // move the nodes, so it stays valid while the tree owns them.
  state.TableBody = table->AddChild(std::make_unique<TWikiNode>(TNodeType::TableBody));
  state.Open(std::move(table));
  // Steps over the header and the delimiter row, both used up here.
  state.LineIndex += 2;
  return true;
}

}  // namespace pevrana
