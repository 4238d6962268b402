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

// What the page's security policy kept out, by kind, as the reader is told of it.
enum class TBlockedKind { HttpImage, Image, Script, Network, Frame, Style, Other };
struct TBlockedItem {
  TBlockedKind Kind = TBlockedKind::Other;
  std::string Address;
};

// The item of a message {"blocked": n, "directive": "img-src", "address": "http://..."}; nothing
// for other messages. A message without a directive counts as another kind of item.
std::optional<TBlockedItem> BlockedItemOfMessage(std::string_view Json);

}  // namespace pevrana
