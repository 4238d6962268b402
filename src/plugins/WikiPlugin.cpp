/*
 * Turns a plug-in definition into HTML output for the calls in a page. Loading from a file reads
 * and checks the bytes, then hands them to SetJsonString, which leaves one of three outcomes: an
 * error message, a fixed value or a list of templates. Both call methods test for them in that
 * order, so a message hides everything else. For templates they build an argument list with the
 * body or an empty text in front, and Run picks the template by the length of that list.
 */
#include "plugins/WikiPlugin.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugins/PluginTemplate.h"
#include "text/HtmlEncoding.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

std::u16string PathText(const fs::path& path) { return Utf8ToUtf16(path.string()); }

std::u16string CannotRead(const fs::path& path, std::u16string_view reason) {
  std::u16string message = u"Cannot read plug-in file \"" + PathText(path) + u"\": ";
  message += reason;
  message += u".";
  return message;
}

// Lets unique_ptr close the file on every return path of ReadDefinitionFile. It is not called for
// a null pointer, so a failed fopen needs no special case.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the definition file into Bytes, without its UTF-8 byte-order mark. Returns the empty text
// on success, otherwise why the file cannot be used.
std::u16string ReadDefinitionFile(const fs::path& path, std::string& bytes) {
  std::error_code error;
  // The error_code overloads report failure without throwing. status follows symbolic links, so a
  // link to a regular file is accepted, while a directory or a pipe is turned away before fopen.
  const fs::file_status status = fs::status(path, error);
  if (error) return CannotRead(path, Utf8ToUtf16(error.message()));
  if (!fs::is_regular_file(status)) return CannotRead(path, u"not a regular file");

  const std::u16string tooLarge =
      u"Plug-in file \"" + PathText(path) + u"\" is too large (the limit is 1 MiB).";
  // A failed size query is not fatal: error stays set and selects the largest buffer for the read
  // below.
  const std::uintmax_t size = fs::file_size(path, error);
  if (!error && size > TWikiPlugin::MaxFileSize) return tooLarge;

  // Cleared first, so that zero after a failure means the library gave no reason and the general
  // wording is used.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return CannotRead(path, Utf8ToUtf16(errno ? std::strerror(errno) : "cannot open"));
  // Read at the size taken, one byte more telling a file that grew since; such a file, and one
  // whose size is not known, is read on up to one byte past the limit.
  bytes.resize(error ? TWikiPlugin::MaxFileSize + 1 : static_cast<size_t>(size) + 1);
  size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
  // A full buffer means there may be more. With a size of 100 the buffer holds 101 bytes; if all
  // 101 arrive, it grows to 1048577 bytes and reading goes on behind them.
  if (count == bytes.size() && count <= TWikiPlugin::MaxFileSize) {
    bytes.resize(TWikiPlugin::MaxFileSize + 1);
    count += std::fread(bytes.data() + count, 1, bytes.size() - count, file.get());
  }
  if (std::ferror(file.get()))
    return CannotRead(path, Utf8ToUtf16(errno ? std::strerror(errno) : "read error"));
  if (count > TWikiPlugin::MaxFileSize) return tooLarge;
  bytes.resize(count);

  // The mark goes before the test for blank text, so a file holding nothing else counts as empty.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (!IsValidUtf8(bytes))
    return u"Plug-in file \"" + PathText(path) + u"\" is not valid UTF-8 text.";
  if (bytes.find_first_not_of(" \t\r\n") == std::string::npos)
    return u"Plug-in file \"" + PathText(path) + u"\" is empty.";
  return {};
}

// A message goes into the page as text, so markup characters in it must show as themselves.
std::u16string EscapeHtml(std::u16string_view text) { return HtmlEncoded(text); }

}  // namespace

void TWikiPlugin::Fail(std::u16string message) { FErrorMesssage = std::move(message); }

void TWikiPlugin::LoadFromFile(const std::filesystem::path& Filepath) {
  // Cleared here as well as in SetJsonString, because a failed read returns before that call and
  // must not leave the previous definition in use.
  FErrorMesssage.clear();
  FFixed = true;
  FPluginSettings.reset();
  FFilepath.clear();

  std::string bytes;
  std::u16string problem = ReadDefinitionFile(Filepath, bytes);
  if (!problem.empty()) {
    Fail(std::move(problem));
    return;
  }
  SetJsonString(Utf8ToUtf16(bytes));
  FFilepath = Filepath;
}

