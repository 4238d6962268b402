// The parsed form of a plug-in definition file, and reading it from JSON text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana {

// The "Plugin" object: who the plug-in is. Only Name is used by the viewer; the other members
// describe the plug-in to the people who use it.
class TPluginInfo {
public:
  std::u16string Name;
  std::u16string Version;
  std::u16string Author;
  std::u16string Note;
  std::u16string Usage;
  std::u16string Example;
};

// The "Process" object: what a call of the plug-in produces.
class TPluginProcess {
public:
  std::u16string Kind;                 // "fixed" or "embedded", in any ASCII letter case
  std::vector<std::u16string> Format;  // templates of an embedded plug-in, by argument count
  bool ParseMultiline = false;         // convert a block call's body before the plug-in sees it
  std::u16string Value;                // output of a fixed plug-in
};

// The whole definition; owns its two objects (either may be absent).
class TPluginSettings {
public:
  int FormatVersion = 0;
  std::unique_ptr<TPluginInfo> Plugin;
  std::unique_ptr<TPluginProcess> Process;
};

struct TPluginSettingsReading {
  // Absent when the text is not JSON or not a JSON object.
  std::unique_ptr<TPluginSettings> Settings;
  // Empty when the text was read without a problem; otherwise what went wrong (the first
  // problem found). A member of the wrong JSON type keeps its default and is reported here.
  std::u16string ErrorMessage;
};

// Reads a definition from UTF-8 JSON text. Member names are matched without regard to ASCII
// letter case, unknown members are ignored, missing members and members set to null keep their
// defaults; when a member is given twice, the later one counts. Never throws for bad input.
TPluginSettingsReading ReadPluginSettings(std::string_view json);

}  // namespace pevrana
