// Filling plug-in templates and splitting the argument text of a plug-in call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

// Splits the argument text of a call into fields separated by commas. Spaces belong to the
// fields. A field that begins with a double quote runs to its closing quote, may hold commas, and
// reads a doubled quote inside as one quote; text between the closing quote and the next comma is
// kept as it stands, and a quote that is never closed runs to the end. A comma at the very end
// adds an empty last field; the empty text gives no fields.
std::vector<std::u16string> SplitPluginArguments(std::u16string_view text);

// Fills a template in one left-to-right scan. "{" digits "}" is replaced by the argument at that
// 0-based position (the empty text when there is none). A backslash toggles an escape state and
// is copied; the character after an escaping backslash is copied as it stands, so "\{0}" stays.
// A placeholder number above 2147483647 makes the whole result a message that names it.
std::u16string FillPluginTemplate(std::u16string_view pattern,
                                  const std::vector<std::u16string>& arguments);

}  // namespace pevrana
