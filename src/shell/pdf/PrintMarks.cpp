#include "shell/pdf/PrintMarks.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "text/Utf.h"

namespace pevrana {

namespace {

// A target is known by the start of its text: a footnote or a long block need not be found whole.
constexpr size_t TargetUnits = 48;
// How many pages after the last place found a mark is looked for.
constexpr int SearchPages = 200;

bool IsSpace(char16_t Unit) {
  return Unit <= u' ' || Unit == 0x00A0 || Unit == 0x00AD || (Unit >= 0x2000 && Unit <= 0x200D) ||
         Unit == 0x2028 || Unit == 0x2029 || Unit == 0x202F || Unit == 0x205F || Unit == 0x3000 ||
         Unit == 0xFEFF;
}

std::u16string WithoutSpace(std::u16string_view Text) {
  std::u16string result;
  result.reserve(Text.size());
  for (const char16_t unit : Text) {
    if (!IsSpace(unit)) result.push_back(unit);
  }
  return result;
}

std::string StringOf(const nlohmann::json& Entry, const char* Key) {
  const auto found = Entry.find(Key);
  return found != Entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

class TMarkLocator {
 public:
  TMarkLocator(const std::vector<TPrintedUnit>& Printed, const std::vector<TPrintMark>& Marks)
      : FPrinted(Printed), FMarks(Marks), FOwner(Printed.size(), -1), FPlaces(Marks.size()),
        FSpans(Marks.size(), {0, 0}), FInner(Marks.size(), 0) {
    FText.reserve(Printed.size());
    for (const TPrintedUnit& unit : Printed) {
      FText.push_back(unit.Unit);
      if (FPageStarts.size() <= static_cast<size_t>(unit.Page)) FPageStarts.resize(unit.Page + 1, FText.size() - 1);
    }
  }

  // In the order of the page. Headings, a whole line each, are looked for after the heading
  // before them only, and the other marks after the last place found but not before the last
  // heading: a mark found too far on misleads no heading, and no mark beyond the next heading.
  // Marks before a heading (a contents list) take their text first, which the heading then skips.
  std::vector<TMarkPlace> Run() {
    for (size_t i = 0; i < FMarks.size(); ++i) {
      const bool heading = FMarks[i].Kind == TPrintMark::TKind::Heading;
      FCursor = heading ? FHeadingCursor : std::max(FMarkCursor, FHeadingCursor);
      Locate(static_cast<int>(i));
      if (heading) {
        if (FPlaces[i].Found()) FHeadingCursor = FMarkCursor = FCursor;
      } else {
        FMarkCursor = FCursor;
      }
    }
    return std::move(FPlaces);
  }

 private:
  size_t PageStart(int Page) const {
    if (Page < 0) return 0;
    if (static_cast<size_t>(Page) >= FPageStarts.size()) return FText.size();
    return FPageStarts[Page];
  }

  // The first place in [From, To) where Needle is printed on units all owned by Owner, else npos.
  size_t Find(const std::u16string& Needle, size_t From, size_t To, int Owner, bool WholeLines) const {
    To = std::min(To, FText.size());
    for (size_t at = FText.find(Needle, From); at != std::u16string::npos && at + Needle.size() <= To;
         at = FText.find(Needle, at + 1)) {
      const size_t end = at + Needle.size();
      if (WholeLines && (!FPrinted[at].LineStart || !FPrinted[end - 1].LineEnd)) continue;
      if (std::all_of(FOwner.begin() + at, FOwner.begin() + end, [Owner](int o) { return o == Owner; })) return at;
    }
    return std::u16string::npos;
  }

  // Looks after the last place found: the rest of its page, its page's beginning, later pages.
  size_t FindAfterCursor(const std::u16string& Needle, bool WholeLines) const {
    // The page of the last unit found.
    const int page = FCursor > 0 ? FPrinted[FCursor - 1].Page : 0;
    const size_t pageEnd = PageStart(page + 1);
    size_t at = Find(Needle, FCursor, pageEnd, -1, WholeLines);
    if (at == std::u16string::npos) at = Find(Needle, PageStart(page), FCursor + Needle.size(), -1, WholeLines);
    // Then on the later pages, from a place that crosses into the next page on.
    const size_t across = pageEnd >= Needle.size() ? pageEnd - Needle.size() + 1 : 0;
    if (at == std::u16string::npos) {
      at = Find(Needle, std::max(FCursor, across), PageStart(page + SearchPages), -1, WholeLines);
    }
    return at;
  }

  void Locate(int Index) {
    const TPrintMark& mark = FMarks[Index];
    std::u16string needle = WithoutSpace(mark.Text);
    if ((mark.Kind == TPrintMark::TKind::Target || mark.Kind == TPrintMark::TKind::Row) && needle.size() > TargetUnits) {
      needle.resize(TargetUnits);
    }
    if (needle.empty()) return;
    size_t at = std::u16string::npos;
    const int parent = mark.Parent >= 0 && mark.Parent < Index && FPlaces[mark.Parent].Found() ? mark.Parent : -1;
    if (parent >= 0) {
      const auto [start, end] = FSpans[parent];
      at = Find(needle, FInner[parent], end, parent, false);
      if (at == std::u16string::npos) at = Find(needle, start, end, parent, false);
    }
    const bool nested = at != std::u16string::npos;
    if (!nested) {
      const bool heading = mark.Kind == TPrintMark::TKind::Heading;
      at = FindAfterCursor(needle, heading);
      if (at == std::u16string::npos && heading) at = FindAfterCursor(needle, false);
    }
    if (at == std::u16string::npos) return;
    const size_t end = at + needle.size();
    std::fill(FOwner.begin() + at, FOwner.begin() + end, Index);
    FSpans[Index] = {at, end};
    FInner[Index] = at;
    if (nested) {
      FInner[parent] = end;
    } else {
      FCursor = end;
    }
    FPlaces[Index].Lines = AreasOf(at, end);
    FPlaces[Index].Start = at;
    FPlaces[Index].End = end;
  }

  std::vector<TPrintedArea> AreasOf(size_t Start, size_t End) const {
    std::vector<TPrintedArea> areas;
    for (size_t i = Start; i < End; ++i) {
      const TPrintedUnit& unit = FPrinted[i];
      if (areas.empty() || unit.Page != areas.back().Page || (unit.LineStart && i != Start)) {
        areas.push_back({unit.Page, unit.Left, unit.Top, unit.Right, unit.Bottom});
        continue;
      }
      TPrintedArea& area = areas.back();
      area.Left = std::min(area.Left, unit.Left);
      area.Top = std::min(area.Top, unit.Top);
      area.Right = std::max(area.Right, unit.Right);
      area.Bottom = std::max(area.Bottom, unit.Bottom);
    }
    return areas;
  }

  const std::vector<TPrintedUnit>& FPrinted;
  const std::vector<TPrintMark>& FMarks;
  std::u16string FText;
  std::vector<size_t> FPageStarts;
  std::vector<int> FOwner;
  std::vector<TMarkPlace> FPlaces;
  std::vector<std::pair<size_t, size_t>> FSpans;
  std::vector<size_t> FInner;
  size_t FCursor = 0;
  // Where the last heading found ends, and the last mark found.
  size_t FHeadingCursor = 0;
  size_t FMarkCursor = 0;
};

}  // namespace

TPrintMarks ParsePrintMarks(const std::string& Json) {
  TPrintMarks result;
  const nlohmann::json page = nlohmann::json::parse(Json, nullptr, false);
  if (!page.is_object()) return result;
  result.Language = StringOf(page, "lang");
  const auto marks = page.find("marks");
  if (marks == page.end() || !marks->is_array()) return result;
  for (const nlohmann::json& entry : *marks) {
    if (!entry.is_object()) continue;
    TPrintMark mark;
    const std::string kind = StringOf(entry, "kind");
    if (kind == "heading") {
      mark.Kind = TPrintMark::TKind::Heading;
    } else if (kind == "link") {
      mark.Kind = TPrintMark::TKind::Link;
    } else if (kind == "row") {
      mark.Kind = TPrintMark::TKind::Row;
    }
    mark.Text = Utf8ToUtf16(StringOf(entry, "text"));
    mark.Id = StringOf(entry, "id");
    mark.Uri = StringOf(entry, "uri");
    mark.File = StringOf(entry, "file");
    const auto parent = entry.find("parent");
    if (parent != entry.end() && parent->is_number_integer()) mark.Parent = parent->get<int>();
    result.Marks.push_back(std::move(mark));
  }
  return result;
}

std::vector<TMarkPlace> LocatePrintMarks(const std::vector<TPrintedUnit>& Printed,
                                         const std::vector<TPrintMark>& Marks) {
  return TMarkLocator(Printed, Marks).Run();
}

std::vector<std::string> HeadingsEndingPages(const std::vector<TPrintedUnit>& Printed,
                                             const std::vector<TPrintMark>& Marks,
                                             const std::vector<TMarkPlace>& Places) {
  std::vector<std::string> ids;
  for (size_t i = 0; i < Marks.size() && i < Places.size(); ++i) {
    const TMarkPlace& place = Places[i];
    if (Marks[i].Kind != TPrintMark::TKind::Heading || Marks[i].Id.empty() || !place.Found()) continue;
    if (place.End < Printed.size() && Printed[place.End].Page != Printed[place.End - 1].Page) {
      ids.push_back(Marks[i].Id);
    }
  }
  return ids;
}

std::vector<std::string> RowsBeginningPages(const std::vector<TPrintedUnit>& Printed,
                                            const std::vector<TPrintMark>& Marks,
                                            const std::vector<TMarkPlace>& Places) {
  std::vector<std::string> ids;
  std::string table;
  const TMarkPlace* previous = nullptr;
  for (size_t i = 0; i < Marks.size() && i < Places.size(); ++i) {
    if (Marks[i].Kind != TPrintMark::TKind::Row) continue;
    const std::string& id = Marks[i].Id;
    const std::string rowTable = id.substr(0, id.find(':'));
    if (rowTable != table) previous = nullptr;
    table = rowTable;
    if (!Places[i].Found()) continue;
    if (previous != nullptr && Printed[Places[i].Start].Page != Printed[previous->End - 1].Page) ids.push_back(id);
    previous = &Places[i];
  }
  return ids;
}

}  // namespace pevrana
