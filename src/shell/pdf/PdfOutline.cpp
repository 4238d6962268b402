/*
 * Links outline items into a tree in one pass, keeping a chain of the entries still open above the
 * next one. Levels 1, 2, 2, 1 give a first item with two children and /Count 2, a second top item
 * without /Count, and a root with /Count 4.
 */
#include "shell/pdf/PdfOutline.h"

namespace pevrana {

namespace {

struct TNode {
  QPDFObjectHandle Item;
  int Level = 0;
  QPDFObjectHandle LastChild;
  int Descendants = 0;
};

}  // namespace

void AddOutline(QPDF& Pdf, const std::vector<TOutlineEntry>& Entries) {
  if (Entries.empty()) return;
  QPDFObjectHandle root = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
  // The chain of open entries from the outline's root down to the last entry added.
  std::vector<TNode> chain{{root, 0, QPDFObjectHandle::newNull(), 0}};
  // Ends the last entry of the chain and adds its descendants to its parent's. A positive /Count
  // shows the item unfolded; an item without children gets none.
  auto close = [&chain] {
    TNode node = chain.back();
    chain.pop_back();
    if (node.Descendants > 0) node.Item.replaceKey("/Count", QPDFObjectHandle::newInteger(node.Descendants));
    chain.back().Descendants += node.Descendants;
  };
  for (const TOutlineEntry& entry : Entries) {
    // Levels may skip: after 1 and 3, an entry of level 2 closes the 3 and becomes its sibling
    // under the 1.
    const int level = std::max(1, entry.Level);
    while (chain.size() > 1 && chain.back().Level >= level) close();
    TNode& parent = chain.back();
    QPDFObjectHandle item = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.Title));
    item.replaceKey("/Parent", parent.Item);
    item.replaceKey("/Dest", entry.Destination);
    if (parent.LastChild.isNull()) {
      parent.Item.replaceKey("/First", item);
    } else {
      parent.LastChild.replaceKey("/Next", item);
      item.replaceKey("/Prev", parent.LastChild);
    }
    parent.Item.replaceKey("/Last", item);
    parent.LastChild = item;
    parent.Descendants += 1;
    // May move the chain's nodes in memory, so parent must not be used after this.
    chain.push_back({item, level, QPDFObjectHandle::newNull(), 0});
  }
  while (chain.size() > 1) close();
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(chain.back().Descendants));
  QPDFObjectHandle catalog = Pdf.getRoot();
  catalog.replaceKey("/Outlines", root);
  catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace pevrana
