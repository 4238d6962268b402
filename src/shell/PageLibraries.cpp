#include "shell/PageLibraries.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/DocumentReader.h"

namespace pevrana {

namespace {

// The library files, relative to the application folder.
constexpr const char* KatexFolder = "lib/katex/";
constexpr const char* KatexFontsFolder = "fonts";
constexpr const char* KatexScript = "lib/katex/katex.min.js";
constexpr const char* HighlightScript = "lib/highlight.js/highlight.min.js";
constexpr const char* HighlightLanguages = "lib/highlight.js/languages";
constexpr std::string_view HighlightLanguageType = ".min.js";
constexpr const char* DiagramScript = "lib/mermaid/mermaid.min.js";
constexpr const char* KatexSheet = "katex.min.css";
// Run with Mermaid's own script, before any event of the page: Mermaid draws only what the
// viewer gives it, never the page's elements that merely carry its class.
constexpr const char* DiagramSetUp = "\n;if (window.mermaid) window.mermaid.initialize({ startOnLoad: false });\n";
// KaTeX's sheet names each font in several formats; the first, woff2, is the one a browser takes.
constexpr std::string_view FontAddressStart = "url(fonts/";
constexpr std::string_view InlinedFontType = ".woff2";
constexpr std::string_view InlinedFontPrefix = "url(data:font/woff2;base64,";
// What the libraries act on in a converted document: the class of a code block's language
// (looked for alone, as markup of the document's own may quote it either way), and a code span
// that follows a dollar sign.
constexpr std::u16string_view LanguageClass = u"language-";
constexpr std::u16string_view FormulaStart = u"$<code";
constexpr std::u16string_view DiagramClass = u"language-mermaid";
// The class of the element KaTeX puts around every formula it sets.
constexpr std::string_view FormulaMarker = "class=\"katex";
constexpr std::string_view HeadEnd = "</head>";

// highlight.js and the grammars of all its languages, as one script (each grammar registers
// itself with the hljs that the first part defines); nothing without highlight.js itself.
std::string HighlightSource(const std::string& AppFolder) {
  std::string source = ReadFileBytes(AppFolder + HighlightScript);
  std::vector<std::filesystem::path> grammars;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(AppFolder + HighlightLanguages, error)) {
    if (entry.path().filename().string().ends_with(HighlightLanguageType)) grammars.push_back(entry.path());
  }
  std::sort(grammars.begin(), grammars.end());
  for (const auto& grammar : grammars) {
    try {
      std::string text = ReadFileBytes(grammar.string());
      source += "\n";
      source += text;
    } catch (const std::exception&) {
      // an unreadable grammar leaves its language plain
    }
  }
  return source;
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
std::string WithInlinedFonts(const std::string& Sheet, const std::string& Folder) {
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
      const std::string font = ReadFileBytes(Folder + KatexFontsFolder + "/" + name);
      out.append(Sheet, copied, at - copied);
      out += std::string(InlinedFontPrefix) + Base64(font) + ")";
      copied = close + 1;
    } catch (const std::exception&) {
      // a font missing: the formula falls back to the page's fonts
    }
  }
  out.append(Sheet, copied);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> LibraryFolderMappings(const std::string& AppFolder) {
  return {{std::string(LibraryHost), AppFolder + KatexFolder}};
}

std::vector<TLibraryScript> LibraryScriptSources(const std::string& AppFolder) {
  std::vector<TLibraryScript> sources;
  const auto add = [&sources](TPageLibrary Library, const std::function<std::string()>& Read) {
    try {
      sources.push_back({Library, Read()});
    } catch (const std::exception&) {
      // an unreadable library is as good as a missing one
    }
  };
  add(TextLibraries, [&] { return HighlightSource(AppFolder); });
  add(TextLibraries, [&] { return ReadFileBytes(AppFolder + KatexScript); });
  add(DiagramLibrary, [&] { return ReadFileBytes(AppFolder + DiagramScript) + DiagramSetUp; });
  return sources;
}

unsigned NeededLibraries(std::u16string_view Html) {
  unsigned needed = NoLibraries;
  if (Html.find(LanguageClass) != std::u16string_view::npos ||
      Html.find(FormulaStart) != std::u16string_view::npos) {
    needed |= TextLibraries;
  }
  if (Html.find(DiagramClass) != std::u16string_view::npos) needed |= DiagramLibrary;
  return needed;
}

std::optional<std::string> StringOfScriptResult(std::string_view Json) {
  const nlohmann::json result = nlohmann::json::parse(Json, nullptr, false);
  if (result.is_discarded() || !result.is_string()) return std::nullopt;
  return result.get<std::string>();
}

std::string WithFormulaSheet(std::string Page, std::string_view StyleNonce, const std::string& AppFolder) {
  const size_t head = Page.find(HeadEnd);
  if (head == std::string::npos || Page.find(FormulaMarker) == std::string::npos) return Page;
  std::string sheet;
  try {
    sheet = ReadFileBytes(AppFolder + KatexFolder + KatexSheet);
  } catch (const std::exception&) {
    return Page;
  }
  const std::string nonce = StyleNonce.empty() ? std::string() : " nonce=\"" + std::string(StyleNonce) + "\"";
  Page.insert(head, "<style" + nonce + ">\n" + WithInlinedFonts(sheet, AppFolder + KatexFolder) + "\n</style>\n");
  return Page;
}

}  // namespace pevrana
