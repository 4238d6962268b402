// The Markdown converter: a line-oriented block pass that builds block nodes, and an inline pass
// that turns each block's text into inline nodes and escaped text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/HtmlEntities.h"
#include "document/WikiConverter.h"
#include "document/WikiNode.h"
#include "markdown/InlineBudget.h"
#include "markdown/LinkDefinitions.h"
#include "markdown/SpareLineTables.h"

namespace pevrana {

class Match;
class Pattern;

namespace markdown {
struct TItemLines;
struct TMarkerLine;
}

// One alignment per table column: empty, "center" or "right".
using TTableAligns = std::vector<std::u16string>;
// The cell texts of one table line.
using TTableCells = std::vector<std::u16string>;

// The emoji of a shortcode's Name (without its colons), if GitHub has that name.
std::optional<std::u16string_view> EmojiOfShortcode(std::u16string_view name);

class TMarkdownConverter : public TWikiConverter {
 public:
  TMarkdownConverter();
  ~TMarkdownConverter() override;

  // Container blocks (block quotes and list items) nest at most this deep; the content of a
  // container at this depth is kept as plain text of that container.
  static constexpr int MaxBlockDepth = 64;
  // The same holds once the nested containers being parsed at once have, with their line tables,
  // more than this many code units to parse and more than NestedTextPerDocument times the
  // document: each level parses its content again (as views of the lines around it), and only
  // text nested that many levels deep costs that much.
  static constexpr size_t MaxLiveBlockText = size_t{32} * 1024 * 1024;
  static constexpr size_t NestedTextPerDocument = 16;

 protected:
  void ParseWikiText(std::u16string_view wikiText) override;
  void ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink) override;
  void ParseHeaderOnly(std::u16string_view wikiText) override;
  const THtmlEntities& HtmlEntities() const override { return FHtmlEntities; }
  char16_t PageAliasSeparator() const override { return u'|'; }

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
  void CollectBulletList(TBlockState& state, std::u16string_view line, const markdown::TMarkerLine& item);
  void CollectOrderedList(TBlockState& state, std::u16string_view line, const markdown::TMarkerLine& item);
  // Takes the lines of the list that starts at Line (its marker and content column already read)
  // into List, parses its items as they end and appends the list.
  void CollectList(TBlockState& state, std::u16string_view line, std::unique_ptr<TWikiNode> list,
                   size_t contentIndent);
  void CloseList(TWikiNode& listNode);

  // Tables.
  static int CountTableColumns(std::u16string_view line);
  static bool IsTableDelimiterRow(std::u16string_view line);
  static TTableAligns ParseTableAligns(std::u16string_view delimiterRow, int columnCount);
  static TTableCells SplitTableCells(std::u16string_view line, int columnCount);
  static std::unique_ptr<TWikiNode> CreateTableHeader(std::u16string_view line, int columnCount,
                                                      const TTableAligns& aligns);
  // Cells the line lacks are padded with empty ones as long as Budget pays for them.
  static void AddTableRow(std::u16string_view line, int columnCount, const TTableAligns& aligns,
                          TWikiNode* tableBody, TExpansionBudget& budget);
  bool TryStartTable(TBlockState& state, std::u16string_view line);

  // HTML blocks and definitions.
  bool IsBlockTag(std::u16string_view tagName) const;
  bool TryHtmlBlock(TBlockState& state, std::u16string_view line);
  void ReadHtmlBlock(TBlockState& state, const Pattern& endPattern);
  void ReadTagBlock(TBlockState& state, std::u16string_view line);
  int ParseLinkDefinitions(std::u16string_view text);
  int ParseFootnoteDefinition(const TBlockState& state);
  int ParseLinkDefinitionAt(TBlockState& state, std::u16string_view line);

  // --- Inline pass ---
  // The state of one parse of one node's text, with the look-ups it remembers (InlineScan.h).
  struct TInlineScan;
  // One entry of the delimiter stack of an emphasis search.
  struct TDelimiter {
    bool CanClose = false;
    bool CanOpen = false;
    int Length = 0;
    char16_t Mark = 0;
    int PrevLength = 0;
    // The first position of a run that can only open, as long as what happens to it here is
    // what a search from it would find; 0 otherwise.
    int Start = 0;
  };

 public:
  // Inline constructs nest at most this deep (links, emphasis, strikethrough, page links and the
  // link checks inside link texts); deeper text is kept as plain text.
  static constexpr int MaxInlineDepth = 40;

