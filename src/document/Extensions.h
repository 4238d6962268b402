// The forms that Markdown documents of other sites use and that the reader may turn off or that
// speak the reader's language: alerts, front matter and formulas between dollar signs.
#pragma once

#include <array>
#include <string>

namespace pevrana {

enum class TAlertKind { Note, Tip, Important, Warning, Caution };
inline constexpr size_t AlertKindCount = 5;

struct TExtensions {
  // The titles of the alerts, by kind, as they are shown.
  std::array<std::u16string, AlertKindCount> AlertTitles = {u"Note", u"Tip", u"Important", u"Warning", u"Caution"};
  // Whether "$...$" and "$$...$$" are formulas.
  bool DollarMath = true;
  // Whether front matter shows as a table above the document (else it is not shown).
  bool FrontMatterTable = true;

  bool operator==(const TExtensions&) const = default;
};

}  // namespace pevrana
