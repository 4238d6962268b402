#include "shell/PageLibraries.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/DocumentReader.h"

namespace pevrana {

namespace {

constexpr const char* KatexFolder = "/usr/share/javascript/katex";
constexpr const char* KatexFontsFolder = "fonts";
constexpr std::array<const char*, 2> LibraryScripts = {
    "/usr/share/javascript/highlight.js/highlight.min.js",
    "/usr/share/javascript/katex/katex.min.js",
};
constexpr const char* KatexSheet = "katex.min.css";
// KaTeX's sheet names each font in several formats; the first, woff2, is the one a browser takes.
constexpr std::string_view FontAddressStart = "url(fonts/";
constexpr std::string_view InlinedFontType = ".woff2";
constexpr std::string_view InlinedFontPrefix = "url(data:font/woff2;base64,";
// What the libraries act on in a converted document: the class of a code block's language
// (looked for alone, as markup of the document's own may quote it either way), and a code span
// that follows a dollar sign.
constexpr std::u16string_view LanguageClass = u"language-";
constexpr std::u16string_view FormulaStart = u"$<code";
// The class of the element KaTeX puts around every formula it sets.
constexpr std::string_view FormulaMarker = "class=\"katex";
constexpr std::string_view HeadEnd = "</head>";

std::string KatexFile(const std::string& Name) {
  return std::string(KatexFolder) + "/" + Name;
}

std::string Base64(const std::string& Bytes) {
  constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((Bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < Bytes.size(); at += 3) {
    const size_t count = std::min<size_t>(3, Bytes.size() - at);
    uint32_t group = 0;
    for (size_t i = 0; i < 3; ++i) {
      group = (group << 8) | (i < count ? static_cast<unsigned char>(Bytes[at + i]) : 0u);
    }
    for (size_t i = 0; i < 4; ++i) {
      text += i <= count ? Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return text;
}

// Sheet with each woff2 font address replaced by the font's bytes; the other formats stay, as a
// browser that reads woff2 never asks for them.
std::string WithInlinedFonts(const std::string& Sheet) {
  std::string out;
  size_t copied = 0;
  for (size_t at = Sheet.find(FontAddressStart); at != std::string::npos;
       at = Sheet.find(FontAddressStart, at + 1)) {
    const size_t nameStart = at + FontAddressStart.size();
    const size_t close = Sheet.find(')', nameStart);
    if (close == std::string::npos) break;
    const std::string name = Sheet.substr(nameStart, close - nameStart);
    if (!name.ends_with(InlinedFontType) || name.find('/') != std::string::npos) continue;
    try {
      const std::string font = ReadFileBytes(KatexFile(std::string(KatexFontsFolder) + "/" + name));
      out.append(Sheet, copied, at - copied);
      out += std::string(InlinedFontPrefix) + Base64(font) + ")";
      copied = close + 1;
    } catch (const std::exception&) {
      // fonts-katex missing: the formula falls back to the page's fonts
    }
  }
  out.append(Sheet, copied);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> LibraryFolderMappings() {
  const std::string host(LibraryHost);
  std::vector<std::pair<std::string, std::string>> mappings = {{host, KatexFolder}};
  std::error_code error;
  const auto fonts = std::filesystem::canonical(std::filesystem::path(KatexFolder) / KatexFontsFolder, error);
  if (!error) mappings.emplace_back(host + "/" + KatexFontsFolder, fonts.string());
  return mappings;
}

std::vector<std::string> LibraryScriptSources() {
  std::vector<std::string> sources;
  for (const char* path : LibraryScripts) {
    try {
      sources.push_back(ReadFileBytes(path));
    } catch (const std::exception&) {
      // an unreadable library is as good as a missing one
    }
  }
  return sources;
}

bool NeedsLibraries(std::u16string_view Html) {
  return Html.find(LanguageClass) != std::u16string_view::npos ||
         Html.find(FormulaStart) != std::u16string_view::npos;
}

std::optional<std::string> StringOfScriptResult(std::string_view Json) {
  const nlohmann::json result = nlohmann::json::parse(Json, nullptr, false);
  if (result.is_discarded() || !result.is_string()) return std::nullopt;
  return result.get<std::string>();
}

std::string WithFormulaSheet(std::string Page, std::string_view StyleNonce) {
  const size_t head = Page.find(HeadEnd);
  if (head == std::string::npos || Page.find(FormulaMarker) == std::string::npos) return Page;
  std::string sheet;
  try {
    sheet = ReadFileBytes(KatexFile(KatexSheet));
  } catch (const std::exception&) {
    return Page;
  }
  const std::string nonce = StyleNonce.empty() ? std::string() : " nonce=\"" + std::string(StyleNonce) + "\"";
  Page.insert(head, "<style" + nonce + ">\n" + WithInlinedFonts(sheet) + "\n</style>\n");
  return Page;
}

}  // namespace pevrana