 protected:
  // Turns the Text of Node and its subtree into inline children and escaped Value text.
  void ParseInlineNode(TWikiNode& node) override;

  // Appends Ch to Out, as its character reference when Escape is set and Ch is HTML-special.
  static void EscapeHtmlChar(std::u16string& out, char16_t ch, bool escape);
  // Resolves backslash escapes and character references; Escape escapes HTML-special characters.
  std::u16string UnescapeText(std::u16string_view text, bool escape) const;
  // Gives Node the escaped Text as its value. Backslash escapes and character references are
  // resolved here; when there are none, the value is the plain text and the writer encodes it.
  void SetTextValue(TWikiNode& node, std::u16string text) const;
  // The same for a Text that is a stretch of the document, where a plain value is read.
  void LendTextValue(TWikiNode& node, std::u16string_view text) const;
  // Appends a processed Text node holding the escaped Text, a stretch of the text Scan parses,
  // when Text is not empty.
  void AddTextNode(const TInlineScan& scan, TWikiNode& node, std::u16string_view text) const;
  // Parses Text, a stretch of the text Scan parses, as the text of Node: in place when Scan reads
  // the document where it stands, so that the values made of it are read there too.
  void ParseNestedText(const TInlineScan& scan, TWikiNode& node, std::u16string_view text);
  // A processed Text node whose value is the plain Text.
  static std::unique_ptr<TWikiNode> PlainTextNode(std::u16string text);
  // Replaces the four HTML-special characters by their references (code and autolink text).
  static void HtmlEncode(std::u16string& out, std::u16string_view text);

  // Positions below are 1-based, as in the rest of the converter; 0 means "not found".
  void ParseInlineText(TWikiNode& node);
  void ParseInlineScan(TInlineScan& scan, TWikiNode& node);
  // Ends the parse of Node with the Text left after the inline constructs.
  void FinishInlineText(TWikiNode& node, std::u16string text) const;
  void FinishLentText(TWikiNode& node, std::u16string_view text) const;
  template <typename TSetValue>
  void FinishWith(TWikiNode& node, bool restIsEmpty, TSetValue setValue) const;
  // Ends the pending text (without its trailing white space) with a line break; Length is the
  // number of characters the break takes.
  void AddHardBreak(TInlineScan& scan, TWikiNode& node, int length);
  bool ParseCodeSpan(TInlineScan& scan, TWikiNode& node);
  int ParseStrikethrough(TInlineScan& scan, TWikiNode& node);
  bool ParseAngleBracket(TInlineScan& scan, TWikiNode& node);
  bool ParseBareUrl(TInlineScan& scan, TWikiNode& node);
  bool ParseFootnoteReference(TInlineScan& scan, TWikiNode& node);
  bool ParsePageLink(TInlineScan& scan, TWikiNode& node);
  // The link (or missing page's mark) of a page link to a document the page source knows; Target
  // is the text between the brackets. Null when it names none or the budget cannot pay for it.
  std::unique_ptr<TWikiNode> SourcePageLink(std::u16string_view target, size_t sourceSize);
  bool ParseEmphasis(TInlineScan& scan, TWikiNode& node);
  // The forms of other sites' Markdown (DollarMath.cpp, ExtendedAutolinks.cpp, EmojiShortcodes.cpp).
  bool ParseDollarMath(TInlineScan& scan, TWikiNode& node);
  // The position of the "$" (display: the first of "$$") that closes a formula opened before From.
  static int FindDollarClose(TInlineScan& scan, int from, bool display);
  // The position of the closing "$" of the formula that starts at Pos, or 0; Run receives the
  // number of dollar signs that open it (or that the inline loop passes over).
  int FormulaAt(TInlineScan& scan, int pos, int& run) const;
  // The position after the formula that starts at Pos, or after its dollar signs when none does:
  // the searches for emphasis delimiters pass over formulas whole, as over code spans.
  int SkipFormula(TInlineScan& scan, int pos) const;
  bool ParseWwwAutolink(TInlineScan& scan, TWikiNode& node);
  bool ParseEmojiShortcode(TInlineScan& scan, TWikiNode& node);
  bool ParseEmailAutolink(TInlineScan& scan, TWikiNode& node);
  // Emits the link to Href shown as Shown, the text from First on.
  void EmitAutolink(TInlineScan& scan, TWikiNode& node, int first, std::u16string_view shown, std::u16string href);
  // Emits the pending text, appends Child and marks the construct as consumed up to LastPos.
  void EmitConstruct(TInlineScan& scan, TWikiNode& node, std::unique_ptr<TWikiNode> child, int lastPos);
  // The position of the first backtick of the next run of exactly RunLength backticks at or
  // after From.
  static int FindCodeSpanEnd(TInlineScan& scan, int from, int runLength);
  // The position of the ">" that closes a URI or e-mail autolink starting at the "<" at Pos.
  static int FindAutolinkEnd(TInlineScan& scan, int pos);
  // The position after the code span, HTML tag or autolink that starts at Pos (a backtick or a
  // "<"), or Pos + 1 when none does: the searches for closing brackets and emphasis delimiters
  // pass over these whole.
  static int SkipCodeSpanOrTag(TInlineScan& scan, int pos);

