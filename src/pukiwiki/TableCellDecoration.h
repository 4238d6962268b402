// The decoration prefixes of a pipe-table cell (LEFT:, BGCOLOR(#eee):, SIZE(12):, BOLD: ...) and
// the style they give the cell.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

class TTableCellDecoration {
 public:
  // Forgets every decoration, then reads the prefixes of Text (a column's defaults).
  void SetCellText(std::u16string_view text);
  // Reads the prefixes of Text over the decorations already held (a cell over its column).
  void SetCellTextToOverride(std::u16string_view text);
  void AssignTo(TTableCellDecoration& target) const;

  // The CSS declarations, one blank between them ("color:red; text-align:center;").
  std::u16string Style() const { return GetStyle(); }
  // The cell text without its prefixes.
  const std::u16string& Text() const { return FText; }

 private:
  void ParseDecoration(std::u16string_view text);
  std::u16string GetStyle() const;

  std::u16string FAlign;
  std::u16string FBackgroundColor;
  std::u16string FCellText;
  std::u16string FColor;
  std::u16string FFontSize;
  std::u16string FFontWeight;
  std::u16string FText;
};

}  // namespace pevrana
