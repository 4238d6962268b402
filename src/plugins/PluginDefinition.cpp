/*
 * Turns the JSON text of a plug-in definition into settings objects, with a message about the
 * first problem beside them. ReadPluginSettings parses the text, walks the members of the root
 * object and hands the known ones to one TMemberReader, which checks the JSON type before filling
 * a field. A member of the wrong type is noted but does not stop the walk, so settings and a
 * message can come back together. Text that does not parse, or whose root is no object, yields a
 * message alone.
 */
#include "plugins/PluginDefinition.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "text/Utf.h"

namespace pevrana {

namespace {

// Keeps the members in the order they were written, so that "the later one counts" holds.
using Json = nlohmann::ordered_json;

// Changes ASCII capitals and nothing else, so the bytes of multi-byte UTF-8 characters in a key
// stay intact.
std::string LowerKey(std::string_view key) {
  std::string result(key);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return result;
}

// Collects the first problem found while the members are mapped.
class TMemberReader {
public:
  // Empty as long as no problem was met; Fail relies on this to let the first message win.
  std::u16string ErrorMessage;

  void Fail(std::u16string message) {
    if (ErrorMessage.empty()) ErrorMessage = std::move(message);
  }

  // Builds texts such as: Member "Plugin.Name" invalid: a text is expected.
  void WrongType(std::u16string_view member, std::u16string_view expected) {
    std::u16string message = u"Member \"";
    message += member;
    message += u"\" invalid: ";
    message += expected;
    message += u" is expected.";
    Fail(std::move(message));
  }

  // Null empties the target because an earlier spelling of the member may have filled it: "Name":
  // "A" followed by "name": null ends up empty. A value of the wrong type leaves the target as it
  // was.
  void ReadText(const Json& value, std::u16string_view member, std::u16string& target) {
    if (value.is_null()) {
      target.clear();
    } else if (value.is_string()) {
      target = Utf8ToUtf16(value.get_ref<const std::string&>());
    } else {
      WrongType(member, u"a text");
    }
  }

  void ReadBoolean(const Json& value, std::u16string_view member, bool& target) {
    if (value.is_null()) {
      target = false;
    } else if (value.is_boolean()) {
      target = value.get<bool>();
    } else {
      WrongType(member, u"true or false");
    }
  }

  void ReadTextList(const Json& value, std::u16string_view member,
                    std::vector<std::u16string>& target) {
    target.clear();
    if (value.is_null()) return;
    if (!value.is_array()) {
      WrongType(member, u"an array of texts");
      return;
    }
    for (const Json& item : value) {
      if (!item.is_string()) {
        // One wrong item discards the whole list, so no caller sees a list cut off in the middle.
        target.clear();
        WrongType(member, u"an array of texts");
        return;
      }
      target.push_back(Utf8ToUtf16(item.get_ref<const std::string&>()));
    }
  }

  void ReadFormatVersion(const Json& value, int& target) {
    if (value.is_null()) {
      target = 0;
    } else if (value.is_number_unsigned()) {
      // Unsigned numbers are handled first because is_number_integer is true for them too. Read as
      // a signed 64-bit value, 18446744073709551615 would turn into -1 and pass the range check.
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(INT_MAX))
        target = static_cast<int>(number);
      else
        Fail(u"FormatVersion invalid.[" + Utf8ToUtf16(value.dump()) + u"]");
    } else if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      // The range is checked before the cast, so -3000000000 is reported and target keeps its
      // value.
      if (number >= INT_MIN && number <= INT_MAX)
        target = static_cast<int>(number);
      else
        Fail(u"FormatVersion invalid.[" + Utf8ToUtf16(value.dump()) + u"]");
    } else {
      WrongType(u"FormatVersion", u"a whole number");
    }
  }

