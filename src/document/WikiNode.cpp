/*
 * Keeps each node's pending text or its value in one shared slot, with FSlotForm telling which
 * union member is live. Setters release the old content before building the new one in place, and
 * an owned text that meets a value moves to the rare fields. Lent forms hold only a view, so the
 * viewed buffer must outlive them. Children are owned by their parent's list and point back to it.
 */
#include "document/WikiNode.h"

#include <algorithm>
#include <new>

#include "text/HtmlEncoding.h"

namespace pevrana {

static_assert(sizeof(TWikiNode) <= 80, "the many inline nodes of a long paragraph stay small");

TWikiNode::TWikiNode(TNodeType nodeType) : FNodeType(nodeType) {}

TWikiNode::TWikiNode(TNodeType nodeType, std::u16string initialValue, bool processed)
    : FNodeType(nodeType), FProcessed(processed) {
  if (processed)
    AssignValue(std::move(initialValue));
  else
    SetText(std::move(initialValue));
}

TWikiNode::~TWikiNode() {
  ReleaseSlot();
  // Frees the subtree without recursion, so that a very deep tree cannot exhaust the stack.
  TNodeList pending = std::move(FChildNodes);
  while (!pending.empty()) {
    std::unique_ptr<TWikiNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildNodes) pending.push_back(std::move(child));
    // Moving the pointers out leaves null entries behind. Without this clear, the destructor of
    // this node would queue those nulls and dereference them.
    node->FChildNodes.clear();
  }
}

// Only the string form has a destructor to run; the short array and the views are simply
// forgotten. Form 0 reads as a short value of length zero.
void TWikiNode::ReleaseSlot() {
  if (FSlotForm == OwnedValue || FSlotForm == OwnedText) FOwned.~basic_string();
  FSlotForm = 0;
}

void TWikiNode::ClearSlot() {
  if (FSlotForm == OwnedText && !FOwned.empty()) RareFields().Text = std::make_unique<std::u16string>(std::move(FOwned));
  ReleaseSlot();
}

void TWikiNode::AssignValue(std::u16string value) {
  if (value.empty()) {
    // An empty value must not wipe a text waiting in the slot, so only a value is released.
    if (HoldsValue()) ReleaseSlot();
    return;
  }
  ClearSlot();
  if (value.size() <= ShortValueUnits) {
    std::copy(value.begin(), value.end(), FShortValue);
    // The length itself is the form: 16 units give form 16, well below the tags that start at
    // 0xFC, while 17 units go to the string.
    FSlotForm = static_cast<uint8_t>(value.size());
  } else {
    new (&FOwned) std::u16string(std::move(value));
    FSlotForm = OwnedValue;
  }
}

void TWikiNode::LendPlainValue(std::u16string_view value) {
  FValueIsPlain = true;
  if (value.empty()) return AssignValue({});
  ClearSlot();
  new (&FLentValue) std::u16string_view(value);
  FSlotForm = LentValue;
}

TWikiNode::TRareFields& TWikiNode::RareFields() {
  if (!FRareFields) FRareFields = std::make_unique<TRareFields>();
  return *FRareFields;
}

const std::u16string& TWikiNode::NoText() {
  static const std::u16string none;
  return none;
}

void TWikiNode::StoreText(std::u16string text) {
  // A string that already exists is reused wherever it lives, even for an empty text, so a node
  // never gains a second one here.
  if (std::u16string* kept = TextString()) {
    *kept = std::move(text);
    return;
  }
  if (text.empty()) return;
  if (HoldsValue()) {
    RareFields().Text = std::make_unique<std::u16string>(std::move(text));
    return;
  }
  ReleaseSlot();
  new (&FOwned) std::u16string(std::move(text));
  FSlotForm = OwnedText;
}

void TWikiNode::AppendText(std::u16string_view text) {
  if (FSlotForm == LentTextForm) {
    // A view cannot grow, so the lent text is copied first; StoreText then builds the string over
    // the view's storage.
    std::u16string owned(FLentValue);
    owned.append(text);
    ReleaseSlot();
    return StoreText(std::move(owned));
  }
  if (std::u16string* kept = TextString())
    kept->append(text);
  else
    StoreText(std::u16string(text));
}

void TWikiNode::LendText(std::u16string_view text) {
  ReleaseSlot();
  if (text.empty()) return;
  new (&FLentValue) std::u16string_view(text);
  FSlotForm = LentTextForm;
}

std::u16string_view TWikiNode::TakeLentText() {
  if (FSlotForm != LentTextForm) return {};
  const std::u16string_view text = FLentValue;
  ReleaseSlot();
  return text;
}

std::u16string TWikiNode::TakeText() {
  if (FSlotForm == LentTextForm) return std::u16string(TakeLentText());
  std::u16string text;
  // The swap leaves an empty string in place with the form unchanged; ClearSlot later drops it
  // without allocating rare fields.
  if (std::u16string* kept = TextString()) text.swap(*kept);
  return text;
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
  // The pointer stays valid when the list grows, because only the owning pointers move.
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
