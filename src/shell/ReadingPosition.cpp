// Reading the page's report of where the reader is.
#include "shell/ReadingPosition.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace pevrana {

std::optional<TReadingPosition> ReadingPositionOfMessage(std::string_view Json) {
  // The false turns exceptions off, so malformed text comes back as a discarded value and not as a
  // thrown parse error.
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto position = message.find("position");
  if (position == message.end() || !position->is_object()) return std::nullopt;
  const auto top = position->find("top");
  const auto heading = position->find("heading");
  // Both types are settled here because get throws on a mismatch. The end tests stand before the
  // type tests: an end iterator must not be dereferenced.
  if (top == position->end() || !top->is_number() || heading == position->end() || !heading->is_string()) {
    return std::nullopt;
  }
  const double value = top->get<double>();
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return TReadingPosition{value, heading->get<std::string>()};
}

}  // namespace pevrana
