// The abstract converter: owns the tree and the heading list of the last conversion, fixes the
// order of the stages and turns the finished tree into HTML.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/ExpansionBudget.h"
#include "document/Extensions.h"
#include "document/Footnote.h"
#include "document/Header.h"
#include "document/PageSource.h"
#include "document/ShownText.h"
#include "document/HtmlEntities.h"
#include "document/HtmlOutput.h"
#include "document/WikiNode.h"
#include "plugins/PluginTable.h"

namespace pevrana {

// An error a conversion raises; the message is UTF-8.
class TConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Page name to link target.
using TPageList = std::map<std::u16string, std::u16string>;

// A link reference definition or an inline link target.
struct TLinkDefinition {
  std::u16string Destination;
  int32_t EndPosition = 0;
  std::u16string Id;
  std::u16string Name;
  std::u16string Title;

  void AssignTo(TLinkDefinition& target) const { target = *this; }
};

class TWikiConverter {
 public:
  TWikiConverter();
  virtual ~TWikiConverter();
  TWikiConverter(const TWikiConverter&) = delete;
  TWikiConverter& operator=(const TWikiConverter&) = delete;

  bool GiveIdToHeader() const { return FGiveIdToHeader; }
  void SetGiveIdToHeader(bool giveIdToHeader) { FGiveIdToHeader = giveIdToHeader; }
  // A value written as the attribute data-pevrana-code of every code block the converter makes
  // (the pre element of fenced, indented and preformatted text), so that a page can tell them
  // from pre elements written as HTML by the document; empty (the default) writes none. Letters
  // and digits only.
  const std::u16string& CodeBlockMark() const { return FCodeBlockMark; }
  void SetCodeBlockMark(std::u16string mark) { FCodeBlockMark = std::move(mark); }
  const THeader& Header() const { return FHeader; }

  // Converts a whole document; returns the HTML of its body and refills Header. The tree may read
  // values where WikiText has them, so it is written before the call returns and not read after.
  std::u16string WikiToHtml(std::u16string_view wikiText);
  // The same, handing the HTML to Write in UTF-8 pieces while it is written, so that the page is
  // never held whole. The top-level blocks are written and freed one by one, so the tree is never
  // held whole either: afterwards the root has no children.
  void WikiToHtmlUtf8(std::u16string_view wikiText, const TWriteUtf8& write);
  // The same for a document that the caller gives up: the converter takes it and may write over
  // the parts it has read for the last time, instead of copying them.
  void WikiToHtmlUtf8Consuming(std::u16string&& wikiText, const TWriteUtf8& write);
  // Fills Header from a document without producing HTML.
  void SetHeader(std::u16string_view wikiText);
  // Converts a document without writing it: hands each finished top-level block to Visit in order,
  // with its item of the heading list when the block is a listed heading (else null), and frees it
  // afterwards, so that the tree is never held whole. Header is refilled as by WikiToHtml.
  using TBlockVisitor = std::function<void(const TWikiNode& block, const THeaderItem* heading)>;
  void VisitBlocks(std::u16string_view wikiText, const TBlockVisitor& visit);
  // What the text a reader sees of the notation's nodes depends on (see ShownText).
  TShownTextRules ShownTextRules() const { return {HtmlEntities(), PageAliasSeparator()}; }
  // Borrowed; nullptr is allowed.
  void SetPageList(const TPageList* pageList) { FPageList = pageList; }
  // The folder or site of the document, for page links, child lists, inclusions and attachments.
  // Borrowed; nullptr is allowed.
  void SetPageSource(const TPageSource* pageSource) { FPageSource = pageSource; }
  // Borrowed; nullptr disables plug-ins.
  void SetPlugins(const TWikiPluginTable* plugins) { FWikiPlugins = plugins; }
  // The forms of other sites' Markdown that the notation knows follow these.
  const TExtensions& Extensions() const { return FExtensions; }
  // The title the last document gives itself (in its front matter), or empty.
  const std::u16string& DocumentTitle() const { return FDocumentTitle; }
  void SetExtensions(TExtensions extensions) { FExtensions = std::move(extensions); }

  // The HTML writer.
  std::u16string NodeToHtml(const TWikiNode& node) const;
  // The encoding of href and src values.
  static std::u16string EncodeUrl(std::u16string_view text);
  // The length of EncodeUrl(Text), without making it.
  static size_t EncodedUrlSize(std::u16string_view text);
  // The length of Value written as the value of an attribute other than href and src.
  static size_t AttributeValueSize(std::u16string_view value);

 protected:
  virtual void ParseWikiText(std::u16string_view wikiText) = 0;
  virtual void ParseHeaderOnly(std::u16string_view wikiText) = 0;
  virtual void ParseInlineNode(TWikiNode& node);
  // Takes each top-level block once it is completely parsed (the root is its parent).
  using TBlockSink = std::function<void(std::unique_ptr<TWikiNode> block)>;
  // ParseWikiText for a writer that takes the page block by block: hands the top-level blocks
  // (the footnotes section last) to Sink in order and leaves the root without children. This one
  // parses the whole document first; a notation may hand on each block as soon as it is parsed.
  virtual void ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink);
  // The named character references of the notation.
  virtual const THtmlEntities& HtmlEntities() const = 0;
  // The character between the text and the page of a page link.
  virtual char16_t PageAliasSeparator() const = 0;

