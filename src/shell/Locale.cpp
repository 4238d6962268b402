// The user's locale name from the environment, in the form the language files use.
#include "shell/Locale.h"

#include <cstdlib>

namespace pevrana {

std::string LocaleNameFromPosix(std::string_view Value) {
  const size_t end = Value.find_first_of(".@");
  if (end != std::string_view::npos) {
    Value = Value.substr(0, end);
  }
  if (Value.empty() || Value == "C" || Value == "POSIX") {
    return {};
  }
  std::string name(Value);
  for (char& ch : name) {
    if (ch == '_') {
      ch = '-';
    }
  }
  return name;
}

std::string GetUserLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return LocaleNameFromPosix(value);
    }
  }
  return {};
}

}  // namespace pevrana
