#include "plugins/PluginTemplate.h"

#include <cstdint>

#include "text/UnitSearch.h"

namespace pevrana {

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The message that replaces the output of a template with a placeholder number that is too large;
// a very long run of digits is shown cut short.
std::u16string PlaceholderTooLarge(std::u16string_view digits) {
  constexpr size_t kMaxDigits = 20;
  std::u16string message = u"Placeholder number too large.[{";
  if (digits.size() > kMaxDigits) {
    message += digits.substr(0, kMaxDigits);
    message += u"...";
  } else {
    message += digits;
  }
  message += u"}]";
  return message;
}

}  // namespace

std::vector<std::u16string> SplitPluginArguments(std::u16string_view text) {
  std::vector<std::u16string> fields;
  if (text.empty()) return fields;
  size_t i = 0;
  for (;;) {
    std::u16string field;
    if (i < text.size() && text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    }
    while (i < text.size() && text[i] != u',') field += text[i++];
    fields.push_back(std::move(field));
    if (i >= text.size()) break;
    ++i;  // the comma; one at the very end is followed by an empty field
  }
  return fields;
}

std::u16string FillPluginTemplate(std::u16string_view pattern,
                                  const std::vector<std::u16string>& arguments) {
  constexpr std::uint64_t kMaxNumber = 2147483647;
  std::u16string result;
  bool escaped = false;
  size_t i = 0;
  while (i < pattern.size()) {
    if (!escaped) {
      // The text up to the next backslash or placeholder goes over as it is.
      const size_t next = FindAnyOf<u'\\', u'{'>(pattern, i);
      result.append(pattern.substr(i, next - i));
      i = next;
      if (i == pattern.size()) break;
    }
    const char16_t c = pattern[i];
    if (c == u'\\') {
      escaped = !escaped;
      result += c;
      ++i;
      continue;
    }
    if (escaped) {
      escaped = false;
      result += c;
      ++i;
      continue;
    }
    if (c == u'{') {
      size_t j = i + 1;
      std::uint64_t number = 0;
      bool tooLarge = false;
      while (j < pattern.size() && IsAsciiDigit(pattern[j])) {
        if (!tooLarge) {
          number = number * 10 + static_cast<std::uint64_t>(pattern[j] - u'0');
          tooLarge = number > kMaxNumber;
        }
        ++j;
      }
      if (j > i + 1 && j < pattern.size() && pattern[j] == u'}') {
        if (tooLarge) return PlaceholderTooLarge(pattern.substr(i + 1, j - i - 1));
        if (number < arguments.size()) result += arguments[static_cast<size_t>(number)];
        i = j + 1;
        continue;
      }
    }
    result += c;
    ++i;
  }
  return result;
}

}  // namespace pevrana
