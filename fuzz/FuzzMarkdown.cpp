// Feeds arbitrary bytes to the Markdown converter, decoded as the viewer decodes a file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "markdown/MarkdownConverter.h"
#include "text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pevrana::TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  const std::u16string text = pevrana::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const std::u16string html = converter.WikiToHtml(text);
    (void)pevrana::Utf16ToUtf8(html);
  } catch (const pevrana::TConvertError&) {
    // A consistency guard that fires is a finding of its own: report it as a crash.
    __builtin_trap();
  }
  return 0;
}
