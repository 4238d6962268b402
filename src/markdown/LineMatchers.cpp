#include "markdown/LineMatchers.h"

#include <cstdint>
#include <cstring>

#include "markdown/BlockPatterns.h"
#include "text/Pattern.h"
#include "text/Utf.h"

namespace pevrana::markdown {

namespace {

constexpr size_t MaxOrderedDigits = 9;

// The characters that end a line when any line-end sequence counts as one.
bool IsLineEndChar(char16_t ch) {
  return (ch >= u'\n' && ch <= u'\r') || ch == u'\x85' || ch == u'\u2028' || ch == u'\u2029';
}

// Whether the text from Position on is one line-end sequence (CR LF or a single line end).
bool IsFinalLineEnd(std::u16string_view line, size_t position) {
  const size_t left = line.size() - position;
  if (left == 1) return true;
  return left == 2 && line[position] == u'\r' && line[position + 1] == u'\n';
}

// Whether the four code units packed into Units are all ASCII characters from code 14 on, which
// "." takes and which end no line.
bool IsPlainAsciiRun(uint64_t units) {
  constexpr uint64_t NonAsciiBits = 0xFF80FF80FF80FF80ULL;
  constexpr uint64_t Fourteens = 0x000E000E000E000EULL;
  constexpr uint64_t HighBits = 0x8000800080008000ULL;
  // Among ASCII units, only one below 14 sets its high bit when 14 is taken from it.
  return (units & NonAsciiBits) == 0 && ((units - Fourteens) & HighBits) == 0;
}

// The marker line whose one-character marker is at Position after Indent spaces, when "(.*)$"
// takes the rest.
std::optional<TMarkerLine> MarkerLineAt(std::u16string_view line, size_t indent, size_t position) {
  const size_t restStart = position + 1;
  const std::optional<size_t> end = RestOfLineEnd(line, restStart);
  if (!end) return std::nullopt;
  return TMarkerLine{line.substr(position, 1), line.substr(restStart, *end - restStart), indent,
                     line.substr(indent, position - indent)};
}

// Whether Position starts the line end that ends the line ("$" before it).
bool IsLineEndAt(std::u16string_view line, size_t position) {
  return position == line.size() || (IsLineEndChar(line[position]) && IsFinalLineEnd(line, position));
}

bool IsSpaceOrTab(char16_t ch) { return ch == u' ' || ch == u'\t'; }

// The heading the two ATX patterns take from Line, for the lines AtxHeadingLine leaves to them.
std::optional<TAtxHeading> PatternAtxHeading(std::u16string_view line) {
  Match match;
  if (EmptyAtxHeadingRegex().Find(line, 0, match)) return TAtxHeading{match.Length(1), {}};
  if (AtxHeadingRegex().Find(line, 0, match)) return TAtxHeading{match.Length(1), match.Group(2)};
  return std::nullopt;
}

}  // namespace

std::optional<size_t> RestOfLineEnd(std::u16string_view line, size_t start) {
  size_t i = start;
  while (i < line.size()) {
    // Passes over four code units at a time while they are ASCII past every line-end character.
    for (uint64_t units; i + 4 <= line.size(); i += 4) {
      std::memcpy(&units, line.data() + i, sizeof units);
      if (!IsPlainAsciiRun(units)) break;
    }
    if (i >= line.size()) break;
    const char16_t ch = line[i];
    if (ch > u'\r' && ch < u'\x85') {
      ++i;
    } else if (IsLineEndChar(ch)) {
      break;
    } else if (IsHighSurrogate(ch)) {
      if (i + 1 >= line.size() || !IsLowSurrogate(line[i + 1])) return std::nullopt;
      i += 2;
    } else if (IsLowSurrogate(ch)) {
      return std::nullopt;
    } else {
      ++i;
    }
  }
  if (i == line.size() || IsFinalLineEnd(line, i)) return i;
  return std::nullopt;
}

size_t TMarkerLine::SpacesAfterMarker() const {
  size_t spaces = 0;
  while (spaces < Rest.size() && Rest[spaces] == u' ') ++spaces;
  return spaces;
}

std::optional<TMarkerLine> BulletMarkerLine(std::u16string_view line) {
  const size_t i = SkipMarkerIndent(line);
  if (i >= line.size() || (line[i] != u'-' && line[i] != u'+' && line[i] != u'*')) return std::nullopt;
  return MarkerLineAt(line, i, i);
}

std::optional<TMarkerLine> OrderedMarkerLine(std::u16string_view line) {
  const size_t start = SkipMarkerIndent(line);
  size_t i = start;
  while (i < line.size() && line[i] >= u'0' && line[i] <= u'9') ++i;
  const size_t digits = i - start;
  if (digits == 0 || digits > MaxOrderedDigits) return std::nullopt;
  if (i >= line.size() || (line[i] != u'.' && line[i] != u')')) return std::nullopt;
  return MarkerLineAt(line, start, i);
}

bool IsThematicBreak(std::u16string_view line) {
  constexpr size_t MinMarks = 3;
  size_t i = SkipMarkerIndent(line);
  if (i >= line.size()) return false;
  const char16_t mark = line[i];
  if (mark != u'-' && mark != u'*' && mark != u'_') return false;
  size_t marks = 0;
  for (; i < line.size(); ++i) {
    if (line[i] == mark)
      ++marks;
    else if (line[i] != u' ' && line[i] != u'\t')
      break;
  }
  return marks >= MinMarks && IsLineEndAt(line, i);
}

std::optional<TAtxHeading> AtxHeadingLine(std::u16string_view line) {
  constexpr size_t MaxSigns = 6;
  const size_t end = line.size();
  const size_t start = SkipMarkerIndent(line);
  size_t i = start;
  while (i < end && line[i] == u'#') ++i;
  const size_t signs = i - start;
  if (signs == 0 || signs > MaxSigns) return std::nullopt;
  // Where "." may stop short and "$" may match before the end (a line-end character or a
  // surrogate in the rest), the patterns decide; on the other lines "." takes every unit and "$"
  // matches only at the end.
  for (size_t k = i; k < end; ++k) {
    const char16_t ch = line[k];
    if (IsLineEndChar(ch) || IsHighSurrogate(ch) || IsLowSurrogate(ch)) return PatternAtxHeading(line);
  }
  const auto skip = [&line, end](size_t from, char16_t a, char16_t b) {
    while (from < end && (line[from] == a || line[from] == b)) ++from;
    return from;
  };
  if (i == end) return TAtxHeading{signs, {}};
  if (!IsSpaceOrTab(line[i])) return std::nullopt;
  // The text starts after all the white space that follows the signs ("[ \t]+" is greedy) ...
  const size_t first = skip(i, u' ', u'\t');
  if (skip(skip(first, u'#', u'#'), u' ', u'\t') == end) return TAtxHeading{signs, {}};
  // ... and ends as early as what follows it can be a closing sequence: white space, then signs
  // after white space, then white space. The line's unit at First is none of these.
  size_t last = end;
  while (last > first && IsSpaceOrTab(line[last - 1])) --last;
  size_t closing = last;
  while (closing > first && line[closing - 1] == u'#') --closing;
  if (closing < last && closing > first && IsSpaceOrTab(line[closing - 1])) {
    last = closing;
    while (last > first && IsSpaceOrTab(line[last - 1])) --last;
  }
  return TAtxHeading{signs, line.substr(first, last - first)};
}

std::optional<TTaskBox> TaskBox(std::u16string_view text) {
  const size_t i = SkipMarkerIndent(text);
  constexpr size_t BoxLength = 4;  // "[x] "
  if (text.size() < i + BoxLength || text[i] != u'[' || text[i + 2] != u']' || text[i + 3] != u' ') return std::nullopt;
  const char16_t mark = text[i + 1];
  if (mark != u'x' && mark != u'X' && mark != u' ') return std::nullopt;
  return TTaskBox{mark, i + BoxLength};
}

}  // namespace pevrana::markdown
