// The page's word of what became of a link or an image of the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevrana {

struct TPageNote {
  enum class TKind { LinkOutside, ImageFailed };
  TKind Kind = TKind::LinkOutside;
  std::string Address;  // as the document wrote it
  std::string Alt;      // an image's alternative text
};

// The note of a message {"linkOutside": "address"} or {"imageFailed": "address", "alt": "text"};
// nothing for any other message.
std::optional<TPageNote> PageNoteOfMessage(std::string_view Json);

}  // namespace pevrana
