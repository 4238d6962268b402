// The Markdown converter: a line-oriented block pass that builds block nodes, and an inline pass
// that turns each block's text into inline nodes and escaped text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/HtmlEntities.h"
#include "document/WikiConverter.h"
#include "document/WikiNode.h"

namespace pevrana {

class Match;

// One alignment per table column: empty, "center" or "right".
using TTableAligns = std::vector<std::u16string>;
// The cell texts of one table line.
using TTableCells = std::vector<std::u16string>;

class TMarkdownConverter : public TWikiConverter {
 public:
  TMarkdownConverter();
  ~TMarkdownConverter() override;

  // Container blocks (block quotes and list items) nest at most this deep; the content of a
  // container at this depth is kept as plain text of that container.
  static constexpr int MaxBlockDepth = 64;

 protected:
  void ParseWikiText(std::u16string_view wikiText) override;
  void ParseHeaderOnly(std::u16string_view wikiText) override;

  // --- Block pass ---
  struct TBlockState;

  // Parses the Text of ParentNode (which it empties) into block children of ParentNode.
  void ParseBlockNode(TWikiNode& parentNode);
  // Finishes an open block and appends it to ParentNode; nothing happens for a null Node.
  void AddBlockNode(TWikiNode& parentNode, std::unique_ptr<TWikiNode> node);

  // Line operations.
  static std::u16string ExpandTabs(std::u16string_view line);
  static int CountIndent(std::u16string_view line);
  static bool IsBlankLine(std::u16string_view line);
  static bool IsClosingFence(std::u16string_view line, char16_t fenceChar, size_t fenceLength);
  static bool StartsOtherBlock(std::u16string_view line);
  static TNodeType HeadingNodeType(size_t numberSigns);

  // Lists.
  void CollectBulletList(TBlockState& state, std::u16string_view line, const Match& item);
  void CollectOrderedList(TBlockState& state, std::u16string_view line, const Match& item);
  void ParseBulletList(TWikiNode& listNode, const std::vector<std::u16string>& lines);
  void ParseOrderedList(TWikiNode& listNode, const std::vector<std::u16string>& lines);
  void CloseList(TWikiNode& listNode);

  // Tables.
  static int CountTableColumns(std::u16string_view line);
  static bool IsTableDelimiterRow(std::u16string_view line);
  static TTableAligns ParseTableAligns(std::u16string_view delimiterRow, int columnCount);
  static TTableCells SplitTableCells(std::u16string_view line, int columnCount);
  static std::unique_ptr<TWikiNode> CreateTableHeader(std::u16string_view line, int columnCount,
                                                      const TTableAligns& aligns);
  static void AddTableRow(std::u16string_view line, int columnCount, const TTableAligns& aligns,
                          TWikiNode* tableBody);
  bool TryStartTable(TBlockState& state, std::u16string_view line);

  // HTML blocks and definitions.
  bool IsBlockTag(std::u16string_view tagName) const;
  bool TryHtmlBlock(TBlockState& state, std::u16string_view line);
  void ReadHtmlBlock(TBlockState& state, std::u16string_view endPattern);
  void ReadTagBlock(TBlockState& state, std::u16string_view line);
  int ParseLinkDefinitions(std::u16string_view text);
  int ParseFootnoteDefinition(const TBlockState& state);

  // Calls into the inline pass that the block pass makes:
  //   UnescapeText(std::u16string text, bool escape) -> std::u16string  (code class, footnote id)
  //   NormalizeLabel(std::u16string label) -> std::u16string            (link definition labels)
  //   ScanHtmlTag(std::u16string source, int position) -> int, 1-based; 0 when no construct

  // --- Inline pass ---
  // --- end of inline pass ---

 private:
  // The block pass over one text; ParentNode receives the blocks.
  void ParseBlockText(TWikiNode& parentNode, std::u16string source);
  void CloseCurrentBlock(TBlockState& state);
  void ParseListItemText(TWikiNode& listNode, std::u16string itemText);

  // Tag names (lower case) whose lines start a block-tag HTML block; only membership is used.
  std::unordered_map<std::u16string, int, TU16Hash, std::equal_to<>> FBlockTags;
  // Link reference definitions by normalised label; the first definition of a label wins.
  std::unordered_map<std::u16string, std::unique_ptr<TLinkDefinition>, TU16Hash, std::equal_to<>> FLinkDefinitions;
  // Named character references ("&amp;" -> "&").
  THtmlEntities FHtmlEntities;
  // How many container blocks enclose the text being parsed.
  int FBlockDepth = 0;
};

}  // namespace pevrana
