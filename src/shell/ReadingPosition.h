// Where the reader is in the shown page, as the viewer's page script reports it while the page
// scrolls: the scroll position and the heading at the top of the view.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

struct TReadingPosition {
  double Top = 0;         // the page's vertical scroll position in CSS pixels
  std::string HeadingId;  // the id of the heading at the top of the view; empty above the first
};

// The position of a message {"position": {"top": number, "heading": "id"}}; nothing for any
// other message, or when the top is not a number of zero or more.
std::optional<TReadingPosition> ReadingPositionOfMessage(std::string_view Json);

}  // namespace pevrana
