// Page links ("[[name]]", "[[label|name]]", "[[label>name]]", each with an optional "#anchor")
// that name a document of the folder the page source answers for.
#include "markdown/MarkdownConverter.h"

namespace pevrana {

std::unique_ptr<TWikiNode> TMarkdownConverter::SourcePageLink(std::u16string_view target, size_t sourceSize) {
  size_t separator = target.find(u'|');
  if (separator == std::u16string_view::npos) separator = target.find(u'>');
  const std::u16string_view label = separator == std::u16string_view::npos ? target : target.substr(0, separator);
  std::u16string_view name = separator == std::u16string_view::npos ? target : target.substr(separator + 1);
  std::u16string_view anchor;
  if (const size_t hash = name.find(u'#'); hash != std::u16string_view::npos) {
    anchor = name.substr(hash + 1);
    name = name.substr(0, hash);
  }
  if (name.empty() && anchor.empty()) return nullptr;
  // No document's name is this long.
  constexpr size_t LongestName = 1024;
  if (label.empty() || name.size() > LongestName) return nullptr;
  return MakePageLink(name, anchor, label, sourceSize, FProbeDepth == 0);
}

}  // namespace pevrana
