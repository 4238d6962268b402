// Pipe tables (rows between vertical bars, with merged and decorated cells) and comma-separated
// tables.
#include <algorithm>
#include <memory>

#include "pukiwiki/BlockState.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "pukiwiki/TableCellDecoration.h"
#include "text/Utf.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

size_t CountBars(std::u16string_view line) { return static_cast<size_t>(std::count(line.begin(), line.end(), u'|')); }

// The fields of a comma-separated row: a field that begins with a double quote runs to its
// closing quote (two quotes inside stand for one, commas inside are kept); blanks are kept; a
// comma at the very end adds an empty field; the empty text has no field.
std::vector<std::u16string> SplitCsvFields(std::u16string_view text) {
  std::vector<std::u16string> fields;
  size_t k = 0;
  while (k < text.size()) {
    std::u16string field;
    if (text[k] == u'"') {
      ++k;
      while (k < text.size()) {
        if (text[k] == u'"') {
          if (k + 1 < text.size() && text[k + 1] == u'"') {
            field.push_back(u'"');
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        field.push_back(text[k++]);
      }
    } else {
      const size_t end = std::min(text.find(u',', k), text.size());
      field.assign(text.substr(k, end - k));
      k = end;
    }
    fields.push_back(std::move(field));
    if (k < text.size() && text[k] == u',') {
      // The loop ends once k reaches the end, so the empty field after a final comma is added
      // here: "a," gives "a" and an empty field.
      if (k + 1 == text.size()) fields.emplace_back();
      ++k;
    }
  }
  return fields;
}

bool IsBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

// A cell may write this many units of style per unit of its own without drawing on the budget.
constexpr size_t InheritedStyleUnitsPerCellUnit = 8;
constexpr size_t StyleAttributeSize = std::u16string_view(u" style=\"\"").size();

}  // namespace

// Expects Index on a line already known to be a table row, since the first row is taken without a
// test.
void TPukiwikiConverter::ParsePipeTableRows(TBlockState& state) {
  // The rows of one table: the first row and every following row with as many bars; comment
  // lines among them are skipped; the first other line ends the table.
  std::vector<std::u16string_view> rows{state.Lines[state.Index]};
  const size_t bars = CountBars(rows.front());
  size_t k = state.Index + 1;
  while (k < state.Lines.size()) {
    const std::u16string_view line = state.Lines[k];
    if (StartsWith(line, u"//")) {
      ++k;
    } else if (!line.empty() && line[0] == u'|' && CountBars(line) == bars && PipeTableRowRegex().Test(line)) {
      rows.push_back(line);
      ++k;
    } else {
      break;
    }
  }
  // Index moves on even when ParseTable adds no table, so the same lines are not read again.
  state.Index = k;
  ParseTable(state, rows);
}

void TPukiwikiConverter::ParseTable(TBlockState& state, const std::vector<std::u16string_view>& rows) {
  const size_t columns = CountBars(rows.front()) - 1;
  const size_t rowCount = rows.size();
  std::vector<std::unique_ptr<TWikiNode>> cells(rowCount * columns);
  std::vector<int32_t> spans(rowCount * columns, 0);
  auto table = std::make_unique<TWikiNode>(TNodeType::Table);
  TWikiNode* head = table->AddChild(std::make_unique<TWikiNode>(TNodeType::TableHeader));
  TWikiNode* foot = table->AddChild(std::make_unique<TWikiNode>(TNodeType::TableFooter));
  TWikiNode* body = table->AddChild(std::make_unique<TWikiNode>(TNodeType::TableBody));

  for (size_t r = 0; r < rowCount; ++r) {
    const std::u16string_view row = rows[r];
    size_t q = 1;
    int32_t merged = 0;
    for (size_t j = 0; j < columns; ++j) {
      const size_t bar = std::min(row.find(u'|', q), row.size());
      const std::u16string_view cell = row.substr(q, bar - q);
      q = bar + 1;
      if (cell == u">") {
        ++merged;
      } else if (cell == u"~") {
        spans[r * columns + j] = 1;
      } else {
        auto node = std::make_unique<TWikiNode>(TNodeType::TableDataCell);
        if (!cell.empty() && cell[0] == u'~') {
          node->SetNodeType(TNodeType::TableHeaderCell);
          node->SetText(std::u16string(cell.substr(1)));
        } else {
          node->SetText(std::u16string(cell));
        }
        if (merged > 0) {
          node->SetAttribute(u"colspan", IntToText(merged + 1));
          merged = 0;
        }
        cells[r * columns + j] = std::move(node);
      }
    }
  }

  // A cell spans itself and the "~" cells right below it; those are marked -1.
  for (size_t j = 0; j < columns; ++j) {
    int32_t below = 0;
    for (size_t r = rowCount; r-- > 0;) {
      int32_t& span = spans[r * columns + j];
      if (span > 0) {
        ++below;
        span = -1;
      } else if (below > 0) {
        span = below + 1;
        below = 0;
      }
    }
  }

  // Column defaults exist only for columns that a format row has set; the others are empty.
  std::vector<std::unique_ptr<TTableCellDecoration>> defaults(columns);
  const TTableCellDecoration noDefaults;
  TTableCellDecoration decoration;
  TWikiNode* section = body;
  bool hasRows = false;
  for (size_t r = 0; r < rowCount; ++r) {
    const char16_t last = rows[r].back();
    if (last == u'c' || last == u'C') {
      for (size_t j = 0; j < columns; ++j) {
        const auto& cell = cells[r * columns + j];
        if (!defaults[j]) defaults[j] = std::make_unique<TTableCellDecoration>();
        defaults[j]->SetCellText(cell ? std::u16string_view(cell->Text()) : std::u16string_view());
      }
      continue;
    }
    auto rowNode = std::make_unique<TWikiNode>(TNodeType::TableRow);
    bool continuation = false;
    for (size_t j = 0; j < columns; ++j) {
      const int32_t span = spans[r * columns + j];
      if (span == -1) continuation = true;
      std::unique_ptr<TWikiNode>& cell = cells[r * columns + j];
      if (!cell) continue;
      // The cell's own text and bar: what its column's defaults add beyond their share of it
      // draws on the budget, and a cell it cannot pay for keeps only its own decorations.
      const size_t cellSize = cell->Text().size() + 1;
      (defaults[j] ? *defaults[j] : noDefaults).AssignTo(decoration);
      decoration.SetCellTextToOverride(cell->Text());
      std::u16string style = decoration.Style();
      if (defaults[j] && !style.empty() &&
          !PayForExpansion(StyleAttributeSize + style.size(), InheritedStyleUnitsPerCellUnit * cellSize)) {
        noDefaults.AssignTo(decoration);
        decoration.SetCellTextToOverride(cell->Text());
        style = decoration.Style();
      }
      cell->SetText(std::u16string(Trim(decoration.Text())));
      if (!style.empty()) cell->SetAttribute(u"style", std::move(style));
      if (span > 0) cell->SetAttribute(u"rowspan", IntToText(span));
      rowNode->AddChild(std::move(cell));
    }
    hasRows = true;
    if (!continuation) {
      if (last == u'F' || last == u'f') section = foot;
      else if (last == u'H' || last == u'h') section = head;
      else section = body;
    }
    section->AddChild(std::move(rowNode));
  }

  if (hasRows) state.Current = FindContainer(state.Current)->AddChild(std::move(table));
}

void TPukiwikiConverter::ParseCsvTable(TBlockState& state) {
  state.Current = FindContainer(state.Current);
  // Current moves to each new table, so the container is kept to make a later table a sibling of
  // the first, not its child.
  TWikiNode* container = state.Current;
  size_t width = 0;
  TWikiNode* body = nullptr;
  while (state.Index < state.Lines.size()) {
    const std::u16string_view line = state.Lines[state.Index];
    if (StartsWith(line, u"//")) {
      ++state.Index;
      continue;
    }
    if (line.empty() || line[0] != u',') return;
    const std::vector<std::u16string> fields = SplitCsvFields(line.substr(1));
    // A change in the number of fields starts a new table: ",a,b" followed by ",c" gives two.
    if (fields.size() != width) {
      TWikiNode* table = container->AddChild(std::make_unique<TWikiNode>(TNodeType::Table));
      body = table->AddChild(std::make_unique<TWikiNode>(TNodeType::TableBody));
      state.Current = table;
      width = fields.size();
    }
    // A row without fields before any table has been started has nowhere to go.
    if (body) {
      TWikiNode* row = body->AddChild(std::make_unique<TWikiNode>(TNodeType::TableRow));
      int32_t span = 1;
      TWikiNode* previous = nullptr;
      for (const std::u16string& field : fields) {
        const std::u16string_view text = Trim(field);
        if (text == u"==") {
          ++span;
          continue;
        }
        // The span is written to the cell on the left once the next cell arrives: ",a,==,b" gives
        // a colspan of 2 to a.
        if (span > 1) {
          if (previous) previous->SetAttribute(u"colspan", IntToText(span));
          span = 1;
        }
        auto cell = std::make_unique<TWikiNode>(TNodeType::TableDataCell, std::u16string(text), false);
        // Alignment is read from the untrimmed field: " a" goes right, " a " is centred and "a "
        // gets no style.
        if (!field.empty() && IsBlankOrTab(field.front()))
          cell->SetAttribute(u"style", IsBlankOrTab(field.back()) ? u"text-align:center" : u"text-align:right");
        previous = row->AddChild(std::move(cell));
      }
    }
    ++state.Index;
  }
}

}  // namespace pevrana
