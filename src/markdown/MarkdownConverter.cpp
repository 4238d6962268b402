/*
 * Drives a conversion: a block pass first builds the tree under the root, then an inline pass
 * finishes its top-level blocks one at a time and hands each to a sink. Both passes read the
 * caller's document through views, so its text must stay alive until the entry method returns.
 * Block texts may stay in the document during the block pass and are put into their nodes only
 * when their turn comes. The patterns for block syntax and the set of block tag names are also set
 * up here.
 */
#include "markdown/MarkdownConverter.h"

#include <algorithm>

#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/FrontMatter.h"
#include "text/Lines.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The constructor copies these into the look-up set as they stand, so a new name must be in lower
// case. The names script, style and pre are absent: RawTextTagRegex matches those.
constexpr std::u16string_view BlockTagNames[] = {
    u"address",  u"article",    u"aside",    u"base",     u"basefont", u"blockquote", u"body",
    u"caption",  u"center",     u"col",      u"colgroup", u"dd",       u"details",    u"dialog",
    u"dir",      u"div",        u"dl",       u"dt",       u"fieldset", u"figcaption", u"figure",
    u"footer",   u"form",       u"frame",    u"frameset", u"h1",       u"h2",         u"h3",
    u"h4",       u"h5",         u"h6",       u"head",     u"header",   u"hr",         u"html",
    u"iframe",   u"legend",     u"li",       u"link",     u"main",     u"menu",       u"menuitem",
    u"nav",      u"noframes",   u"ol",       u"optgroup", u"option",   u"p",          u"param",
    u"section",  u"source",     u"summary",  u"table",    u"tbody",    u"td",         u"tfoot",
    u"th",       u"thead",      u"title",    u"tr",       u"track",    u"ul",
};

}  // namespace

