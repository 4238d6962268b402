// Feeds arbitrary bytes to the PukiWiki converter, decoded as the viewer decodes a file, with a
// small plug-in table so that block and inline calls are expanded too.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzConversion.h"
#include "FuzzPageSource.h"
#include "plugins/PluginTable.h"
#include "plugins/WikiPlugin.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "text/Unicode.h"

namespace {

const pevrana::TWikiPluginTable& Plugins() {
  static const pevrana::TWikiPluginTable table = [] {
    pevrana::TWikiPluginTable plugins;
    const char16_t* definitions[] = {
        uR"({"FormatVersion":1,"Plugin":{"Name":"br"},"Process":{"Kind":"fixed","Value":"<br>"}})",
        uR"({"FormatVersion":1,"Plugin":{"Name":"b"},"Process":{"Kind":"embedded","ParseMultiline":false,
            "Format":["<b>{0}</b>","<b title='{1}'>{0}</b>","<i>{1}{2}{3}</i>"]}})",
        uR"({"FormatVersion":1,"Plugin":{"Name":"div"},"Process":{"Kind":"embedded","ParseMultiline":true,
            "Format":["<div>{0}</div>","<div class='{1}'>{2}</div>"]}})",
        uR"({"FormatVersion":1,"Plugin":{"Name":"heart"},"Process":{"Kind":"fixed","Value":"<3"}})",
        uR"({"FormatVersion":1,"Plugin":{"Name":"bad"},"Process":{"Kind":"other"}})",
    };
    std::vector<std::u16string> jsons(std::begin(definitions), std::end(definitions));
    // A template far longer than its call, so that calls draw on the converter's budget.
    jsons.push_back(uR"({"FormatVersion":1,"Plugin":{"Name":"big"},"Process":{"Kind":"fixed","Value":")" +
                    std::u16string(4000, u'x') + u"\"}}");
    for (const std::u16string& json : jsons) {
      auto plugin = std::make_unique<pevrana::TWikiPlugin>();
      plugin->SetJsonString(json);
      const std::u16string key = pevrana::AsciiLower(plugin->Name());
      plugins.emplace(key, std::move(plugin));
    }
    return plugins;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One converter for every input, as the viewer keeps one: each conversion starts from nothing.
  static pevrana::TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(true);
  converter.SetPlugins(&Plugins());
  // Every other input is converted as a page of a site.
  static const pevrana::fuzzing::TFuzzPageSource site;
  converter.SetPageSource(size % 2 ? &site : nullptr);
  pevrana::fuzzing::Convert(converter, data, size);
  return 0;
}
