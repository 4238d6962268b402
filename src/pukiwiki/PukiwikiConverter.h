// The converter for documents written in PukiWiki notation: a line-oriented block parser, a
// single-scan inline parser, pipe and comma tables with cell decoration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/HtmlEntities.h"
#include "document/WikiConverter.h"
#include "document/WikiNode.h"

namespace pevrana {

// A set of node kinds, one bit per kind.
using TNodeKinds = uint64_t;

constexpr TNodeKinds KindSet(std::initializer_list<TNodeType> kinds) {
  TNodeKinds set = 0;
  for (const TNodeType kind : kinds) set |= TNodeKinds{1} << static_cast<unsigned>(kind);
  return set;
}

constexpr bool HasKind(TNodeKinds set, TNodeType kind) {
  return (set >> static_cast<unsigned>(kind)) & 1u;
}

class TPukiwikiConverter : public TWikiConverter {
 public:
  // Containers nest (a quotation in a list item in a quotation ...) at most this deep in the
  // tree; a block that would open deeper starts again at the top of the document. This keeps
  // the recursive passes over the tree far from the end of the stack.
  static constexpr int MaxBlockDepth = 100;
  // A page makes at most this many calls that read its site (#include, #ls); the rest are notes.
  static constexpr int MaxSiteCalls = 256;

  TPukiwikiConverter();
  ~TPukiwikiConverter() override;

  // Parses Source as a document and appends the blocks to ParentNode, which has no parent. Only
  // blocks parsed under FRoot register their headings.
  void ParseBlocks(TWikiNode& parentNode, std::u16string_view source);
  // Converts a piece of text to HTML as a document of its own.
  std::u16string ConvertBlockText(std::u16string_view text);

  // Walks up from Node: stops at a node (that has a parent) whose kind is in StopKinds with a
  // nest level of at most Level, or whose kind is in BarrierKinds; else returns the top node.
  static TWikiNode* FindAncestor(TWikiNode* node, TNodeKinds stopKinds, int level, TNodeKinds barrierKinds);
  // The nearest quotation, description detail or list item, Node itself included, or the top node.
  static TWikiNode* FindContainer(TWikiNode* node);
  // The text between the first "(" of Tail and the first ")" after it.
  static std::u16string_view ExtractArguments(std::u16string_view tail);

  static std::u16string EscapeHtml(std::u16string_view text);

  const THtmlEntities& HtmlEntities() const override { return FHtmlEntities; }
  char16_t PageAliasSeparator() const override { return u'>'; }

 protected:
  void ParseWikiText(std::u16string_view wikiText) override;
  void ParseHeaderOnly(std::u16string_view wikiText) override;
  void ParseInlineNode(TWikiNode& node) override;
  void ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink) override;

 private:
  struct TBlockState;
  struct TInlineScan;

  // The line loop of the block pass.
  void RunBlockPass(TBlockState& state);
  // Block rules.
  void ParseBlockQuote(TBlockState& state, std::u16string_view line);
  void ParseQuoteEnd(TBlockState& state, std::u16string_view line);
  void ParseTildeParagraph(TBlockState& state, std::u16string_view line);
  void ParseList(TBlockState& state, std::u16string_view line);
  bool ParseDescriptionList(TBlockState& state, std::u16string_view line);
  void ParsePreformatted(TBlockState& state, std::u16string_view line);
  void ParseHeading(TBlockState& state, std::u16string_view line);
  void ParseAlignment(TBlockState& state, std::u16string_view line);
  bool ParseBlockPlugin(TBlockState& state, std::u16string_view line);
  void ParseParagraphText(TBlockState& state, std::u16string_view line);

  // Tables.
  void ParsePipeTableRows(TBlockState& state);
  void ParseTable(TBlockState& state, const std::vector<std::u16string_view>& rows);
  void ParseCsvTable(TBlockState& state);

