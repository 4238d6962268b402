// The block parser: cuts the text into lines and builds the block nodes, one rule per line kind.
#include <memory>

#include "plugins/WikiPlugin.h"
#include "pukiwiki/BlockState.h"
#include "pukiwiki/PageNames.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "text/Lines.h"
#include "text/Unicode.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

constexpr TNodeKinds QuoteKinds = KindSet({TNodeType::BlockQuote});
constexpr TNodeKinds ItemKinds = KindSet({TNodeType::ListItem});
constexpr TNodeKinds DetailKinds = KindSet({TNodeType::DescriptionDetail});

// The text is copied, so the tree does not depend on the source that the line views point into.
std::unique_ptr<TWikiNode> NewNode(TNodeType kind, std::u16string_view text = {}) {
  return std::make_unique<TWikiNode>(kind, std::u16string(text), false);
}

// The class of a list at each nest level (a list opens with one to three marks).
constexpr std::u16string_view ListClasses[] = {u"list1", u"list2", u"list3"};

// Level must be 1 to 3, since it indexes ListClasses; callers count the leading marks with a limit
// of 3.
TWikiNode* NewList(TWikiNode* target, TNodeType kind, int level) {
  TWikiNode* list = target->AddChild(NewNode(kind));
  list->SetNestLevel(level);
  list->SetAttribute(u"class", std::u16string(ListClasses[level - 1]));
  return list;
}

// Used to step out of an item and its list at once: the parent of the item is the list, and the
// parent of that is where a sibling list belongs.
TWikiNode* Grandparent(TWikiNode* node, TWikiNode* fallback) {
  TWikiNode* parent = node->ParentNode();
  TWikiNode* grandparent = parent ? parent->ParentNode() : nullptr;
  return grandparent ? grandparent : fallback;
}

// Appends Line to Node's text with CR LF between lines.
void AppendTextLine(TWikiNode* node, std::u16string_view line) {
  if (!node->Text().empty()) node->AppendText(u"\r\n");
  node->AppendText(line);
}

}  // namespace

// The line views point into source, which must stay alive until the pass is over. Each run has its
// own state, so block text converted in the middle of another run does not disturb it.
void TPukiwikiConverter::ParseBlocks(TWikiNode& parentNode, std::u16string_view source) {
  TBlockState state(parentNode);
  SplitLines(source, state.Lines);
  RunBlockPass(state);
}

// The order of the tests is part of the syntax, as several rules share a first character. A rule
// that takes the line must move Index past it, or the loop would not end; one that returns false
// leaves Index and Current alone, so that the next rule can try.
void TPukiwikiConverter::RunBlockPass(TBlockState& state) {
  TWikiNode& parentNode = state.Parent;
  while (state.Index < state.Lines.size()) {
    if (state.Sink) HandOnFinishedBlocks(state);
    const std::u16string_view line = state.Lines[state.Index];
    if (line.empty()) {
      // An empty line closes every open quote, list and paragraph by going back to the top node.
      state.Current = &parentNode;
      ++state.Index;
      continue;
    }
    const char16_t first = line[0];
    if (StartsWith(line, u"//")) {
      // A comment line leaves Current as it is, so a paragraph continues across it.
      ++state.Index;
    } else if (first == u'>') {
      ParseBlockQuote(state, line);
    } else if (first == u'<' && FindAncestor(state.Current, QuoteKinds, 1, 0)->ParentNode()) {
      // The top node has no parent, so the test for a parent tells whether there is a quote to
      // close. Elsewhere a line with "<" is ordinary text.
      ParseQuoteEnd(state, line);
    } else if (first == u'~' && line.size() > 1) {
      ParseTildeParagraph(state, line);
    } else if (StartsWith(line, u"----")) {
      // Tested before the lists, which would take the same line as an item. The rule goes to the
      // top level and ends whatever was open.
      parentNode.AddChild(NewNode(TNodeType::HorizontalRule));
      state.Current = &parentNode;
      ++state.Index;
    } else if (first == u'-' || first == u'+') {
      ParseList(state, line);
    } else if (first == u':' && ParseDescriptionList(state, line)) {
    } else if (first == u' ' || first == u'\t') {
      ParsePreformatted(state, line);
    } else if (first == u'*') {
      ParseHeading(state, line);
    } else if (first == u',') {
      ParseCsvTable(state);
    } else if (first == u'|' && PipeTableRowRegex().Test(line)) {
      ParsePipeTableRows(state);
    } else if ((first == u'L' || first == u'C' || first == u'R') && AlignmentLineRegex().Test(line)) {
      ParseAlignment(state, line);
    } else if (first == u'#' && FWikiPlugins && ParseBlockPlugin(state, line)) {
    } else if (first == u'#' && ParseBuiltinBlock(state, line)) {
    } else {
      // Also takes the lines that the rules above declined, such as ":" without a bar or a "#"
      // call that nothing answered.
      ParseParagraphText(state, line);
    }
  }
}

