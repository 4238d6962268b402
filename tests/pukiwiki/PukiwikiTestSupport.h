// Shared by the PukiWiki converter tests: convert a UTF-8 source and compare the HTML exactly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/PluginTable.h"
#include "plugins/WikiPlugin.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "text/Utf.h"

namespace pevrana::testing {

struct THtmlCase {
  const char* Name;
  std::string Source;    // UTF-8; line ends as written
  std::string Expected;  // UTF-8 HTML, CR LF line ends
};

inline std::string ConvertPukiwiki(const std::string& source, const TWikiPluginTable* plugins = nullptr,
                                   bool giveIds = false) {
  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(giveIds);
  converter.SetPlugins(plugins);
  return Utf16ToUtf8(converter.WikiToHtml(Utf8ToUtf16(source)));
}

inline void ExpectCases(const std::vector<THtmlCase>& cases, const TWikiPluginTable* plugins = nullptr,
                        bool giveIds = false) {
  for (const THtmlCase& item : cases) {
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(ConvertPukiwiki(item.Source, plugins, giveIds), item.Expected);
  }
}

// A plug-in table made from definitions in JSON.
inline TWikiPluginTable MakePlugins(const std::vector<std::string>& definitions) {
  TWikiPluginTable table;
  for (const std::string& json : definitions) {
    auto plugin = std::make_unique<TWikiPlugin>();
    plugin->SetJsonString(Utf8ToUtf16(json));
    std::u16string key = plugin->Name();
    for (char16_t& c : key)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    table.emplace(std::move(key), std::move(plugin));
  }
  return table;
}

}  // namespace pevrana::testing
