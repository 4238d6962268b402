#include "document/WikiNode.h"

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

const std::u16string* TWikiNode::Attribute(std::u16string_view key) const {
  for (const auto& [name, value] : FAttributes)
    if (name == key) return &value;
  return nullptr;
}

void TWikiNode::SetAttribute(std::u16string_view key, std::u16string value) {
  for (auto& [name, current] : FAttributes) {
    if (name == key) {
      current = std::move(value);
      return;
    }
  }
  FAttributes.emplace_back(std::u16string(key), std::move(value));
}

TWikiNode* TWikiNode::AddChild(std::unique_ptr<TWikiNode> child) {
  child->FParentNode = this;
  FChildNodes.push_back(std::move(child));
  return FChildNodes.back().get();
}

}  // namespace pevrana
