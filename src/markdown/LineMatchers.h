// Hand-written matchers for the block patterns that the block pass tries on nearly every line.
// Each one takes exactly what its pattern takes, under the same rules: "." matches no line-end
// character and no invalid UTF-16 unit, and "$" matches at the end of the line or before a line
// end that ends it.
#pragma once

#include <optional>
#include <string_view>

namespace pevrana::markdown {

// The end of what "(.*)$" takes from Start, or nullopt when it does not match there.
std::optional<size_t> RestOfLineEnd(std::u16string_view line, size_t start);

// The position after at most three leading spaces.
inline size_t SkipMarkerIndent(std::u16string_view line) {
  constexpr size_t MaxMarkerIndent = 3;
  size_t i = 0;
  while (i < line.size() && i < MaxMarkerIndent && line[i] == u' ') ++i;
  return i;
}

// "^ {0,3}> ?(.*)$": the quoted content of a block quote line, or nullopt. RestIsPlain says that
// the line has no line-end character and no unpaired surrogate (as the content this returned for
// an enclosing quote has not), so that "(.*)$" takes its rest unchecked: a block quote nested many
// levels deep then costs no scan of its line per level. Inline, as the block pass takes the lines
// of a quote one after another with it, level after level.
inline std::optional<std::u16string_view> QuoteLineContent(std::u16string_view line, bool restIsPlain = false) {
  size_t i = SkipMarkerIndent(line);
  if (i >= line.size() || line[i] != u'>') return std::nullopt;
  ++i;
  if (i < line.size() && line[i] == u' ') ++i;
  if (restIsPlain) return line.substr(i);
  const std::optional<size_t> end = RestOfLineEnd(line, i);
  if (!end) return std::nullopt;
  return line.substr(i, *end - i);
}

// A list marker line: the spaces before the marker, the number of an ordered marker (empty for a
// bullet), its marker (the bullet, or the full stop or parenthesis after the number) and the rest
// of the line after it.
struct TMarkerLine {
  std::u16string_view Marker;
  std::u16string_view Rest;
  size_t Indent = 0;
  std::u16string_view Number = {};

  // How far the line's marker reaches: its indent, number and marker.
  size_t MarkerEnd() const { return Indent + Number.size() + Marker.size(); }
  // The spaces that start the rest; an item line has at least one ("( +).*$").
  size_t SpacesAfterMarker() const;
  // Whether nothing but spaces follows the marker (" *$").
  bool IsMarkerAlone() const { return SpacesAfterMarker() == Rest.size(); }
  // The item's content: the rest after at most one space (" ?(.*)$").
  std::u16string_view Content() const { return Rest.substr(!Rest.empty() && Rest[0] == u' ' ? 1 : 0); }
};

// "^ {0,3}([-+*])(.*)$": Marker is the first group, Rest the second.
std::optional<TMarkerLine> BulletMarkerLine(std::u16string_view line);

// "^ {0,3}([0-9]{1,9})([.)])(.*)$": Number, Marker and Rest are the groups.
std::optional<TMarkerLine> OrderedMarkerLine(std::u16string_view line);

// "^ {0,3}([-*_])[ \t]*\1[ \t]*\1([ \t]|\1)*$": whether the line is a thematic break.
bool IsThematicBreak(std::u16string_view line);

// An ATX heading line: the number of its opening signs and its text (empty for a heading without
// one), as "^ {0,3}(#{1,6})(?:[ \t]+#*)?(?:[ \t]*)$" takes a heading without text and, where that
// fails, "^ {0,3}(#{1,6})[ \t]+(.+?)(?:[ \t]+#*)?(?:[ \t]*)$" one with its second group as text.
struct TAtxHeading {
  size_t Signs = 0;
  std::u16string_view Text;
};
std::optional<TAtxHeading> AtxHeadingLine(std::u16string_view line);

// The box of a task list item: "^( {0,3}\[([Xx ])\] )" takes Length units, Mark is the second group.
struct TTaskBox {
  char16_t Mark = 0;
  size_t Length = 0;
};
std::optional<TTaskBox> TaskBox(std::u16string_view text);

}  // namespace pevrana::markdown
