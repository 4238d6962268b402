// Feeds arbitrary bytes to the Markdown converter.
#include "FuzzConversion.h"
#include "FuzzPageSource.h"
#include "markdown/MarkdownConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One converter for every input, as the viewer keeps one: each conversion starts from nothing,
  // and the table of character references is built once rather than per input.
  static pevrana::TMarkdownConverter converter;
  converter.SetGiveIdToHeader(true);
  // Every other input is converted as a document of a folder.
  static const pevrana::fuzzing::TFuzzPageSource site;
  converter.SetPageSource(size % 2 ? &site : nullptr);
  pevrana::fuzzing::Convert(converter, data, size);
  return 0;
}
