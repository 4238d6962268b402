#include "shell/StandalonePage.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "shell/HostPath.h"

namespace pevrana {

namespace {

// Style sheets importing each other deeper than this are cut off (a loop, not a design).
constexpr int MaxImportDepth = 8;

// Only the ASCII letters of text are folded, so word must be given in lower case.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) {
    return false;
  }
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = text[at + i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != word[i]) {
      return false;
    }
  }
  return true;
}

// The value of the attribute Name in Tag ("<link ...>"), quoted with " or ', or nothing.
std::optional<std::string> AttributeOf(std::string_view tag, std::string_view name) {
  for (size_t at = 0; (at = tag.find('=', at)) != std::string_view::npos; ++at) {
    size_t nameEnd = at;
    while (nameEnd > 0 && tag[nameEnd - 1] == ' ') --nameEnd;
    // The length test comes first because the subtraction would wrap around for a name longer than
    // the text before the equals sign.
    if (nameEnd < name.size() || !StartsWithNoCase(tag, nameEnd - name.size(), name)) {
      continue;
    }
    const char before = nameEnd > name.size() ? tag[nameEnd - name.size() - 1] : ' ';
    // White space must precede the name, or data-src would pass for src.
    if (before != ' ' && before != '\t' && before != '\n' && before != '\r') {
      continue;
    }
    size_t value = at + 1;
    while (value < tag.size() && tag[value] == ' ') ++value;
    if (value >= tag.size() || (tag[value] != '"' && tag[value] != '\'')) {
      continue;
    }
    const size_t close = tag.find(tag[value], value + 1);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    return std::string(tag.substr(value + 1, close - value - 1));
  }
  return std::nullopt;
}

// The application-host path of Address ("css/light/style.css"), or nothing for other addresses.
std::optional<std::string> AppPathOf(std::string_view address) {
  if (address.substr(0, AppHostPrefix.size()) != AppHostPrefix) {
    return std::nullopt;
  }
  return std::string(address.substr(AppHostPrefix.size()));
}

