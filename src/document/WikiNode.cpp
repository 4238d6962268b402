#include "document/WikiNode.h"

#include "text/HtmlEncoding.h"

namespace pevrana {

TWikiNode::TWikiNode(TNodeType nodeType) : FNodeType(nodeType) {}

TWikiNode::TWikiNode(TNodeType nodeType, std::u16string initialValue, bool processed)
    : FNodeType(nodeType), FProcessed(processed) {
  (processed ? FValue : FText) = std::move(initialValue);
}

TWikiNode::~TWikiNode() {
  // Frees the subtree without recursion, so that a very deep tree cannot exhaust the stack.
  TNodeList pending = std::move(FChildNodes);
  while (!pending.empty()) {
    std::unique_ptr<TWikiNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildNodes) pending.push_back(std::move(child));
    node->FChildNodes.clear();
  }
}

TWikiNode::TRareFields& TWikiNode::RareFields() {
  if (!FRareFields) FRareFields = std::make_unique<TRareFields>();
  return *FRareFields;
}

const TAttributes& TWikiNode::Attributes() const {
  static const TAttributes none;
  return FRareFields ? FRareFields->Attributes : none;
}

std::optional<std::u16string_view> TWikiNode::Attribute(std::u16string_view key) const {
  if (!FRareFields) return std::nullopt;
  return FRareFields->Attributes.Find(key);
}

void TWikiNode::SetAttribute(std::u16string_view key, std::u16string_view value) {
  RareFields().Attributes.Set(key, value);
}

const std::u16string& TWikiNode::CodeLanguage() const {
  static const std::u16string none;
  return FRareFields && FRareFields->CodeLanguage ? *FRareFields->CodeLanguage : none;
}

void TWikiNode::SetCodeLanguage(std::u16string codeLanguage) {
  RareFields().CodeLanguage = std::make_unique<std::u16string>(std::move(codeLanguage));
}

TWikiNode* TWikiNode::AddChild(std::unique_ptr<TWikiNode> child) {
  child->FParentNode = this;
  FChildNodes.push_back(std::move(child));
  return FChildNodes.back().get();
}

void AppendWrittenValue(const TWikiNode& node, std::u16string& out) {
  if (!node.ValueIsPlain()) {
    out.append(node.Value());
    return;
  }
  ForEachHtmlEncodedPiece(node.Value(), [&out](std::u16string_view piece) { out.append(piece); });
}

}  // namespace pevrana