void TPukiwikiConverter::ParseBlockQuote(TBlockState& state, std::u16string_view line) {
  const int level = LeadingRun(line, u'>', 3);
  TWikiNode* target = FindAncestor(state.Current, QuoteKinds, level,
                                   KindSet({TNodeType::DescriptionDetail, TNodeType::ListItem}));
  TWikiNode* quote = target;
  // A quote of the same level is continued, so successive ">" lines become paragraphs of one
  // quote; anything else gets a new quote inside the target.
  if (target->NodeType() != TNodeType::BlockQuote || target->NestLevel() != level) {
    // At the depth limit the new block starts again under the top node, which bounds the depth of
    // the tree however the input nests.
    if (NodeDepth(target) >= MaxBlockDepth) target = &state.Parent;
    quote = target->AddChild(NewNode(TNodeType::BlockQuote));
    quote->SetNestLevel(level);
  }
  std::u16string_view text = TrimLeft(line.substr(static_cast<size_t>(level)));
  if (!text.empty() && text[0] == u'~') text = TrimLeft(text.substr(1));
  // Current is the new paragraph, so a plain line after it joins it: "> a" and then "b" give the
  // text "a", CR LF, "b".
  state.Current = quote->AddChild(NewNode(TNodeType::Paragraph, text));
  ++state.Index;
}

void TPukiwikiConverter::ParseQuoteEnd(TBlockState& state, std::u16string_view line) {
  const int level = LeadingRun(line, u'<', 3);
  TWikiNode* quote = FindAncestor(state.Current, QuoteKinds, level, 0);
  // What follows lands beside the closed quote. The search uses the level of this line, not the 1
  // of the test in RunBlockPass, so a result without a parent is handled too.
  state.Current = quote->ParentNode() ? quote->ParentNode() : quote;
  std::u16string_view text = TrimLeft(line.substr(static_cast<size_t>(level)));
  if (!text.empty()) {
    // Inside a list item the rest of the line is bare text, as item text is elsewhere; a "~" asks
    // for a paragraph.
    TNodeType kind = state.Current->NodeType() == TNodeType::ListItem ? TNodeType::Text : TNodeType::Paragraph;
    if (text[0] == u'~') {
      kind = TNodeType::Paragraph;
      text = TrimLeft(text.substr(1));
    }
    state.Current = state.Current->AddChild(NewNode(kind, text));
  }
  ++state.Index;
}

void TPukiwikiConverter::ParseTildeParagraph(TBlockState& state, std::u16string_view line) {
  // Starts a separate paragraph even right after another one, and the plain lines that follow are
  // added to it.
  state.Current = FindContainer(state.Current)->AddChild(NewNode(TNodeType::Paragraph, line.substr(1)));
  ++state.Index;
}

void TPukiwikiConverter::ParseList(TBlockState& state, std::u16string_view line) {
  const char16_t mark = line[0];
  const int level = LeadingRun(line, mark, 3);
  const TNodeType kind = mark == u'-' ? TNodeType::UnorderedList : TNodeType::OrderedList;
  TWikiNode* target = FindAncestor(state.Current, ItemKinds, level,
                                   KindSet({TNodeType::BlockQuote, TNodeType::DescriptionDetail}));
  TWikiNode* list = nullptr;
  if (target->NodeType() == TNodeType::DescriptionDetail) {
    // A detail of the same level ends here: the new list goes beside the description list. With a
    // different level it is nested in the detail.
    if (target->NestLevel() == level) target = Grandparent(target, &state.Parent);
  } else if (target->NodeType() == TNodeType::ListItem && target->NestLevel() == level) {
    TWikiNode* itemList = target->ParentNode();
    // An item of the same level and kind shares its list. After "- a", the line "- b" joins that
    // list, while "+ c" opens an ordered list next to it.
    if (itemList->NodeType() == kind) list = itemList;
    else target = Grandparent(target, &state.Parent);
  }
  if (!list) {
    if (NodeDepth(target) >= MaxBlockDepth) target = &state.Parent;
    list = NewList(target, kind, level);
  }
  TWikiNode* item = list->AddChild(NewNode(TNodeType::ListItem));
  // The level is stored on the item because later lines compare theirs with it to continue, nest
  // or leave the list.
  item->SetNestLevel(level);
  const std::u16string_view text = TrimLeft(line.substr(static_cast<size_t>(level)));
  if (!text.empty() && text[0] == u'~') state.Current = item->AddChild(NewNode(TNodeType::Paragraph, text.substr(1)));
  else state.Current = item->AddChild(NewNode(TNodeType::Text, text));
  ++state.Index;
}

