// Where the reader is in the shown page, as the viewer's page script reports it while the page
// scrolls: the scroll position, the heading at the top of the view and how far into its section
// the view has come; and the script and the stored text that bring the reader back there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

struct TReadingPosition {
  double Top = 0;         // the page's vertical scroll position in CSS pixels
  std::string HeadingId;  // the id of the heading at the top of the view; empty above the first
  double Within = 0;      // the share of the heading's section above the top of the view, 0 to 1
  bool operator==(const TReadingPosition&) const = default;
};

// The position of a message {"position": {"top": number, "heading": "id"}}; nothing for any
// other message, or when the top is not a number of zero or more.
// A "within" member between 0 and 1 is read as well; without it the share is 0.
std::optional<TReadingPosition> ReadingPositionOfMessage(std::string_view Json);

// The script that scrolls the page to Position: into the section of its heading by the same
// share when the page has that heading, else to its scroll position (run in the viewer's world).
std::string RestorePlaceScript(const TReadingPosition& Position);

// The position as one line of text for the settings ("top within id"), and back; a text that is
// not such a line gives nothing.
std::string PositionText(const TReadingPosition& Position);
std::optional<TReadingPosition> PositionOfText(std::string_view Text);

}  // namespace pevrana