  // Parses Node's text into its value or children.
  void ScanInlineText(TWikiNode& node);
  // Inline rules; each returns 0 or the position of the last character it consumed.
  int ParseInlinePlugin(TInlineScan& scan, int i);
  int ParseCharacterReference(TInlineScan& scan, int i);
  int ParseEmphasis(TInlineScan& scan, int a);
  int ParseBracketLink(TInlineScan& scan, int i);
  int ParseFootnote(TInlineScan& scan, int i);
  // A page link of the page source's site to Target ("Page", "./Child", "Page#anchor", "#anchor")
  // with Label as its text; 0 without a source.
  int ParseSitePageLink(TInlineScan& scan, int i, int close, std::u16string_view label, std::u16string_view target);
  int ParseUrl(TInlineScan& scan, int i);
  void AddEscapedText(TInlineScan& scan, std::u16string_view text);
  void FlushPending(TInlineScan& scan, int i);

  std::u16string RunPlugin(const TWikiPlugin& plugin, bool multiline, std::u16string_view arguments,
                           std::u16string_view body) const;
  // A plug-in call of CallSize code units may write this many units per unit of its own; whether
  // the expansion budget pays for what an output of OutputSize units writes beyond that, drawn
  // from it if so.
  static constexpr size_t PluginUnitsPerCallUnit = 16;
  bool PayForPluginOutput(size_t callSize, size_t outputSize);

  // The plug-ins built into the converter (BuiltinPlugins.cpp), for the names no loaded plug-in
  // has: a block call's line (false when it is none), whether an inline call of a (lower-case)
  // name with these arguments is one that can run here, and its output for its converted body.
  bool ParseBuiltinBlock(TBlockState& state, std::u16string_view line);
  bool TakesBuiltinInline(std::u16string_view name, std::u16string_view arguments) const;
  std::u16string RunBuiltinInline(std::u16string_view name, std::u16string_view arguments, std::u16string_view body);
  // The contents of the page (#contents), written in place once every heading is known.
  std::u16string ContentsHtml();
  void FillContents();
  static bool ListsContents(const std::vector<std::u16string_view>& lines);
  // The other page's body at an #include, bounded in depth and size.
  std::u16string IncludeHtml(std::u16string_view arguments);
  // The child pages as links (#ls, #ls2).
  std::u16string ChildListHtml(std::u16string_view arguments);
  // An attachment (&ref, #ref, Attachments.cpp); Block for the call on a line of its own.
  std::optional<std::u16string> AttachmentHtml(std::u16string_view arguments, bool block);
  // The page that relative names start from: the page being included, else the source's page.
  std::u16string IncludingPage() const;

  THtmlEntities FHtmlEntities;
  // Whether the document lists its contents (#contents): its headings then get identifiers and
  // are kept until the block pass ends; and the nodes that the contents go into.
  bool FListsContents = false;
  std::vector<TWikiNode*> FContentsNodes;
  // The pages being included, outermost first.
  std::vector<std::u16string> FIncludeChain;
  // The calls that read the site (#include, #ls) in one conversion.
  int FSiteCalls = 0;
  // Longest key of FHtmlEntities: a longer "&...;" cannot be a named reference.
  size_t FLongestEntity = 0;
  // Footnote texts kept in one conversion, in characters, and the most allowed: a footnote
  // written inside another footnote's text is parsed again in the footnotes section, so deeply
  // nested footnotes would otherwise keep ever more copies of the same text.
  size_t FFootnoteTextSize = 0;
  size_t FFootnoteTextLimit = 0;
  // Longest page name of the page list: a longer text cannot name a page.
  size_t FLongestPage = 0;

  // The block pass over a whole document into a new FRoot; its headings go to FHeader. With a
  // Sink, the top-level blocks that are complete are inline-parsed and handed to it on the way
  // when that keeps the order in which notes are numbered; the rest stay in FRoot.
  void ParseDocumentBlocks(std::u16string_view wikiText, const TBlockSink* sink);
  // Whether a plug-in body converted in the block pass may number notes (so the block pass must
  // run over the whole document before the inline pass starts).
  bool BodyMayNumberNotes(const std::vector<std::u16string_view>& lines, std::u16string_view wikiText) const;
  // Inline-parses and hands on the top-level blocks that the block pass has left behind.
  void HandOnFinishedBlocks(TBlockState& state);
  // Inline-parses Blocks in order and hands each to Sink.
  void HandOnBlocks(TNodeList blocks, const TBlockSink& sink);
  // Resets the per-conversion limits for a text of TextSize characters.
  void StartConversion(size_t textSize);
};

}  // namespace pevrana
