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

  std::u16string_view Value() const {
    switch (FSlotForm) {
      case OwnedValue:
        return FOwned;
      case LentValue:
        return FLentValue;
      case OwnedText:
      case LentTextForm:
        return {};
      default:
        return {FShortValue, FSlotForm};
    }
  }
  void SetValue(std::u16string value) {
    AssignValue(std::move(value));
    FValueIsPlain = false;
  }
  // A value of plain text, whose HTML-special characters the writer encodes as it writes them: a
  // long text is then not held a second time in its encoded form.
  void SetPlainValue(std::u16string value) {
    AssignValue(std::move(value));
    FValueIsPlain = true;
  }
  // A value of plain text that is a stretch of a text the node does not own (the document): the
  // node keeps only where it stands, so that text must outlive it.
  void LendPlainValue(std::u16string_view value);
  bool ValueIsPlain() const { return FValueIsPlain; }

  const std::u16string& Text() const {
    const std::u16string* text = TextString();
    return text ? *text : NoText();
  }
  void SetText(std::u16string text) {
    if (FSlotForm == LentTextForm) ReleaseSlot();
    // Parsers clear the text of every node they finish: most have none to clear.
    if (text.empty() && FSlotForm != OwnedText && !FRareFields) return;
    StoreText(std::move(text));
  }
  // Appends to Text in place (block parsers collect long blocks line by line).
  void AppendText(std::u16string_view text);
  // Moves Text out and leaves it empty (the inline pass consumes it without a copy).
  std::u16string TakeText();
  // A text still to be parsed that is a stretch of a text the node does not own (the document),
  // given to a node that has neither text nor value: the node keeps only where it stands, so that
  // text must outlive it. Text() does not show it; TakeLentText() hands it to the parser.
  void LendText(std::u16string_view text);
  bool HasLentText() const { return FSlotForm == LentTextForm; }
  std::u16string_view LentText() const { return HasLentText() ? FLentValue : std::u16string_view(); }
  // The lent text, which the node then no longer has.
  std::u16string_view TakeLentText();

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
  // What few nodes have, kept apart so that the many inline nodes stay small: attributes, the
  // language of a code block, and the text still to be parsed of a node that has a value too.
  struct TRareFields {
    TAttributes Attributes;
    std::unique_ptr<std::u16string> CodeLanguage;
    std::unique_ptr<std::u16string> Text;
  };
  TRareFields& RareFields();

  // A node holds its text still to be parsed or its value in one place, since nearly every node
  // has only the one or the other: a short value in the node itself (FSlotForm is then its
  // length), a longer one or the text in a string, a lent value or text as a view. A text that comes
  // beside a value waits in the rare fields.
  static constexpr size_t ShortValueUnits = 16;
  static constexpr uint8_t LentTextForm = 0xFC;
  static constexpr uint8_t OwnedValue = 0xFD;
  static constexpr uint8_t LentValue = 0xFE;
  static constexpr uint8_t OwnedText = 0xFF;
  bool HoldsValue() const { return FSlotForm != OwnedText && FSlotForm != LentTextForm && FSlotForm != 0; }
  void AssignValue(std::u16string value);
  void StoreText(std::u16string text);
  // Empties the slot; a text there moves to the rare fields first.
  void ClearSlot();
  void ReleaseSlot();
  // Where the text is kept, or null when the node has none.
  const std::u16string* TextString() const {
    if (FSlotForm == OwnedText) return &FOwned;
    return FRareFields ? FRareFields->Text.get() : nullptr;
  }
  static const std::u16string& NoText();
  std::u16string* TextString() { return const_cast<std::u16string*>(std::as_const(*this).TextString()); }

  union {
    char16_t FShortValue[ShortValueUnits];
    std::u16string FOwned;
    std::u16string_view FLentValue;
  };
  TNodeList FChildNodes;
  std::unique_ptr<TRareFields> FRareFields;
  TWikiNode* FParentNode = nullptr;
  int32_t FNestLevel = 0;
  TNodeType FNodeType;
  uint8_t FSlotForm = 0;
  bool FIsLooseList : 1 = false;
  bool FProcessed : 1 = false;
  bool FValueIsPlain : 1 = false;
};

// Appends the value of Node as the writer prints it.
void AppendWrittenValue(const TWikiNode& node, std::u16string& out);

}  // namespace pevrana
