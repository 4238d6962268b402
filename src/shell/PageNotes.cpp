// Reading the page's notes about links and images.
#include "shell/PageNotes.h"

#include <nlohmann/json.hpp>

namespace pevrana {

std::optional<TPageNote> PageNoteOfMessage(std::string_view Json) {
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  if (const auto link = message.find("linkOutside"); link != message.end() && link->is_string()) {
    return TPageNote{TPageNote::TKind::LinkOutside, link->get<std::string>(), {}};
  }
  if (const auto image = message.find("imageFailed"); image != message.end() && image->is_string()) {
    const auto alt = message.find("alt");
    return TPageNote{TPageNote::TKind::ImageFailed, image->get<std::string>(),
                     alt != message.end() && alt->is_string() ? alt->get<std::string>() : std::string()};
  }
  return std::nullopt;
}

}  // namespace pevrana
