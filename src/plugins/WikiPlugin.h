// One loaded plug-in: its definition, and the output of calls from PukiWiki documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/PluginDefinition.h"

namespace pevrana {

// A definition that cannot be used still loads: it keeps an error message, and every call
// outputs that message instead, so the author sees the problem where the plug-in is used.
class TWikiPlugin {
public:
  // Largest definition file that is read.
  static constexpr std::uintmax_t MaxFileSize = 1024 * 1024;

  TWikiPlugin() = default;
  TWikiPlugin(const TWikiPlugin&) = delete;
  TWikiPlugin& operator=(const TWikiPlugin&) = delete;

  // Reads the file as UTF-8 (a byte-order mark is skipped) and passes it to SetJsonString.
  // Nothing is thrown: a file that cannot be read becomes the error message. Filepath is set
  // once the file has been read.
  void LoadFromFile(const std::filesystem::path& Filepath);

  // Replaces the definition by the one in JsonString; problems become the error message.
  void SetJsonString(std::u16string_view JsonString);

  // An inline call: the body (already HTML) is placeholder {0}, the arguments {1} onwards.
  std::u16string Execute(std::u16string_view ArgumentString, std::u16string_view BodyString) const;

  // A block call: {0} is empty, the arguments follow, and a non-empty body is the last element.
  std::u16string ExecuteMultiline(std::u16string_view ArgumentString,
                                  std::u16string_view MultilineString) const;

  // Fills Template with Arguments (see FillPluginTemplate).
  static std::u16string EmbedData(std::u16string_view Template,
                                  const std::vector<std::u16string>& Arguments);

  const std::filesystem::path& Filepath() const { return FFilepath; }
  // The definition's "Name"; empty without a definition or without a "Plugin" object.
  std::u16string Name() const;
  // The definition's "ParseMultiline"; true without a definition or without a "Process" object.
  bool ParseMultiline() const;
  // Empty when the definition is usable.
  const std::u16string& ErrorMessage() const { return FErrorMesssage; }
  bool Fixed() const { return FFixed; }
  // The parsed definition; null when the text was not a readable JSON object.
  const TPluginSettings* PluginSettings() const { return FPluginSettings.get(); }

private:
  std::u16string Run(std::vector<std::u16string> arguments) const;
  void Fail(std::u16string message);

  std::u16string FErrorMesssage;
  std::filesystem::path FFilepath;
  bool FFixed = true;
  std::unique_ptr<TPluginSettings> FPluginSettings;
};

}  // namespace pevrana
