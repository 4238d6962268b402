/*
 * Points in-page links at headings after the page's HTML is written. One scan of the HTML gathers
 * the ids it holds; a second looks at each fragment link and, where no id matches, asks the
 * heading targets for one. Slugs are computed once per call from the headings' shown text, in list
 * order, so a slug's index is also its heading's.
 */
#include "document/HeadingLinks.h"

#include <unordered_map>
#include <unordered_set>

#include "document/WikiConverter.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

int HexValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

// The fragment of an href value as the writer encodes it ("&amp;", "%" escapes of UTF-8 bytes),
// decoded; a fragment whose escapes are not UTF-8 stays as written.
std::u16string DecodeFragment(std::u16string_view value) {
  std::string bytes;
  bool ascii = true;
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t ch = value[i];
    if (ch == u'&' && value.substr(i, 5) == u"&amp;") {
      bytes += '&';
      i += 4;
    } else if (ch == u'%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
      // Only bytes are collected here, as one character may span several escapes: "%C3%A9" gives
      // C3 and A9, which become one character in the conversion at the end.
      bytes += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
      i += 2;
    } else if (ch < 0x80) {
      bytes += static_cast<char>(ch);
    } else {
      ascii = false;
      break;
    }
  }
  if (!ascii) return std::u16string(value);
  return WellFormedUtf8ToUtf16(bytes).value_or(std::u16string(value));
}

// The values of the attributes Name="..." in Html, each with the position where it starts.
template <typename TVisit>
void ForEachAttribute(std::u16string_view html, std::u16string_view name, TVisit visit) {
  for (size_t at = html.find(name); at != std::u16string_view::npos; at = html.find(name, at + 1)) {
    // White space must come before the name, or the search for id=" would also match inside
    // data-id=".
    if (at == 0 || (html[at - 1] != u' ' && html[at - 1] != u'\t' && html[at - 1] != u'\n' && html[at - 1] != u'\r'))
      continue;
    const size_t start = at + name.size();
    const size_t end = html.find(u'"', start);
    if (end == std::u16string_view::npos) return;
    visit(start, html.substr(start, end - start));
  }
}

}  // namespace

std::u16string HeadingSlug(std::u16string_view text) {
  const std::u16string lower = ToLowerFull(text);
  std::u16string slug;
  slug.reserve(lower.size());
  for (size_t i = 0; i < lower.size();) {
    size_t length = 1;
    // Length is 2 for a surrogate pair, so both halves are kept or dropped together.
    const char32_t codePoint = CodePointAt(lower, i, &length);
    if (codePoint == U' ')
      slug += u'-';
    else if (codePoint == U'-' || codePoint == U'_' || IsLetterMarkOrDigit(codePoint))
      slug.append(lower, i, length);
    i += length;
  }
  return slug;
}

std::vector<std::u16string> HeadingSlugs(const THeader& header) {
  std::vector<std::u16string> slugs;
  std::unordered_set<std::u16string> taken;
  std::unordered_map<std::u16string, int> repeats;
  for (const auto& item : header.HeaderList()) {
    const std::u16string base = HeadingSlug(item->ShownText);
    std::u16string slug = base;
    if (taken.contains(slug)) {
      // The count is kept per base, but a numbered slug may already belong to another heading:
      // "A", "A-1", "A" give "a", "a-1" and, as "a-1" is taken, "a-2".
      int& count = repeats[base];
      do slug = base + u"-" + IntToText(++count);
      while (taken.contains(slug));
    }
    taken.insert(slug);
    slugs.push_back(std::move(slug));
  }
  return slugs;
}

// Holds a reference to the header, which must outlive this object and keep its list unchanged,
// since the slugs are matched to it by index.
THeadingTargets::THeadingTargets(const THeader& header) : FHeader(header), FSlugs(HeadingSlugs(header)) {}

std::optional<std::u16string> THeadingTargets::IdOf(std::u16string_view fragment) const {
  const auto& list = FHeader.HeaderList();
  // Each rule runs over the whole list before the next, so a later heading's exact id beats an
  // earlier heading's slug.
  for (const auto& item : list)
    if (item->Id == fragment) return item->Id;
  for (size_t i = 0; i < list.size(); ++i)
    if (FSlugs[i] == fragment) return list[i]->Id;
  const std::u16string folded = ToLowerFull(fragment);
  for (const auto& item : list)
    if (ToLowerFull(item->Id) == folded) return item->Id;
  return std::nullopt;
}

void ResolveHeadingLinks(std::u16string& html, const THeader& header) {
  if (header.HeaderList().empty() || html.find(u"href=\"#") == std::u16string::npos) return;
  std::unordered_set<std::u16string> ids;
  ForEachAttribute(html, u"id=\"", [&ids](size_t, std::u16string_view value) { ids.emplace(value); });
  const THeadingTargets targets(header);
  std::u16string out;
  out.reserve(html.size());
  size_t done = 0;
  ForEachAttribute(html, u"href=\"#", [&](size_t start, std::u16string_view value) {
    const std::u16string fragment = DecodeFragment(value);
    // The ids were gathered as written in the HTML, so the fragment is tried both as written and
    // decoded.
    if (ids.contains(std::u16string(value)) || ids.contains(fragment)) return;
    const std::optional<std::u16string> id = targets.IdOf(fragment);
    if (!id) return;
    // Copies up to the start of the old value; its closing quote goes out with the next copy. The
    // visited views point into the HTML, so it stays untouched until the scan ends.
    out.append(html, done, start - done);
    out += TWikiConverter::EncodeUrl(*id);
    done = start + value.size();
  });
  if (done == 0) return;
  out.append(html, done);
  html = std::move(out);
}

}  // namespace pevrana