  // Links and images.
  // A link or image found at an opening bracket: views into the text being parsed or into a
  // stored definition, valid as long as that text is being parsed. EndPosition 0 stands for none.
  struct TLinkMatch {
    std::u16string_view Destination;
    std::u16string_view Title;
    std::u16string_view Name;
    int EndPosition = 0;
    // The definition that Destination and Title come from, if any: writing them draws on the
    // expansion budget.
    const markdown::TLinkReference* Reference = nullptr;
  };
  // Whether a link (or an image) starts at Pos; Link receives it.
  bool ParseLink(TInlineScan& scan, int pos, bool isImage, TLinkMatch& link);
  // The search of ParseLink; Remember tells whether its answer took work enough to be kept.
  bool MatchLink(TInlineScan& scan, int pos, bool isImage, TLinkMatch& link, bool& remember);
  bool ParseLinkDestination(TInlineScan& scan, int pos, TLinkMatch& link);
  bool ContainsLink(const TInlineScan& scan, std::u16string_view text);
  static std::u16string GetPlainText(const TWikiNode& node);
  static char16_t NextUnescapedChar(std::u16string_view source, int& pos);
  bool ParseLinkOrImage(TInlineScan& scan, TWikiNode& node, bool isImage);
  // Whether the budget pays for writing the destination and title of a link by Reference, drawn
  // from it unless the parse only checks for links.
  bool PayForReference(const markdown::TLinkReference& reference);
  int FindLinkTextEnd(TInlineScan& scan, int pos);
  int FindLabelEnd(TInlineScan& scan, int pos);
  const markdown::TLinkReference* FindLinkDefinition(std::u16string_view label) const;

  // Emphasis.
  bool FindEmphasisEnd(TInlineScan& scan, int pos, char16_t mark, int& kind, int& endPos);
  // Whether a run that might close follows the run FindEmphasisEnd measured last.
  static bool HasCloserAfterRun(TInlineScan& scan);
  static bool CanOpenEmphasis(std::u16string_view source, int first, int last, char16_t mark);
  static bool CanCloseEmphasis(std::u16string_view source, int first, int last, char16_t mark);
  static bool MatchesRuleOfThree(const TDelimiter& opener, bool closerCanOpen, int closerLength);
  // The first position of the last delimiter run of Mark that might close emphasis, or 0.
  static int LastPossibleCloser(std::u16string_view source, char16_t mark);
  static bool IsUnicodeWhitespace(char16_t ch);
  static bool IsPunctuation(std::u16string_view source, int position, bool forward);

  // Tag scanner and labels.
  // The position of the ">" that ends the HTML tag, comment, processing instruction,
  // declaration or CDATA section starting at Pos, or 0.
  static int ScanHtmlTag(std::u16string_view source, int pos);
  static int ScanHtmlTag(TInlineScan& scan, int pos);
  // The key of a link label: upper case, each run of white space one space.
  static std::u16string NormalizeLabel(std::u16string_view label);

  // How deep the inline parse is nested, and whether it only checks for links (no footnote use
  // is counted then).
  int FInlineDepth = 0;
  int FProbeDepth = 0;
  // How many link texts and image descriptions enclose the text being parsed, or checks of them
  // for links: no autolink of other sites' forms starts there.
  int FInLinkCheck = 0;
  // Work left for the nested parses and emphasis searches of the current block.
  markdown::TInlineBudget FInlineBudget;
  // The delimiter stacks of the emphasis searches in progress (each search uses the entries
  // above the ones it found).
  std::vector<TDelimiter> FDelimiterStack;
  // The opening brackets that the walk of FindLinkTextEnd has passed and not yet closed, kept from
  // one walk to the next (a walk starts none inside it).
  std::vector<int> FOpenBrackets;
  // --- end of inline pass ---

