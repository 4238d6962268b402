// What both fuzz targets do with one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/WikiConverter.h"
#include "text/Utf.h"

namespace pevrana::fuzzing {

// Converts Data as the viewer converts a file (decoded by its byte-order mark), then reads only
// its headings. A consistency guard that fires is a finding of its own: it is reported as a crash.
inline void Convert(TWikiConverter& converter, const uint8_t* data, size_t size) {
  const std::u16string text = DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const std::u16string html = converter.WikiToHtml(text);
    (void)Utf16ToUtf8(html);
    converter.SetHeader(text);
  } catch (const TConvertError&) {
    __builtin_trap();
  }
}

}  // namespace pevrana::fuzzing
