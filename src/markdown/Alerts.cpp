/*
 * Recognises the marker line of an alert and rebuilds a parsed quote as a titled box. The block
 * pass tests the quote's first line, removes it if it matches, parses the rest and then passes the
 * quote to MakeAlert.
 */
#include "markdown/Alerts.h"

#include <array>

#include "text/HtmlEncoding.h"
#include "text/Unicode.h"

namespace pevrana::markdown {

namespace {

// The order must follow TAlertKind, since indexes are cast to and from it; the names also end the
// CSS class.
constexpr std::array<std::u16string_view, AlertKindCount> KindNames = {u"note", u"tip", u"important", u"warning",
                                                                       u"caution"};

bool IsSpaceOrTab(char16_t ch) { return ch == u' ' || ch == u'\t'; }

}  // namespace

std::optional<TAlertKind> AlertMarkerOf(std::u16string_view line) {
  while (!line.empty() && IsSpaceOrTab(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsSpaceOrTab(line.back())) line.remove_suffix(1);
  if (line.size() < 4 || !line.starts_with(u"[!") || line.back() != u']') return std::nullopt;
  // For "[!NOTE]", 7 units long, this takes 4 units from index 2: "NOTE".
  const std::u16string_view name = line.substr(2, line.size() - 3);
  for (size_t kind = 0; kind < KindNames.size(); ++kind)
    if (name.size() == KindNames[kind].size() && EqualsAsciiLower(name, KindNames[kind]))
      return static_cast<TAlertKind>(kind);
  return std::nullopt;
}

std::unique_ptr<TWikiNode> MakeAlert(TWikiNode& quote, TAlertKind kind, std::u16string_view title) {
  auto alert = std::make_unique<TWikiNode>(TNodeType::Division);
  alert->SetAttribute(u"class", u"markdown-alert markdown-alert-" +
                                    std::u16string(KindNames[static_cast<size_t>(kind)]));
  auto heading = std::make_unique<TWikiNode>(TNodeType::Paragraph);
  heading->SetAttribute(u"class", u"markdown-alert-title");
  // The title is stored as a processed value not marked plain, which the writer appends unchanged,
  // so it is encoded here.
  std::u16string escaped = HtmlEncoded(title);
  heading->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(escaped), true));
  alert->AddChild(std::move(heading));
  // AddChild resets each block's parent, which would otherwise still be the emptied quote.
  for (std::unique_ptr<TWikiNode>& block : quote.TakeChildNodes()) alert->AddChild(std::move(block));
  return alert;
}

}  // namespace pevrana::markdown
