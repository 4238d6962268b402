// Links to headings as other Markdown sites write them: a fragment that names no id of the page
// may be a heading's slug (its text in lower case, without punctuation, spaces as hyphens) or an
// id in another letter case. The viewer's page script follows the same rule (app/script).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Header.h"

namespace pevrana {

// The slug of a heading whose shown text is Text, before repeats are numbered: lower case, every
// character other than a letter, mark, decimal digit, space, hyphen or low line dropped, each
// space a hyphen.
std::u16string HeadingSlug(std::u16string_view text);

// The slugs of the headings of Header in order, a repeated one numbered "-1", "-2" and on, as
// far as the number makes it unused.
std::vector<std::u16string> HeadingSlugs(const THeader& header);

// The id of the heading that the link fragment Fragment (decoded) reaches: the heading with that
// id, else the first with that slug, else the first whose id matches ignoring letter case;
// nothing when none does.
class THeadingTargets {
 public:
  explicit THeadingTargets(const THeader& header);
  std::optional<std::u16string> IdOf(std::u16string_view fragment) const;

 private:
  const THeader& FHeader;
  std::vector<std::u16string> FSlugs;
};

// Writes each href="#fragment" of Html whose fragment names no id="..." of Html, but that
// THeadingTargets leads to a heading, as a link to that heading's id. Other links stay.
void ResolveHeadingLinks(std::u16string& html, const THeader& header);

}  // namespace pevrana