  // Text operations shared by the parsers; positions count UTF-16 code units from 1.
  static char16_t CharAt(std::u16string_view text, int position);
  static int CountRun(std::u16string_view text, char16_t ch, int position);
  static int HeadingLevel(TNodeType nodeType);
  static bool EndsWithLineBreak(std::u16string_view text);
  static std::u16string TrimTrailingLineBreaks(std::u16string_view text);
  static std::u16string AppendLine(std::u16string_view text, std::u16string_view line);
  static bool IsInsideItem(const TWikiNode& node);

  // Registers Node as a heading of the document; a FixedId, when given, is its identifier instead
  // of the one its caption makes.
  void AddHeading(TWikiNode& node, int line, std::u16string_view fixedId = {});
  // Whether the expansion budget pays for a construct of SourceSize code units that writes Written
  // units of text of its own, beyond its source; drawn from it unless Draw is clear (for a parse
  // that only checks what a text holds).
  bool PayForExpansion(size_t written, size_t sourceSize, bool draw = true);
  // Starts the budgets of a conversion of a document of DocumentUnits code units.
  void StartBudgets(size_t documentUnits);
  void AddFootnoteSection(TWikiNode& root);
  // A page link of the page source (which must be set) to the page Name at Anchor, with Label
  // (unparsed) as its text: a link when the page exists (an empty Name is the page itself), else
  // the label marked as a missing page. Null when the expansion budget cannot pay for what it
  // writes beyond its SourceSize code units (drawn from it unless Draw is clear).
  std::unique_ptr<TWikiNode> MakePageLink(std::u16string_view name, std::u16string_view anchor,
                                          std::u16string_view label, size_t sourceSize, bool draw = true);
  // Whether the budget pays for the back link that the Use-th use (from 1) of the footnote Id
  // adds to the footnotes section, beyond the UseSize code units the use itself takes; drawn
  // from it if so.
  bool PayForFootnoteUse(std::u16string_view id, int32_t use, size_t useSize);

  // Holds a fresh footnote registry in FFootnote for the life of one parse, and releases it
  // however the parse ends.
  class TFootnoteScope {
   public:
    explicit TFootnoteScope(TWikiConverter& converter);
    ~TFootnoteScope();
    TFootnoteScope(const TFootnoteScope&) = delete;
    TFootnoteScope& operator=(const TFootnoteScope&) = delete;

   private:
    TWikiConverter& FConverter;
  };

  // What the constructs of the conversion running may write beyond their source (references,
  // padding cells, plug-in output). The identifiers of headings have a budget of their own, which
  // only the block pass draws on, so that the headings read without the inline pass get the
  // identifiers of a full conversion.
  TExpansionBudget FExpansion;
  TExpansionBudget FIdSuffixes;
  std::unique_ptr<TFootnote> FFootnote;
  TExtensions FExtensions;
  std::u16string FDocumentTitle;
  bool FGiveIdToHeader = false;
  std::u16string FCodeBlockMark;
  // The document of the conversion running when its caller gave it up (see
  // WikiToHtmlUtf8Consuming), else null.
  std::u16string* FGivenDocument = nullptr;
  THeader FHeader;
  const TPageList* FPageList = nullptr;
  const TPageSource* FPageSource = nullptr;
  std::unique_ptr<TWikiNode> FRoot;
  const TWikiPluginTable* FWikiPlugins = nullptr;

 private:
  // Parses the document into FRoot; false when there is no tree to write.
  bool ParseDocument(std::u16string_view wikiText);
  template <typename TOutput>
  void WriteNode(const TWikiNode& node, TOutput& out) const;
  // The parts of WriteNode: the opening tag, one child (Start is where the parent's markup began)
  // and the value and closing text.
  template <typename TOutput>
  void WriteOpening(const TWikiNode& node, TOutput& out) const;
  template <typename TOutput>
  void WriteChild(const TWikiNode& child, size_t start, TOutput& out) const;
  template <typename TOutput>
  void WriteClosing(const TWikiNode& node, TOutput& out) const;
  // Whether the output of Node may start with a CR (see WriteNode).
  static bool MayStartWithLineEnd(const TWikiNode& node);
  // Forgets the headings of the last parse that have not been given their shown texts.
  void ClearHeadingNodes();
  // Gives each heading of the last parse the text the reader sees, once its node is converted.
  void SetShownTexts();
  // The same for the heading that Block is, if it is one (the headings come in document order);
  // returns its item, or null.
  THeaderItem* SetShownText(const TWikiNode& block);

  // The heading items of the current parse with their nodes; those before FShownHeadings have
  // their shown texts.
  std::vector<std::pair<THeaderItem*, TWikiNode*>> FHeadingNodes;
  size_t FShownHeadings = 0;
};

}  // namespace pevrana
