// A converter whose "notation" is a tree the test builds by hand, so the base's stages, the
// writer, the headings and the footnotes section can be checked on their own.
#pragma once

#include <functional>

#include "document/WikiConverter.h"

namespace pevrana::testing {

class TTreeConverter : public TWikiConverter {
 public:
  using TBuilder = std::function<void(TTreeConverter&, TWikiNode& root)>;

  explicit TTreeConverter(TBuilder builder) : FBuilder(std::move(builder)) {}

  using TWikiConverter::AddHeading;
  using TWikiConverter::AppendLine;
  using TWikiConverter::CharAt;
  using TWikiConverter::CountRun;
  using TWikiConverter::EndsWithLineBreak;
  using TWikiConverter::HeadingLevel;
  using TWikiConverter::TrimTrailingLineBreaks;
  TFootnote& Footnotes() { return *FFootnote; }

 protected:
  void ParseWikiText(std::u16string_view wikiText) override {
    ParseHeaderOnly(wikiText);
  }
  void ParseHeaderOnly(std::u16string_view wikiText) override {
    FRoot = std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(wikiText), false);
    FHeader.Clear();
    TFootnoteScope footnotes(*this);
    FRoot->SetText(u"");
    FBuilder(*this, *FRoot);
    ParseInlineNode(*FRoot);
    if (FFootnote->UseIndex() > 0) AddFootnoteSection(*FRoot);
  }
  const THtmlEntities& HtmlEntities() const override { return FEntities; }
  char16_t PageAliasSeparator() const override { return u'|'; }
  // Unparsed text becomes its own escaped-free value, so the section's caption lines show.
  void ParseInlineNode(TWikiNode& node) override {
    if (node.Processed()) return;
    for (const auto& child : node.ChildNodes()) ParseInlineNode(*child);
    if (!node.Text().empty()) node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text, node.Text(), true));
    node.SetText(u"");
    node.SetProcessed(true);
  }

 private:
  TBuilder FBuilder;
  THtmlEntities FEntities{{u"&amp;", u"&"}};
};

// Shorthands for building trees.
inline std::unique_ptr<TWikiNode> Node(TNodeType type) { return std::make_unique<TWikiNode>(type); }
inline std::unique_ptr<TWikiNode> Done(TNodeType type, std::u16string value) {
  return std::make_unique<TWikiNode>(type, std::move(value), true);
}
inline std::unique_ptr<TWikiNode> Block(TNodeType type, std::u16string text) {
  auto node = Node(type);
  node->AddChild(Done(TNodeType::Text, std::move(text)));
  return node;
}

}  // namespace pevrana::testing