bool TPukiwikiConverter::ParseDescriptionList(TBlockState& state, std::u16string_view line) {
  const size_t bar = line.find(u'|');
  if (bar == std::u16string_view::npos) return false;
  const int level = LeadingRun(line, u':', 3);
  const size_t termStart = static_cast<size_t>(level);
  // For "::Term|text" the level is 2 and the bar is at 6, so the term is the four characters from
  // position 2. In ":|text" the bar follows the marks directly and the term is empty.
  std::u16string_view term = bar > termStart ? line.substr(termStart, bar - termStart) : std::u16string_view();
  const std::u16string_view detail = line.substr(bar + 1);

  TWikiNode* target = FindAncestor(state.Current, DetailKinds, level,
                                   KindSet({TNodeType::BlockQuote, TNodeType::ListItem}));
  TWikiNode* list = nullptr;
  // The same level continues the list. With an empty term, only another detail is added, which
  // gives the preceding term a further detail.
  if (target->NodeType() == TNodeType::DescriptionDetail && target->NestLevel() == level) {
    list = target->ParentNode();
  } else if (target->NodeType() == TNodeType::ListItem && target->NestLevel() == level) {
    target = Grandparent(target, &state.Parent);
  }
  if (!list) {
    if (NodeDepth(target) >= MaxBlockDepth) target = &state.Parent;
    list = NewList(target, TNodeType::DescriptionList, level);
  }
  state.Current = list;

  term = Trim(term);
  if (!term.empty()) {
    TWikiNode* termNode = list->AddChild(NewNode(TNodeType::DescriptionTerm));
    termNode->SetNestLevel(level);
    if (term[0] == u'~') termNode->AddChild(NewNode(TNodeType::Paragraph, TrimLeft(term.substr(1))));
    else termNode->AddChild(NewNode(TNodeType::Text, term));
  }
  // Made even when nothing follows the bar, so that the next lines have a node to go into.
  TWikiNode* detailNode = list->AddChild(NewNode(TNodeType::DescriptionDetail));
  detailNode->SetNestLevel(level);
  state.Current = detailNode;
  if (!TrimLeft(detail).empty()) {
    // The detail is not trimmed yet, so "~" counts only directly after the bar; behind a space it
    // stays in the text.
    if (detail[0] == u'~')
      state.Current = detailNode->AddChild(NewNode(TNodeType::Paragraph, TrimLeft(detail.substr(1))));
    else
      state.Current = detailNode->AddChild(NewNode(TNodeType::Text, TrimLeft(detail)));
  }
  ++state.Index;
  return true;
}

void TPukiwikiConverter::ParsePreformatted(TBlockState& state, std::u16string_view line) {
  // One leading space is markup and is dropped, while a tab belongs to the text.
  const std::u16string_view text = line[0] == u' ' ? line.substr(1) : line;
  if (state.Current->NodeType() == TNodeType::PreformattedText) {
    // The line break is added even if the block is still empty, unlike in AppendTextLine, so a
    // blank first line is kept.
    state.Current->AppendText(u"\r\n");
    state.Current->AppendText(text);
  } else {
    state.Current = FindContainer(state.Current)->AddChild(NewNode(TNodeType::PreformattedText, text));
  }
  ++state.Index;
}

void TPukiwikiConverter::ParseHeading(TBlockState& state, std::u16string_view line) {
  const int level = LeadingRun(line, u'*', 3);
  // Relies on the heading kinds being consecutive in TNodeType: one "*" gives Heading2 and three
  // give the kind two places after it.
  const auto kind = static_cast<TNodeType>(static_cast<int>(TNodeType::Heading2) + level - 1);
  // Headings belong to the top level, so all open blocks end here and the next plain line starts a
  // new paragraph.
  TWikiNode* top = state.Current;
  while (top->ParentNode()) top = top->ParentNode();
  state.Current = top;
  // A heading may end in a fixed anchor ("* Caption [#a1b2c3d4]"), which becomes its identifier.
  std::u16string_view anchor;
  const std::u16string_view text =
      WithoutHeadingAnchor(TrimLeft(line.substr(static_cast<size_t>(level))), anchor);
  TWikiNode* heading = nullptr;
  if (!text.empty() && text[0] == u'~') {
    heading = top->AddChild(NewNode(kind));
    heading->AddChild(NewNode(TNodeType::Paragraph, TrimLeft(text.substr(1))));
  } else {
    heading = top->AddChild(NewNode(kind, text));
    // Only headings of the page itself are registered, not those of block text converted
    // separately. AddHeading receives the anchor, which is then cleared so that the identifier is
    // not set again below.
    if (top == FRoot.get() && (FGiveIdToHeader || FListsContents)) {
      AddHeading(*heading, static_cast<int>(state.Index), anchor);
      anchor = {};
    }
  }
  if (!anchor.empty()) heading->SetAttribute(u"id", std::u16string(anchor));
  ++state.Index;
}

