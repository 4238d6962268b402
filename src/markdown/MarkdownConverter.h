// The Markdown converter: a line-oriented block pass that builds block nodes, and an inline pass
// that turns each block's text into inline nodes and escaped text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/HtmlEntities.h"
#include "document/WikiConverter.h"
#include "document/WikiNode.h"

namespace pevrana {

class TMarkdownConverter : public TWikiConverter {
 public:
  TMarkdownConverter();
  ~TMarkdownConverter() override;

 protected:
  void ParseWikiText(std::u16string_view wikiText) override;
  void ParseHeaderOnly(std::u16string_view wikiText) override;

  // --- Block pass ---
  // (filled in with the block scanner)

  // --- Inline pass ---
  // --- end of inline pass ---

 private:
  // Tag names (lower case) whose lines start a block-tag HTML block; only membership is used.
  std::unordered_map<std::u16string, int> FBlockTags;
  // Link reference definitions by normalised label; the first definition of a label wins.
  std::map<std::u16string, std::unique_ptr<TLinkDefinition>> FLinkDefinitions;
  // Named character references ("&amp;" -> "&").
  THtmlEntities FHtmlEntities;
};

}  // namespace pevrana
