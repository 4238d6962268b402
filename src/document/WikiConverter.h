// The abstract converter: owns the tree and the heading list of the last conversion, fixes the
// order of the stages and turns the finished tree into HTML.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Footnote.h"
#include "document/Header.h"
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
  const THeader& Header() const { return FHeader; }

  // Converts a whole document; returns the HTML of its body and refills Header.
  std::u16string WikiToHtml(std::u16string_view wikiText);
  // The same, handing the HTML to Write in UTF-8 pieces while it is written, so that the page is
  // never held whole.
  void WikiToHtmlUtf8(std::u16string_view wikiText, const TWriteUtf8& write);
  // Fills Header from a document without producing HTML.
  void SetHeader(std::u16string_view wikiText);
  // Borrowed; nullptr is allowed.
  void SetPageList(const TPageList* pageList) { FPageList = pageList; }
  // Borrowed; nullptr disables plug-ins.
  void SetPlugins(const TWikiPluginTable* plugins) { FWikiPlugins = plugins; }

  // The HTML writer.
  std::u16string NodeToHtml(const TWikiNode& node) const;
  // The encoding of href and src values.
  static std::u16string EncodeUrl(std::u16string_view text);

 protected:
  virtual void ParseWikiText(std::u16string_view wikiText) = 0;
  virtual void ParseHeaderOnly(std::u16string_view wikiText) = 0;
  virtual void ParseInlineNode(TWikiNode& node);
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

  void AddHeading(TWikiNode& node, int line);
  void AddFootnoteSection(TWikiNode& root);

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

  std::unique_ptr<TFootnote> FFootnote;
  bool FGiveIdToHeader = false;
  THeader FHeader;
  const TPageList* FPageList = nullptr;
  std::unique_ptr<TWikiNode> FRoot;
  const TWikiPluginTable* FWikiPlugins = nullptr;

 private:
  // Parses the document into FRoot; false when there is no tree to write.
  bool ParseDocument(std::u16string_view wikiText);
  template <typename TOutput>
  void WriteNode(const TWikiNode& node, TOutput& out) const;
  // Whether the output of Node may start with a CR (see WriteNode).
  static bool MayStartWithLineEnd(const TWikiNode& node);
  // Gives each heading of the last parse the text the reader sees, once its node is converted.
  void SetShownTexts();

  // The heading items of the current parse with their nodes, until SetShownTexts has run.
  std::vector<std::pair<THeaderItem*, TWikiNode*>> FHeadingNodes;
};

}  // namespace pevrana
