// Reading the page's report of where the reader is.
#include "shell/ReadingPosition.h"

#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "shell/PageText.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The number without regard to the locale, as the script language and the settings read it.
std::string NumberText(double Value) {
  // The shortest text that reads back as the same double has at most 24 characters, so 32 are
  // enough and the error code of to_chars needs no look.
  std::array<char, 32> number{};
  const auto written = std::to_chars(number.data(), number.data() + number.size(), Value);
  return std::string(number.data(), written.ptr);
}

bool IsShare(double Value) { return std::isfinite(Value) && Value >= 0 && Value <= 1; }

}  // namespace

std::optional<TReadingPosition> ReadingPositionOfMessage(std::string_view Json) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // line turns into no position.
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto position = message.find("position");
  if (position == message.end() || !position->is_object()) return std::nullopt;
  const auto top = position->find("top");
  const auto heading = position->find("heading");
  if (top == position->end() || !top->is_number() || heading == position->end() || !heading->is_string()) {
    return std::nullopt;
  }
  const double value = top->get<double>();
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  double share = 0;
  if (const auto within = position->find("within"); within != position->end() && within->is_number()) {
    share = within->get<double>();
    // A share out of range costs only the share: a top of 840 with a within of 1.5 still gives a
    // position, with 840 and 0.
    if (!IsShare(share)) share = 0;
  }
  return TReadingPosition{value, heading->get<std::string>(), share};
}

std::string RestorePlaceScript(const TReadingPosition& Position) {
  // The check before the call makes the script do nothing on a page that lacks the function. The
  // heading's id comes from the document and stands inside a quoted literal, hence the escaping.
  return "window.pevranaRestorePlace && window.pevranaRestorePlace(\"" +
         Utf16ToUtf8(EscapeScriptString(Utf8ToUtf16(Position.HeadingId))) + "\", " + NumberText(Position.Within) +
         ", " + NumberText(Position.Top) + ");";
}

std::string PositionText(const TReadingPosition& Position) {
  // The id comes last because it may hold spaces itself, as in "840 0.25 my heading". An empty id
  // still leaves the space after the share, which PositionOfText requires.
  return NumberText(Position.Top) + " " + NumberText(Position.Within) + " " + Position.HeadingId;
}

std::optional<TReadingPosition> PositionOfText(std::string_view Text) {
  TReadingPosition position;
  const char* end = Text.data() + Text.size();
  auto [afterTop, topError] = std::from_chars(Text.data(), end, position.Top);
  if (topError != std::errc() || afterTop == end || *afterTop != ' ') return std::nullopt;
  auto [afterShare, shareError] = std::from_chars(afterTop + 1, end, position.Within);
  if (shareError != std::errc() || afterShare == end || *afterShare != ' ') return std::nullopt;
  // from_chars also accepts "inf" and "nan", so a number that was read can still be no position.
  if (!std::isfinite(position.Top) || position.Top < 0 || !IsShare(position.Within)) return std::nullopt;
  position.HeadingId.assign(afterShare + 1, end);
  if (position.HeadingId.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  return position;
}

}  // namespace pevrana
