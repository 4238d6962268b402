// Reading the page's notes about links and images.
#include "shell/PageNotes.h"

#include <nlohmann/json.hpp>

namespace pevrana {

// Parses with exceptions turned off, so malformed JSON comes back as a discarded value and yields
// nothing instead of throwing. A link is looked for first: a message with both keys gives the link
// note, while a "linkOutside" that is not a string falls through to the image check.
std::optional<TPageNote> PageNoteOfMessage(std::string_view Json) {
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  if (const auto link = message.find("linkOutside"); link != message.end() && link->is_string()) {
    return TPageNote{TPageNote::TKind::LinkOutside, link->get<std::string>(), {}};
  }
  if (const auto image = message.find("imageFailed"); image != message.end() && image->is_string()) {
    // The alternative text is optional: if it is absent or not a string, the note still goes out
    // with an empty Alt.
    const auto alt = message.find("alt");
    return TPageNote{TPageNote::TKind::ImageFailed, image->get<std::string>(),
                     alt != message.end() && alt->is_string() ? alt->get<std::string>() : std::string()};
  }
  return std::nullopt;
}

namespace {

TBlockedKind KindOf(const std::string& Directive, const std::string& Address) {
  // Searching backwards from position 0 can match only at the start, so "script-src-elem" counts
  // as a script just as "script-src" does.
  const auto starts = [&](std::string_view Prefix) { return Directive.rfind(Prefix, 0) == 0; };
  if (Directive == "img-src") {
    // The colon is part of the comparison: "https:" differs at its fifth character and gives
    // Image.
    return Address.size() >= 5 && (Address.compare(0, 5, "http:") == 0 || Address.compare(0, 5, "HTTP:") == 0)
               ? TBlockedKind::HttpImage
               : TBlockedKind::Image;
  }
  if (starts("script-src")) return TBlockedKind::Script;
  if (Directive == "connect-src" || Directive == "form-action") return TBlockedKind::Network;
  if (Directive == "frame-src" || Directive == "child-src" || Directive == "object-src") return TBlockedKind::Frame;
  if (starts("style-src") || Directive == "font-src") return TBlockedKind::Style;
  return TBlockedKind::Other;
}

}  // namespace

std::optional<TBlockedItem> BlockedItemOfMessage(std::string_view Json) {
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  // Only the presence of "blocked" matters; its value is not read.
  if (message.is_discarded() || !message.is_object() || !message.contains("blocked")) return std::nullopt;
  const auto text = [&](const char* Name) {
    const auto found = message.find(Name);
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const std::string address = text("address");
  return TBlockedItem{KindOf(text("directive"), address), address};
}

}  // namespace pevrana