namespace markdown {

// The lazy second group leaves closing number signs out of the title only when a blank precedes
// them: "## Title ##" gives "Title", but "## C#" gives "C#". Seven signs in a row match nothing,
// since a blank must follow at most six.
PEVRANA_PATTERN(AtxHeadingRegex, uR"(^ {0,3}(#{1,6})[ \t]+(.+?)(?:[ \t]+#*)?(?:[ \t]*)$)")
PEVRANA_PATTERN(EmptyAtxHeadingRegex, uR"(^ {0,3}(#{1,6})(?:[ \t]+#*)?(?:[ \t]*)$)")
PEVRANA_PATTERN(SetextH1Regex, uR"(^ {0,3}=+ *$)")
PEVRANA_PATTERN(SetextH2Regex, uR"(^ {0,3}-+ *$)")
PEVRANA_PATTERN(ThematicBreakRegex, uR"(^ {0,3}([-*_])[ \t]*\1[ \t]*\1([ \t]|\1)*$)")
PEVRANA_PATTERN(IndentedCodeRegex, uR"(^ {4}(.*))")
PEVRANA_PATTERN(ShallowBlankRegex, uR"(^ {0,3}$)")
PEVRANA_PATTERN(TrailingLineBreaksRegex, uR"([\r\n]+$)")
PEVRANA_PATTERN(FenceRegex, uR"(^ {0,3}(([`~])\2{2,})(?: *)([^ ]*)(.*)$)")
PEVRANA_PATTERN(BlockQuoteRegex, uR"(^ {0,3}> ?(.*)$)")
PEVRANA_PATTERN(EmptyQuoteLineRegex, uR"(^>[ \t]*$)")

PEVRANA_PATTERN(BulletItemRegex, uR"(^ {0,3}([-+*])( +).*$)")
PEVRANA_PATTERN(BulletMarkerRegex, uR"(^ {0,3}([-+*])(.*)$)")
PEVRANA_PATTERN(EmptyBulletItemRegex, uR"(^( {0,3})([-+*]) *$)")
PEVRANA_PATTERN(BulletItemContentRegex, uR"(^( {0,3})[-+*] ?(.*)$)")
PEVRANA_PATTERN(OrderedItemRegex, uR"(^ {0,3}([0-9]{1,9})([.)])( +).*$)")
PEVRANA_PATTERN(OrderedMarkerRegex, uR"(^ {0,3}[0-9]{1,9}([.)])(.*)$)")
PEVRANA_PATTERN(EmptyOrderedItemRegex, uR"(^( {0,3})([0-9]{1,9})([.)]) *$)")
PEVRANA_PATTERN(OrderedItemContentRegex, uR"(^ {0,3}([0-9]{1,9})[.)] ?(.*)$)")
PEVRANA_PATTERN(OrderedParagraphRegex, uR"(^[0-9]{1,9}\.$)")
PEVRANA_PATTERN(LooseBulletStartRegex, uR"(^ *[-+*] )")
PEVRANA_PATTERN(LooseOrderedStartRegex, uR"(^ *[0-9]{1,9}\. )")
PEVRANA_PATTERN(TaskItemRegex, uR"(^( {0,3}\[([Xx ])\] ))")

PEVRANA_PATTERN(TableRowRegex, uR"(^ {0,3}.+\|.+)")
// At most three spaces, an optional pipe, then a delimiter cell: optional white space, an
// optional colon, hyphens and an optional colon.
PEVRANA_PATTERN(TableDelimiterRowRegex, uR"(^ {0,3}\|?\s*:?-+:?)")
PEVRANA_PATTERN(LeadingPipeRegex, uR"(^\s*\|)")
PEVRANA_PATTERN(TrailingPipeRegex, uR"(\|\s*$)")
PEVRANA_PATTERN(TableCellRegex, uR"(\s*(.+?)\s*(?<!\\)\|)")

PEVRANA_PATTERN(HtmlCommentStartRegex, uR"(^ {0,3}<!--)")
PEVRANA_PATTERN(HtmlProcessingStartRegex, uR"(^ {0,3}<\?)")
PEVRANA_PATTERN(HtmlDeclarationStartRegex, uR"(^ {0,3}<![A-Z])")
PEVRANA_PATTERN(HtmlCdataStartRegex, uR"(^ {0,3}<!\[CDATA\[)")
PEVRANA_PATTERN(HtmlTagStartRegex, uR"(^ {0,3}</?([a-zA-Z]+)([ />]|$))")
PEVRANA_PATTERN(RawTextTagRegex, uR"(^(script|style|pre)$)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(TagRestRegex, uR"(^.*?<.*?>(.*))", Pattern::CaseInsensitive)
PEVRANA_PATTERN(LinkDefinitionStartRegex, uR"(^ {0,3}\[)")
PEVRANA_PATTERN(FootnoteDefinitionStartRegex, uR"(^ {0,3}\[\^[^\s]*\])")
PEVRANA_PATTERN(WhitespaceRunRegex, uR"(\s+)")

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

}  // namespace markdown

TMarkdownConverter::TMarkdownConverter() {
  FBlockTags.reserve(std::size(BlockTagNames));
  for (std::u16string_view name : BlockTagNames) FBlockTags.emplace(std::u16string(name), 0);
  FHtmlEntities.reserve(2200);
  FillHtmlEntities(FHtmlEntities);
}

TMarkdownConverter::~TMarkdownConverter() = default;

// Collects the blocks outside the root until the pass is over. Appending them to the root from the
// sink would let the root's own inline parse and the last TakeChildNodes meet blocks that were
// already handed out.
void TMarkdownConverter::ParseWikiText(std::u16string_view wikiText) {
  TNodeList blocks;
  ParseWikiTextByBlocks(wikiText, [&blocks](std::unique_ptr<TWikiNode> block) { blocks.push_back(std::move(block)); });
  for (std::unique_ptr<TWikiNode>& block : blocks) FRoot->AddChild(std::move(block));
}

void TMarkdownConverter::ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink) {
  // The first definition of a label wins, so one left from an earlier document would override this
  // document's own.
  FLinkDefinitions.clear();
  TFootnoteScope footnotes(*this);
  ParseDocumentBlocks(wikiText);
  // The inline pass takes the blocks in document order, so each is done before the next starts.
  TNodeList blocks = FRoot->TakeChildNodes();
  // Walks the kept texts in step with the blocks, which needs their indexes in ascending order.
  // With entries for blocks 1 and 3, it waits at block 0, moves on after 1 and waits again at 2.
  auto source = FSourceTexts.cbegin();
  for (size_t index = 0; index < blocks.size(); ++index) {
    if (source != FSourceTexts.cend() && source->Index == index) RestoreSourceText(*source++, *blocks[index]);
    ParseInlineNode(*blocks[index]);
    // The lent text refers to its block by plain pointer, so it is dropped before the sink takes
    // the block and may destroy it.
    FLentText = {};
    sink(std::move(blocks[index]));
  }
  FSourceTexts.clear();
  ParseInlineNode(*FRoot);
  // Footnote uses are counted by the inline pass, so this test must come after it; without a use,
  // no section is added.
  if (FFootnote->UseIndex() == 0) return;
  AddFootnoteSection(*FRoot);
  for (std::unique_ptr<TWikiNode>& section : FRoot->TakeChildNodes()) sink(std::move(section));
}