  void ReadInfo(const Json& value, std::unique_ptr<TPluginInfo>& target) {
    // Resetting first means that a second "Plugin" object replaces the earlier one whole; their
    // members are never merged. A value that is not an object also leaves the target absent.
    target.reset();
    if (value.is_null()) return;
    if (!value.is_object()) {
      WrongType(u"Plugin", u"an object");
      return;
    }
    target = std::make_unique<TPluginInfo>();
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string key = LowerKey(it.key());
      if (key == "name")
        ReadText(it.value(), u"Plugin.Name", target->Name);
      else if (key == "version")
        ReadText(it.value(), u"Plugin.Version", target->Version);
      else if (key == "author")
        ReadText(it.value(), u"Plugin.Author", target->Author);
      else if (key == "note")
        ReadText(it.value(), u"Plugin.Note", target->Note);
      else if (key == "usage")
        ReadText(it.value(), u"Plugin.Usage", target->Usage);
      else if (key == "example")
        ReadText(it.value(), u"Plugin.Example", target->Example);
    }
  }

  // Follows the same pattern as ReadInfo. Kind is taken as whatever text is given; its value is
  // not checked here.
  void ReadProcess(const Json& value, std::unique_ptr<TPluginProcess>& target) {
    target.reset();
    if (value.is_null()) return;
    if (!value.is_object()) {
      WrongType(u"Process", u"an object");
      return;
    }
    target = std::make_unique<TPluginProcess>();
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string key = LowerKey(it.key());
      if (key == "kind")
        ReadText(it.value(), u"Process.Kind", target->Kind);
      else if (key == "format")
        ReadTextList(it.value(), u"Process.Format", target->Format);
      else if (key == "parsemultiline")
        ReadBoolean(it.value(), u"Process.ParseMultiline", target->ParseMultiline);
      else if (key == "value")
        ReadText(it.value(), u"Process.Value", target->Value);
    }
  }
};

// The parser's message without its internal tag, and with the quoted piece of input cut short
// so that a long broken token does not flood the page.
std::u16string ReadableParseMessage(std::string message) {
  static constexpr std::string_view kTagStart = "[json.exception.";
  if (message.starts_with(kTagStart)) {
    // Removes the tag up to its closing bracket and space, so "[json.exception.parse_error.101]
    // parse error" becomes "parse error".
    const auto close = message.find("] ");
    if (close != std::string::npos) message.erase(0, close + 2);
  }
  static constexpr std::string_view kLastRead = "last read: '";
  const auto quoteStart = message.find(kLastRead);
  if (quoteStart != std::string::npos) {
    const auto tokenStart = quoteStart + kLastRead.size();
    // The token may itself contain quotes, so its end is sought from the back of the message.
    // Without the "; expected" part the last quote is taken; if that is the opening one, it lies
    // before tokenStart and nothing is cut.
    auto tokenEnd = message.rfind("'; expected");
    if (tokenEnd == std::string::npos || tokenEnd < tokenStart) tokenEnd = message.rfind('\'');
    constexpr size_t kMaxToken = 40;
    if (tokenEnd != std::string::npos && tokenEnd > tokenStart + kMaxToken) {
      // Cut on a character boundary of the UTF-8 text.
      size_t cut = tokenStart + kMaxToken;
      while (cut > tokenStart && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
      // At most 40 bytes of the token remain. When the byte at offset 40 continues a character
      // begun at 39, the cut has moved back to 39 and drops that character whole.
      message.replace(cut, tokenEnd - cut, "...");
    }
  }
  return u"JSON " + Utf8ToUtf16(message);
}

}  // namespace

TPluginSettingsReading ReadPluginSettings(std::string_view json) {
  TPluginSettingsReading result;
  Json root;
  try {
    root = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& error) {
    // parse_error derives from Json::exception, so its handler has to stand before the general one
    // to be reached.
    result.ErrorMessage = ReadableParseMessage(error.what());
    return result;
  } catch (const Json::exception& error) {
    result.ErrorMessage = u"JSON " + Utf8ToUtf16(error.what());
    return result;
  }
  // Valid JSON such as [] or 5 gets this far but has no members to map, so Settings stays null.
  if (!root.is_object()) {
    result.ErrorMessage = u"Definition invalid: the file must hold one JSON object.";
    return result;
  }

  TMemberReader reader;
  auto settings = std::make_unique<TPluginSettings>();
  // Keys that differ just in letter case are separate members to the parser and are visited in
  // turn, which lets the later one overwrite.
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string key = LowerKey(it.key());
    if (key == "formatversion")
      reader.ReadFormatVersion(it.value(), settings->FormatVersion);
    else if (key == "plugin")
      reader.ReadInfo(it.value(), settings->Plugin);
    else if (key == "process")
      reader.ReadProcess(it.value(), settings->Process);
  }
  // The settings are handed over even when the reader noted a problem, so a caller must look at
  // ErrorMessage as well as at Settings.
  result.Settings = std::move(settings);
  result.ErrorMessage = std::move(reader.ErrorMessage);
  return result;
}

}  // namespace pevrana