void TWikiPlugin::SetJsonString(std::u16string_view JsonString) {
  FErrorMesssage.clear();
  FFixed = true;
  FPluginSettings.reset();

  TPluginSettingsReading reading = ReadPluginSettings(Utf16ToUtf8(JsonString));
  // Whatever settings were read are kept even beside an error message, so Name and ParseMultiline
  // can still use them.
  FPluginSettings = std::move(reading.Settings);
  if (!reading.ErrorMessage.empty()) {
    Fail(std::move(reading.ErrorMessage));
    return;
  }

  // This check does not return: the kind is still worked out, and a later problem replaces this
  // message.
  if (FPluginSettings->FormatVersion != 1) {
    Fail(u"FormatVersion invalid.[" +
         Utf8ToUtf16(std::to_string(FPluginSettings->FormatVersion)) + u"]");
  }
  const TPluginProcess* process = FPluginSettings->Process.get();
  if (!process) {
    Fail(u"Process missing: the definition has no \"Process\" object.");
    return;
  }
  const std::u16string kind = AsciiLower(process->Kind);
  if (kind != u"fixed" && kind != u"embedded") {
    Fail(u"Kind invalid.[" + process->Kind + u"]");
    return;
  }
  if (kind == u"embedded") {
    FFixed = false;
    if (process->Format.empty())
      Fail(u"Format empty: an \"embedded\" plug-in needs at least one template in \"Format\".");
  }
}

std::u16string TWikiPlugin::Execute(std::u16string_view ArgumentString,
                                    std::u16string_view BodyString) const {
  // The message comes first because FFixed is also true after most failures. A fixed value is
  // output as it stands, without escaping; an object that was never loaded gives the empty text.
  if (!FErrorMesssage.empty()) return EscapeHtml(FErrorMesssage);
  if (FFixed) return FPluginSettings && FPluginSettings->Process ? FPluginSettings->Process->Value
                                                                  : std::u16string();
  std::vector<std::u16string> arguments = SplitPluginArguments(ArgumentString);
  arguments.insert(arguments.begin(), std::u16string(BodyString));
  return Run(std::move(arguments));
}

std::u16string TWikiPlugin::ExecuteMultiline(std::u16string_view ArgumentString,
                                             std::u16string_view MultilineString) const {
  if (!FErrorMesssage.empty()) return EscapeHtml(FErrorMesssage);
  if (FFixed) return FPluginSettings && FPluginSettings->Process ? FPluginSettings->Process->Value
                                                                  : std::u16string();
  std::vector<std::u16string> arguments = SplitPluginArguments(ArgumentString);
  arguments.insert(arguments.begin(), std::u16string());
  // An empty body adds no element, so the same call with and without a body can select different
  // templates: "a" gives two elements, or three with a body.
  if (!MultilineString.empty()) arguments.emplace_back(MultilineString);
  return Run(std::move(arguments));
}

std::u16string TWikiPlugin::Run(std::vector<std::u16string> arguments) const {
  // An embedded plug-in without an error message has a "Process" object with templates.
  const std::vector<std::u16string>& formats = FPluginSettings->Process->Format;
  // The template is chosen by argument count, and surplus arguments use the last one. With two
  // templates, one argument gives index 0 and four give index 1. Both sizes must be at least 1 or
  // the subtraction wraps; the callers insert element 0, and SetJsonString rejects an empty
  // Format.
  const size_t index = std::min(arguments.size(), formats.size()) - 1;
  return EmbedData(formats[index], arguments);
}

std::u16string TWikiPlugin::EmbedData(std::u16string_view Template,
                                      const std::vector<std::u16string>& Arguments) {
  return FillPluginTemplate(Template, Arguments);
}

std::u16string TWikiPlugin::Name() const {
  if (!FPluginSettings || !FPluginSettings->Plugin) return {};
  return FPluginSettings->Plugin->Name;
}

bool TWikiPlugin::ParseMultiline() const {
  if (!FPluginSettings || !FPluginSettings->Process) return true;
  return FPluginSettings->Process->ParseMultiline;
}

}  // namespace pevrana
