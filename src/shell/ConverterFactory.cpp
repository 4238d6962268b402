// Making the Markdown or PukiWiki converter of a notation.
#include "shell/ConverterFactory.h"

#include <stdexcept>
#include <string>

#include "markdown/MarkdownConverter.h"
#include "pukiwiki/PukiwikiConverter.h"

namespace pevrana {

// The default branch also catches ordinals outside the enum, which can arrive because a stored
// notation is not range-checked. TNotation::Text has no converter either and raises the message
// with "[0]".
std::unique_ptr<TWikiConverter> CreateConverter(TNotation Notation) {
  switch (Notation) {
    case TNotation::Markdown:
      return std::make_unique<TMarkdownConverter>();
    case TNotation::Pukiwiki:
      return std::make_unique<TPukiwikiConverter>();
    default:
      throw std::runtime_error("Invalid converter. Converter = [" +
                               std::to_string(static_cast<int>(Notation)) + "]");
  }
}

}  // namespace pevrana