 private:
  // Makes the root and runs the block pass over the document into it.
  void ParseDocumentBlocks(std::u16string_view wikiText);
  // The block pass over one text; ParentNode receives the blocks.
  void ParseBlockText(TWikiNode& parentNode, std::u16string source);
  // The block pass over the lines of State; TextSize is their length as one text.
  void RunBlockPass(TBlockState& state, size_t textSize);
  // Makes the content of a container past the nesting bound plain text of that container.
  void KeepContentAsText(TBlockState& state);
  // Joins Lines by CR LF, but for the empty lines at the end, over the given document where they
  // stand, when there is one, the lines are stretches of it and the joined text reaches none of
  // them before it is read; else nothing.
  std::optional<std::u16string_view> JoinInGivenDocument(const std::vector<std::u16string_view>& lines);
  // Lends Node its text when it was joined in the given document.
  void LendTextJoinedInDocument(const TWikiNode& node);
  // Tries the block rules in order on one tab-expanded line with Indent leading spaces.
  void ParseLine(TBlockState& state, std::u16string_view line, size_t indent);
  // The code block rules: each takes the block that starts at Line, if one does. ParseLine has
  // checked the indent (and for a fence, the first character) and that the rule may apply here.
  bool TryIndentedCode(TBlockState& state, std::u16string_view line);
  bool TryFencedCode(TBlockState& state, std::u16string_view line, size_t indent);
  struct TTitleScan;
  int ParseLinkDefinition(std::u16string_view text, TTitleScan* titleScans);
  void CloseCurrentBlock(TBlockState& state);
  // Parses the text of one item (its lines are views into the list's lines) into a new item.
  void ParseListItem(TWikiNode& listNode, markdown::TItemLines itemLines, bool blankBefore);

  // The texts of top-level blocks that are still where the document has them: a paragraph's
  // lines, the lines of a fenced code block (see TBlockState::CurrentSource) or of an HTML block,
  // with the block's place among the blocks. The text is made when the block's inline pass comes,
  // so that the blocks waiting for it do not hold a copy of the document.
  struct TSourceText {
    size_t Index;
    std::u16string_view Source;
    size_t Lines;
    bool IsCode;
    // An HTML block: its text, as a code block's, ends with a line break.
    bool IsHtml = false;
  };
  // Keeps the text of the HTML block that the document's lines from First up to End make, when
  // they are the lines of the document's top level, for the node to be appended to the top level.
  bool KeepHtmlBlockSource(TBlockState& state, size_t first, size_t end);
  std::vector<TSourceText> FSourceTexts;
  // Gives Block the text that Source keeps for it: a paragraph of one line lends its line to the
  // inline pass, any other block gets its text joined.
  void RestoreSourceText(const TSourceText& source, TWikiNode& block);
  // The block whose inline pass reads its text where the document has it, and that text.
  struct TLentText {
    const TWikiNode* Node = nullptr;
    std::u16string_view Text;
  };
  TLentText FLentText;
  // The document of the conversion running, which the lent texts of blocks are stretches of.
  std::u16string_view FDocumentText;
  // The texts of block quotes past the nesting bound that were joined in the given document (each
  // in the stretch where its lines stood, read by nothing else), by the paragraph they are.
  std::unordered_map<const TWikiNode*, std::u16string_view> FJoinedInDocument;
  // The line tables of the list items parsed so far in this block pass.
  markdown::TSpareLineTables FSpareLineTables;
  // Tag names (lower case) whose lines start a block-tag HTML block; only membership is used.
  std::unordered_map<std::u16string, int, TU16Hash, std::equal_to<>> FBlockTags;
  // Link reference definitions by normalised label; the first definition of a label wins.
  markdown::TLinkDefinitionTable FLinkDefinitions;
  // Named character references ("&amp;" -> "&").
  THtmlEntities FHtmlEntities;
  // How many container blocks enclose the text being parsed.
  int FBlockDepth = 0;
  // Code units held by the runs of the block pass over container content that are active, and how
  // many they may hold for the document being parsed.
  size_t FLiveBlockText = 0;
  size_t FLiveBlockTextLimit = MaxLiveBlockText;
};

}  // namespace pevrana
