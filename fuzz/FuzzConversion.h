// What both fuzz targets do with one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"
#include "text/Utf.h"

namespace pevrana::fuzzing {

// Converts Data as the viewer converts a file (decoded by its byte-order mark), which must give a
// page of at most 32 code units per code unit of the document plus 1 MiB, then reads only its
// headings, which must get the page's ids, then converts it once more as pevrana-convert does, giving the converter a copy of
// the document to write over: that page must be the same. A consistency guard that fires is a
// finding of its own: it is reported as a crash, as a page that differs is.
inline void Convert(TWikiConverter& converter, const uint8_t* data, size_t size) {
  const std::u16string text = DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const std::u16string html = converter.WikiToHtml(text);
    // No document writes more than 32 code units for each of its own, plus 1 MiB.
    if (html.size() > 32 * text.size() + (size_t{1} << 20)) __builtin_trap();
    const std::string page = Utf16ToUtf8(html);
    // The headings read without the page get the page's ids.
    std::vector<std::u16string> ids;
    for (const auto& heading : converter.Header().HeaderList()) ids.push_back(heading->Id);
    converter.SetHeader(text);
    const auto& headings = converter.Header().HeaderList();
    if (headings.size() != ids.size()) __builtin_trap();
    for (size_t i = 0; i < ids.size(); ++i)
      if (headings[i]->Id != ids[i]) __builtin_trap();
    std::string given;
    converter.WikiToHtmlUtf8Consuming(std::u16string(text), [&given](std::string_view piece) { given += piece; });
    if (given != page) __builtin_trap();
  } catch (const TConvertError&) {
    __builtin_trap();
  }
}

}  // namespace pevrana::fuzzing