std::optional<std::string> ReadAppFile(const std::string& appFolder, const std::string& path) {
  const std::optional<std::string> file = ResolveHostPath(appFolder, path);
  if (!file) {
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Reading through the buffer leaves the stream's own state alone, so this tests whether the file
  // opened; an empty file gives empty text, not nothing.
  return in ? std::optional<std::string>(text.str()) : std::nullopt;
}

// The slash is kept so that a file name can be appended directly: "css/light/style.css" gives
// "css/light/", and "style.css" gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string InlineSheet(const std::string& appFolder, const std::string& path, int depth);

// Sheet with each `@import url("x");` or `@import "x";` replaced by the imported sheet, read
// relative to SheetPath.
std::string ResolveImports(const std::string& appFolder, const std::string& sheetPath, const std::string& sheet,
                           int depth) {
  std::string result;
  size_t copied = 0;
  for (size_t at = 0; (at = sheet.find("@import", at)) != std::string::npos; at += 7) {
    const size_t end = sheet.find(';', at);
    const size_t open = sheet.find_first_of("\"'", at);
    // An import without a quoted address before its semicolon stays in the sheet as it is.
    if (end == std::string::npos || open == std::string::npos || open > end) {
      continue;
    }
    const size_t close = sheet.find(sheet[open], open + 1);
    if (close == std::string::npos || close > end) {
      continue;
    }
    const std::string target = sheet.substr(open + 1, close - open - 1);
    // In "css/light/style.css", an import of "base.css" is read from "css/light/base.css"; a full
    // host address is used without the folder.
    const std::string path = AppPathOf(target).value_or(FolderOf(sheetPath) + target);
    result.append(sheet, copied, at - copied);
    result += InlineSheet(appFolder, path, depth + 1);
    copied = end + 1;
  }
  result.append(sheet, copied);
  return result;
}

std::string InlineSheet(const std::string& appFolder, const std::string& path, int depth) {
  // The page's own sheet has depth 0, so a sheet that imports itself is read nine times, at depths
  // 0 to 8, before this ends it.
  if (depth > MaxImportDepth) {
    return {};
  }
  const std::optional<std::string> sheet = ReadAppFile(appFolder, path);
  return sheet ? ResolveImports(appFolder, path, *sheet, depth) : std::string();
}

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The position of the ">" that ends the tag starting at At, as a browser reads it: a ">" inside a
// quoted attribute value does not end it. npos when the tag does not end.
size_t TagEnd(std::string_view page, size_t at) {
  for (size_t i = at + 1; i < page.size(); ++i) {
    if (page[i] == '>') return i;
    if (page[i] != '=') continue;
    size_t value = i + 1;
    while (value < page.size() && IsTagBlank(page[value])) ++value;
    if (value < page.size() && (page[value] == '"' || page[value] == '\'')) {
      const size_t close = page.find(page[value], value + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else {
      i = value - 1;
    }
  }
  return std::string_view::npos;
}

// Whether Tag ("<meta ...>") has an attribute Name, in any letter case and with or without a
// value.
bool HasAttribute(std::string_view tag, std::string_view name) {
  for (size_t at = 1; at + name.size() < tag.size(); ++at) {
    if (!IsTagBlank(tag[at - 1]) && tag[at - 1] != '/' && tag[at - 1] != '"' && tag[at - 1] != '\'') continue;
    if (!StartsWithNoCase(tag, at, name)) continue;
    const char next = tag[at + name.size()];
    if (next == '=' || next == '>' || next == '/' || IsTagBlank(next)) return true;
  }
  return false;
}

// The end of the element that starts with the tag ending at TagEnd: after its "</script>".
size_t ScriptEnd(std::string_view page, size_t tagEnd) {
  for (size_t at = tagEnd; (at = page.find("</", at)) != std::string_view::npos; at += 2) {
    if (StartsWithNoCase(page, at, "</script")) {
      const size_t close = page.find('>', at);
      // Without a closing bracket or an end tag, the script reaches to the end of the page.
      return close == std::string_view::npos ? page.size() : close + 1;
    }
  }
  return page.size();
}

// Where the body of Page starts: its first "<body" start tag; npos when it has none.
size_t FindBodyStart(std::string_view page) {
  for (size_t at = 0; (at = page.find('<', at)) != std::string_view::npos; ++at) {
    if (StartsWithNoCase(page, at, "<body") &&
        (at + 5 >= page.size() || IsTagBlank(page[at + 5]) || page[at + 5] == '>')) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Whether the meta element Tag is a directive to leave out: any after the body's start, and
// without a body any but the policy (which a page without a head has at its very start).
bool IsDroppedDirective(std::string_view tag, bool afterBody) {
  if (!HasAttribute(tag, "http-equiv")) return false;
  if (afterBody) return true;
  const std::string kind = AttributeOf(tag, "http-equiv").value_or("");
  return !(kind.size() == 23 && StartsWithNoCase(kind, 0, "content-security-policy"));
}

}  // namespace

std::string MakeStandalonePage(std::string_view page, const std::string& appFolder, std::string_view styleNonce) {
  const std::string styleTag =
      styleNonce.empty() ? std::string("<style>\n") : "<style nonce=\"" + std::string(styleNonce) + "\">\n";
  std::string result;
  result.reserve(page.size());
  size_t copied = 0;
  // The document's part of the page comes after the template's head.
  const size_t body = FindBodyStart(page);
  for (size_t at = 0; (at = page.find('<', at)) != std::string_view::npos; ++at) {
    const bool link = StartsWithNoCase(page, at, "<link");
    const bool script = StartsWithNoCase(page, at, "<script");
    const bool meta = (body == std::string_view::npos || at > body) && StartsWithNoCase(page, at, "<meta") &&
                      (at + 5 >= page.size() || IsTagBlank(page[at + 5]) || page[at + 5] == '/');
    if (!link && !script && !meta) {
      continue;
    }
    const size_t tagEnd = meta ? TagEnd(page, at) : page.find('>', at);
    if (tagEnd == std::string_view::npos) {
      break;
    }
    const std::string_view tag = page.substr(at, tagEnd + 1 - at);
    if (meta) {
      // A directive of the document (a refresh above all) would act outside any policy.
      if (IsDroppedDirective(tag, body != std::string_view::npos)) {
        result.append(page, copied, at - copied);
        copied = tagEnd + 1;
      }
      at = tagEnd;
      continue;
    }
    const std::optional<std::string> path = AppPathOf(AttributeOf(tag, link ? "href" : "src").value_or(""));
    if (!path) {
      continue;
    }
    if (link && !StartsWithNoCase(AttributeOf(tag, "rel").value_or(""), 0, "stylesheet")) {
      continue;
    }
    result.append(page, copied, at - copied);
    if (link) {
      result += styleTag + InlineSheet(appFolder, *path, 0) + "</style>";
      copied = tagEnd + 1;
    } else {
      copied = ScriptEnd(page, tagEnd + 1);
    }
    at = copied - 1;
  }
  result.append(page, copied);
  return result;
}

}  // namespace pevrana
