// What both fuzz targets do with one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/WikiConverter.h"
#include "text/Utf.h"

namespace pevrana::fuzzing {

// Converts Data as the viewer converts a file (decoded by its byte-order mark), then reads only
// its headings, then converts it once more as pevrana-convert does, giving the converter a copy of
// the document to write over: that page must be the same. A consistency guard that fires is a
// finding of its own: it is reported as a crash, as a page that differs is.
inline void Convert(TWikiConverter& converter, const uint8_t* data, size_t size) {
  const std::u16string text = DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const std::string page = Utf16ToUtf8(converter.WikiToHtml(text));
    converter.SetHeader(text);
    std::string given;
    converter.WikiToHtmlUtf8Consuming(std::u16string(text), [&given](std::string_view piece) { given += piece; });
    if (given != page) __builtin_trap();
  } catch (const TConvertError&) {
    __builtin_trap();
  }
}

}  // namespace pevrana::fuzzing
