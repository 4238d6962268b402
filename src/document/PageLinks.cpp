/*
 * Builds the node for a page reference: a link when the name is empty or the page source finds the
 * page, else a raw span marking the text as missing. In both cases the label is parsed for inline
 * markup. A null result means that PayForExpansion refused the cost.
 */
#include "document/PageLinks.h"

#include <memory>

#include "document/WikiConverter.h"

namespace pevrana {

// The text is inserted as it stands, so it must already be HTML.
std::u16string MissingPageHtml(std::u16string_view textHtml) {
  std::u16string html = u"<span class=\"";
  html.append(PageMissingClass);
  html.append(u"\">");
  html.append(textHtml);
  html.append(u"?</span>");
  return html;
}

std::unique_ptr<TWikiNode> TWikiConverter::MakePageLink(std::u16string_view name, std::u16string_view anchor,
                                                        std::u16string_view label, size_t sourceSize, bool draw) {
  std::unique_ptr<TWikiNode> link;
  if (name.empty()) {
    // A link within the page itself.
    link = std::make_unique<TWikiNode>(TNodeType::Anchor);
    link->SetAttribute(u"href", u"#" + std::u16string(anchor));
  } else if (const std::optional<TPageSource::TPage> page = FPageSource->FindPage(name)) {
    std::u16string href = page->Href;
    if (!anchor.empty()) href.append(u"#").append(anchor);
    // The cost follows the encoded address, and is settled before any node is built.
    if (!PayForExpansion(EncodedUrlSize(href) + 15, sourceSize, draw)) return nullptr;
    link = std::make_unique<TWikiNode>(TNodeType::Anchor);
    link->SetAttribute(u"href", std::move(href));
  }
  if (link) {
    link->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(label), false));
    ParseInlineNode(*link);
    return link;
  }
  // A temporary node holds the label, as the cost is the length of the finished HTML.
  TWikiNode text(TNodeType::Text, std::u16string(label), false);
  ParseInlineNode(text);
  std::u16string html = MissingPageHtml(NodeToHtml(text));
  if (!PayForExpansion(html.size(), sourceSize, draw)) return nullptr;
  return std::make_unique<TWikiNode>(TNodeType::Raw, std::move(html), true);
}

}  // namespace pevrana
