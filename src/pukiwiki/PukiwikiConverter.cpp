#include "pukiwiki/PukiwikiConverter.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "plugins/WikiPlugin.h"
#include "pukiwiki/BlockState.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "text/HtmlEncoding.h"
#include "text/Lines.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The face marks of the notation; "&smile;" replaces the standard reference.
constexpr struct {
  std::u16string_view Reference;
  std::u16string_view Character;
} FaceMarks[] = {
    {u"&heart;", u"\u2764"},   {u"&smile;", u"\U0001F60A"}, {u"&bigsmile;", u"\U0001F604"},
    {u"&huh;", u"\U0001F914"}, {u"&oh;", u"\U0001F62E"},    {u"&wink;", u"\U0001F609"},
    {u"&sad;", u"\U0001F622"}, {u"&worried;", u"\U0001F61F"},
};

}  // namespace

TPukiwikiConverter::TPukiwikiConverter() {
  FHtmlEntities.reserve(2200);
  FillHtmlEntities(FHtmlEntities);
  for (const auto& mark : FaceMarks) FHtmlEntities[mark.Reference] = mark.Character;
  for (const auto& entry : FHtmlEntities) FLongestEntity = std::max(FLongestEntity, entry.first.size());
}

TPukiwikiConverter::~TPukiwikiConverter() = default;

void TPukiwikiConverter::StartConversion(size_t textSize) {
  FFootnoteTextSize = 0;
  FSiteCalls = 0;
  FFootnoteTextLimit = 4 * textSize + 65536;
  FLongestPage = 0;
  if (FPageList)
    for (const auto& page : *FPageList) FLongestPage = std::max(FLongestPage, page.first.size());
}

void TPukiwikiConverter::ParseWikiText(std::u16string_view wikiText) {
  TNodeList blocks;
  ParseWikiTextByBlocks(wikiText, [&blocks](std::unique_ptr<TWikiNode> block) { blocks.push_back(std::move(block)); });
  for (std::unique_ptr<TWikiNode>& block : blocks) FRoot->AddChild(std::move(block));
}

void TPukiwikiConverter::ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink) {
  TFootnoteScope footnotes(*this);
  ParseDocumentBlocks(wikiText, &sink);
  HandOnBlocks(FRoot->TakeChildNodes(), sink);
  ParseInlineNode(*FRoot);
  if (FFootnote->UseIndex() == 0) return;
  AddFootnoteSection(*FRoot);
  for (std::unique_ptr<TWikiNode>& section : FRoot->TakeChildNodes()) sink(std::move(section));
}

void TPukiwikiConverter::ParseHeaderOnly(std::u16string_view wikiText) {
  TFootnoteScope footnotes(*this);
  ParseDocumentBlocks(wikiText, nullptr);
}

void TPukiwikiConverter::ParseDocumentBlocks(std::u16string_view wikiText, const TBlockSink* sink) {
  // The root stands for the whole document; the block pass reads the document in place.
  FRoot = std::make_unique<TWikiNode>(TNodeType::Text);
  FHeader.Clear();
  StartConversion(wikiText.size());
  TBlockState state(*FRoot);
  SplitLines(wikiText, state.Lines);
  // A plug-in body is converted in the block pass, and numbers its notes before those of the text
  // around it: the blocks before it may then be inline-parsed only after the whole block pass.
  // The contents list every heading, so a page that lists them is kept whole until they are known.
  FContentsNodes.clear();
  FListsContents = ListsContents(state.Lines);
  if (!BodyMayNumberNotes(state.Lines, wikiText) && !FListsContents) state.Sink = sink;
  RunBlockPass(state);
  FillContents();
}

bool TPukiwikiConverter::BodyMayNumberNotes(const std::vector<std::u16string_view>& lines,
                                            std::u16string_view wikiText) const {
  if (!FWikiPlugins || wikiText.find(u"((") == std::u16string_view::npos) return false;
  return std::any_of(lines.begin(), lines.end(), [](std::u16string_view line) {
    return !line.empty() && line[0] == u'#' && line.find(u"{{") != std::u16string_view::npos;
  });
}

void TPukiwikiConverter::HandOnFinishedBlocks(TBlockState& state) {
  // Only the last top-level block can still grow.
  if (FRoot->ChildNodes().size() < 2) return;
  TNodeList blocks = FRoot->TakeChildNodes();
  FRoot->AddChild(std::move(blocks.back()));
  blocks.pop_back();
  HandOnBlocks(std::move(blocks), *state.Sink);
}

void TPukiwikiConverter::HandOnBlocks(TNodeList blocks, const TBlockSink& sink) {
  // The inline pass takes the blocks in document order, so each is done before the next starts.
  for (std::unique_ptr<TWikiNode>& block : blocks) {
    ParseInlineNode(*block);
    sink(std::move(block));
  }
}

std::u16string TPukiwikiConverter::ConvertBlockText(std::u16string_view text) {
  // Outside a conversion the piece gets a registry of its own for its footnote references.
  std::unique_ptr<TFootnoteScope> footnotes;
  if (!FFootnote) {
    footnotes = std::make_unique<TFootnoteScope>(*this);
    StartConversion(text.size());
    StartBudgets(text.size());
  }
  TWikiNode node(TNodeType::Text);
  ParseBlocks(node, text);
  ParseInlineNode(node);
  return NodeToHtml(node);
}

TWikiNode* TPukiwikiConverter::FindAncestor(TWikiNode* node, TNodeKinds stopKinds, int level, TNodeKinds barrierKinds) {
  while (node->ParentNode()) {
    const TNodeType kind = node->NodeType();
    if ((HasKind(stopKinds, kind) && node->NestLevel() <= level) || HasKind(barrierKinds, kind)) return node;
    node = node->ParentNode();
  }
  return node;
}

TWikiNode* TPukiwikiConverter::FindContainer(TWikiNode* node) {
  return FindAncestor(node, 0, 0, KindSet({TNodeType::BlockQuote, TNodeType::DescriptionDetail, TNodeType::ListItem}));
}

std::u16string_view TPukiwikiConverter::ExtractArguments(std::u16string_view tail) {
  const size_t open = tail.find(u'(');
  if (open == std::u16string_view::npos) return {};
  const size_t close = tail.find(u')', open + 1);
  if (close == std::u16string_view::npos) return {};
  return tail.substr(open + 1, close - open - 1);
}

std::u16string TPukiwikiConverter::EscapeHtml(std::u16string_view text) { return HtmlTextEncoded(text); }

bool TPukiwikiConverter::PayForPluginOutput(size_t callSize, size_t outputSize) {
  return PayForExpansion(outputSize, PluginUnitsPerCallUnit * callSize);
}

std::u16string TPukiwikiConverter::RunPlugin(const TWikiPlugin& plugin, bool multiline, std::u16string_view arguments,
                                             std::u16string_view body) const {
  // A failing plug-in shows its message where it is called; the rest of the page still converts.
  try {
    return multiline ? plugin.ExecuteMultiline(arguments, body) : plugin.Execute(arguments, body);
  } catch (const std::exception& error) {
    return EscapeHtml(Utf8ToUtf16(error.what()));
  }
}

}  // namespace pevrana
