// The document tree shared by both notations and the HTML writer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Attributes.h"

namespace pevrana {

enum class TNodeType : uint8_t {
  Raw,
  Anchor,
  BlockQuote,
  Break,
  Code,
  Delete,
  DescriptionDetail,
  DescriptionList,
  DescriptionTerm,
  Division,
  Emphasis,
  Heading1,
  Heading2,
  Heading3,
  Heading4,
  Heading5,
  Heading6,
  HorizontalRule,
  Image,
  Input,
  Insert,
  ListItem,
  OrderedList,
  Paragraph,
  PreformattedText,
  Section,
  Strong,
  Superscript,
  Table,
  TableBody,
  TableDataCell,
  TableFooter,
  TableHeader,
  TableHeaderCell,
  TableRow,
  Text,
  UnorderedList,
};

class TWikiNode;
using TNodeList = std::vector<std::unique_ptr<TWikiNode>>;

class TWikiNode {
 public:
  explicit TWikiNode(TNodeType nodeType);
  // InitialValue goes to Value when Processed is true, else to Text.
  TWikiNode(TNodeType nodeType, std::u16string initialValue, bool processed);
  ~TWikiNode();
  TWikiNode(const TWikiNode&) = delete;
  TWikiNode& operator=(const TWikiNode&) = delete;

  TNodeType NodeType() const { return FNodeType; }
  void SetNodeType(TNodeType nodeType) { FNodeType = nodeType; }

  const std::u16string& Value() const { return FValue; }
  void SetValue(std::u16string value) {
    FValue = std::move(value);
    FValueIsPlain = false;
  }
  // A value of plain text, whose HTML-special characters the writer encodes as it writes them: a
  // long text is then not held a second time in its encoded form.
  void SetPlainValue(std::u16string value) {
    FValue = std::move(value);
    FValueIsPlain = true;
  }
  bool ValueIsPlain() const { return FValueIsPlain; }

  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string text) { FText = std::move(text); }
  // Appends to Text in place (block parsers collect long blocks line by line).
  void AppendText(std::u16string_view text) { FText.append(text); }
  // Moves Text out and leaves it empty (the inline pass consumes it without a copy).
  std::u16string TakeText() {
    std::u16string text;
    text.swap(FText);
    return text;
  }

  const TAttributes& Attributes() const;
  // The value of Key, or nothing when the node has no such attribute.
  std::optional<std::u16string_view> Attribute(std::u16string_view key) const;
  void SetAttribute(std::u16string_view key, std::u16string_view value);

  // Empty until the first AddChild; children are only ever appended.
  const TNodeList& ChildNodes() const { return FChildNodes; }
  bool HasChildNodes() const { return !FChildNodes.empty(); }
  // Takes ownership of Child, appends it and makes this node its parent. Returns the child.
  TWikiNode* AddChild(std::unique_ptr<TWikiNode> child);
  // Moves the children out and leaves none; they keep this node as their parent, so it must
  // outlive them.
  TNodeList TakeChildNodes() { return std::exchange(FChildNodes, {}); }

  const std::u16string& CodeLanguage() const;
  void SetCodeLanguage(std::u16string codeLanguage);

  bool IsLooseList() const { return FIsLooseList; }
  void SetIsLooseList(bool isLooseList) { FIsLooseList = isLooseList; }

  int32_t NestLevel() const { return FNestLevel; }
  void SetNestLevel(int32_t nestLevel) { FNestLevel = nestLevel; }

  TWikiNode* ParentNode() const { return FParentNode; }

  bool Processed() const { return FProcessed; }
  void SetProcessed(bool processed) { FProcessed = processed; }

 private:
  // What few nodes have, kept apart so that the many text nodes stay small; fewer still (code
  // blocks) have a language, kept apart again so that the many links stay small.
  struct TRareFields {
    TAttributes Attributes;
    std::unique_ptr<std::u16string> CodeLanguage;
  };
  TRareFields& RareFields();

  std::u16string FValue;
  std::u16string FText;
  TNodeList FChildNodes;
  std::unique_ptr<TRareFields> FRareFields;
  TWikiNode* FParentNode = nullptr;
  int32_t FNestLevel = 0;
  TNodeType FNodeType;
  bool FIsLooseList = false;
  bool FProcessed = false;
  bool FValueIsPlain = false;
};

// Appends the value of Node as the writer prints it.
void AppendWrittenValue(const TWikiNode& node, std::u16string& out);

}  // namespace pevrana