void TPukiwikiConverter::ParseAlignment(TBlockState& state, std::u16string_view line) {
  Match match;
  // The result needs no check, because RunBlockPass has tested the line with the same pattern.
  AlignmentLineRegex().Find(line, 0, match);
  const std::u16string_view rest = TrimLeft(match.Group(2));
  // A mark with nothing after it is dropped and changes nothing. Otherwise the division becomes
  // Current and takes the plain lines that follow.
  if (!rest.empty()) {
    TWikiNode* division = FindContainer(state.Current)->AddChild(NewNode(TNodeType::Division, rest));
    division->SetAttribute(u"style", u"text-align:" + AsciiLower(match.Group(1)));
    state.Current = division;
  }
  ++state.Index;
}

bool TPukiwikiConverter::ParseBlockPlugin(TBlockState& state, std::u16string_view line) {
  Match match;
  if (!PluginLineRegex().Find(line, 0, match)) return false;
  const auto found = FWikiPlugins->find(AsciiLower(match.Group(1)));
  // A null entry counts as no plug-in. ParseBuiltinBlock also declines a name that is in the
  // table, so the line ends up as paragraph text.
  if (found == FWikiPlugins->end() || !found->second) return false;
  const std::u16string_view tail = match.Matched(2) ? TrimRight(match.Group(2)) : std::u16string_view();

  std::u16string body;
  size_t lastLine = state.Index;
  if (!tail.empty() && MultilineStartRegex().Test(line)) {
    // The first line from here on that begins with "}}"; remembered, so that many unclosed
    // calls do not search the rest of the text again and again.
    const size_t from = state.Index + 1;
    if (state.CloseSearchFrom == static_cast<size_t>(-1) || from < state.CloseSearchFrom || from > state.NextCloseLine) {
      size_t k = from;
      while (k < state.Lines.size() && !StartsWith(state.Lines[k], u"}}")) ++k;
      state.CloseSearchFrom = from;
      state.NextCloseLine = k;
    }
    const size_t close = state.NextCloseLine;
    if (close >= state.Lines.size()) return false;
    for (size_t k = from; k < close; ++k) {
      if (!body.empty()) body.append(u"\r\n");
      body.append(state.Lines[k]);
    }
    lastLine = close;
  }
  const std::u16string_view arguments = ExtractArguments(tail);
  TWikiNode* container = FindContainer(state.Current);
  const TWikiPlugin& plugin = *found->second;
  // The body is converted before the call, so the plug-in receives finished HTML; without
  // ParseMultiline it gets the text as written.
  if (plugin.ParseMultiline() && !body.empty()) body = ConvertBlockText(body);
  std::u16string output = RunPlugin(plugin, true, arguments, body);
  output.append(u"\r\n");
  // A call that writes more than its share draws the rest on the budget; a call the budget
  // cannot pay for stays text.
  size_t callSize = 0;
  // Each line counts two more for its line break: a call of one line with 5 characters has a size
  // of 7.
  for (size_t k = state.Index; k <= lastLine; ++k) callSize += state.Lines[k].size() + 2;
  // Nothing has been added to the tree yet, so refusing here leaves the block state as it was.
  if (!PayForPluginOutput(callSize, output.size())) return false;
  state.Current = container->AddChild(std::make_unique<TWikiNode>(TNodeType::Raw, std::move(output), false));
  state.Index = lastLine + 1;
  return true;
}

void TPukiwikiConverter::ParseParagraphText(TBlockState& state, std::u16string_view line) {
  const TNodeType kind = state.Current->NodeType();
  // These nodes do not take plain lines, so the text goes to their container instead.
  if (kind == TNodeType::Raw || kind == TNodeType::PreformattedText || kind == TNodeType::Table)
    state.Current = FindContainer(state.Current);
  // The top node and quotes hold text only through a paragraph. Other nodes, such as item text, a
  // detail or a division, take the line directly, which is how a list item runs over several
  // lines.
  if (state.Current == &state.Parent || state.Current->NodeType() == TNodeType::BlockQuote)
    state.Current = state.Current->AddChild(NewNode(TNodeType::Paragraph));
  AppendTextLine(state.Current, TrimLeft(line));
  ++state.Index;
}

}  // namespace pevrana