void TMarkdownConverter::ParseHeaderOnly(std::u16string_view wikiText) {
  FLinkDefinitions.clear();
  TFootnoteScope footnotes(*this);
  ParseDocumentBlocks(wikiText);
  // No inline pass comes: the kept texts are not needed, and their document goes away.
  FSourceTexts.clear();
}

void TMarkdownConverter::RestoreSourceText(const TSourceText& source, TWikiNode& block) {
  if (source.IsHtml) return block.SetText(JoinLinesWithCrLf(source.Source, source.Lines, true));
  // A code block of one line is not lent, because its text must gain a final line break and so
  // differs from the document's stretch.
  if (!source.IsCode && source.Lines == 1) {
    FLentText = {&block, source.Source};
    return;
  }
  // Code goes into the first child of its block, which must therefore exist; a paragraph holds its
  // text itself.
  std::u16string text = JoinLinesWithCrLf(source.Source, source.Lines, source.IsCode);
  (source.IsCode ? *block.ChildNodes().front() : block).SetText(std::move(text));
}

void TMarkdownConverter::ParseDocumentBlocks(std::u16string_view wikiText) {
  // The root stands for the whole document; the block pass reads the document in place.
  FRoot = std::make_unique<TWikiNode>(TNodeType::Text);
  // These kept texts and the joined ones below are views into the previous document, the latter
  // keyed by nodes of the old tree.
  FSourceTexts.clear();
  FJoinedInDocument.clear();
  // The factor of 16 takes over above 2,097,152 code units: a document of 3,000,000 may hold
  // 48,000,000, while a smaller one gets the fixed 33,554,432.
  FLiveBlockTextLimit = std::max(MaxLiveBlockText, NestedTextPerDocument * wikiText.size());
  FHeader.Clear();
  TBlockState state(*FRoot);
  SplitLines(wikiText, state.Lines);
  state.Document = wikiText;
  FDocumentText = wikiText;
  // Front matter is optional, so without this a document lacking it would keep the title of the
  // one before.
  FDocumentTitle.clear();
  if (const std::optional<markdown::TFrontMatter> frontMatter = markdown::ReadFrontMatter(state.Lines)) {
    // Its lines are not Markdown; the headings below keep their line numbers.
    state.LineIndex = frontMatter->LineCount;
    FDocumentTitle = frontMatter->Title;
    // Added before the block pass runs, so that the table comes ahead of the document's other
    // blocks.
    if (FExtensions.FrontMatterTable) FRoot->AddChild(markdown::FrontMatterTable(*frontMatter));
  }
  RunBlockPass(state, wikiText.size());
  FSpareLineTables.Clear();
}

}  // namespace pevrana
