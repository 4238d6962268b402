// Making the converter of a notation.
#pragma once

#include <memory>

#include "settings/Notation.h"

namespace pevrana {

class TWikiConverter;

// A Markdown or PukiWiki converter; any other notation raises std::runtime_error with
// "Invalid converter. Converter = [%d]".
std::unique_ptr<TWikiConverter> CreateConverter(TNotation Notation);

}  // namespace pevrana
