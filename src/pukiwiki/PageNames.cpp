/*
 * Turns the name written in a page link into a full page name, and tests names and cuts heading
 * anchors by plain character scans. Relative names are split into parts, edited as a list and
 * joined again, so doubled slashes in the written name vanish; other names keep theirs. Resolving
 * does not validate: IsPageName is a separate check. The views handed out point into the caller's
 * text, which must outlive them.
 */
#include "pukiwiki/PageNames.h"

#include <vector>

namespace pevrana::pukiwiki {

namespace {

// The parts of Name between "/", empty parts left out.
std::vector<std::u16string_view> SplitPath(std::u16string_view name) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find(u'/', start);
    if (slash == std::u16string_view::npos) slash = name.size();
    if (slash > start) parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::u16string JoinPath(const std::vector<std::u16string_view>& parts) {
  std::u16string name;
  for (const std::u16string_view part : parts) {
    // An empty first part leaves no leading slash: "./Child" from an empty Current gives "Child".
    if (!name.empty()) name.push_back(u'/');
    name.append(part);
  }
  return name;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::u16string ResolvePageName(std::u16string_view current, std::u16string_view written) {
  if (written.empty() || written == u"./") return std::u16string(current);
  if (written[0] == u'/') {
    written.remove_prefix(1);
    return written.empty() ? std::u16string(DefaultPage) : std::u16string(written);
  }
  if (written.substr(0, 2) == u"./") {
    std::vector<std::u16string_view> parts = SplitPath(written);
    // The first part is the "." itself; Current replaces it whole, its own slashes included.
    parts[0] = current;
    return JoinPath(parts);
  }
  if (written.substr(0, 3) != u"../") return std::u16string(written);
  std::vector<std::u16string_view> relative = SplitPath(written);
  std::vector<std::u16string_view> base = SplitPath(current);
  size_t up = 0;
  // Only leading ".." parts climb; a later one stays as a literal part. From "A/B/C", "../../X"
  // drops C and B and gives "A/X".
  while (up < relative.size() && relative[up] == u"..") {
    ++up;
    if (!base.empty()) base.pop_back();
  }
  relative.erase(relative.begin(), relative.begin() + static_cast<std::ptrdiff_t>(up));
  // From "A", "../X" empties the base and gives "FrontPage/X".
  if (base.empty()) base.push_back(DefaultPage);
  base.insert(base.end(), relative.begin(), relative.end());
  return JoinPath(base);
}

bool IsPageName(std::u16string_view name) {
  if (name.empty() || name.front() == u' ' || name.back() == u' ') return false;
  for (size_t k = 0; k < name.size(); ++k) {
    switch (name[k]) {
      case u'\r': case u'\n': case u'\t': case u'\f':
      case u'[': case u']': case u'<': case u'>': case u'#': case u'&': case u'"':
        return false;
      case u':':
        // ":config" and "a:" pass, "a:b" does not.
        if (k != 0 && k + 1 != name.size()) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

bool IsAnchorName(std::u16string_view name) {
  if (name.empty() || !IsAsciiLetter(name[0])) return false;
  for (const char16_t c : name)
    if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'-') return false;
  return true;
}

std::u16string_view WithoutHeadingAnchor(std::u16string_view text, std::u16string_view& anchor) {
  anchor = {};
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  if (end == 0 || text[end - 1] != u']') return text;
  const size_t open = text.rfind(u"[#", end - 1);
  if (open == std::u16string_view::npos) return text;
  // The length cannot wrap: text[end - 1] is "]", so "[#" ends before it. In "Caption
  // [#a1b2c3d4]", end is 19 and open 8, giving 8 characters from 10.
  const std::u16string_view name = text.substr(open + 2, end - 1 - (open + 2));
  // A malformed anchor such as "[#1a]" stays in the heading as text.
  if (!IsAnchorName(name)) return text;
  anchor = name;
  size_t captionEnd = open;
  while (captionEnd > 0 && text[captionEnd - 1] <= u' ') --captionEnd;
  return text.substr(0, captionEnd);
}

}  // namespace pevrana::pukiwiki
