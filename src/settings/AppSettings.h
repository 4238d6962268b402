// One getter and one setter for every setting of the viewer, each with its key and default.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/Notation.h"
#include "settings/Settings.h"

namespace pevrana {

class TAppSettings : public TSettings {
 public:
  using TSettings::TSettings;

  // The number of stored recent-file slots ("RecentFile0" to "RecentFile9").
  static constexpr int RecentFileSlots = 10;

  std::string GetDesign() const { return GetString("Design", "light"); }
  void SetDesign(const std::string& Value) { SetString("Design", Value); }

  // The window's geometry and the table of contents' width are clamped to these ranges when
  // read, so that a hand-edited or stale value can neither hide the window nor cover the page.
  static constexpr int32_t MinWindowSize = 200;
  static constexpr int32_t MaxWindowSize = 16384;
  static constexpr int32_t MaxWindowOffset = 16384;  // for left and top, either side of zero
  static constexpr int32_t MaxSideBarWidth = 1000;

  int32_t GetFormMainHeight() const { return GetWindowSize("FormMainHeight", 600); }
  void SetFormMainHeight(int32_t Value) { SetInteger("FormMainHeight", Value); }
  int32_t GetFormMainLeft() const { return GetWindowOffset("FormMainLeft"); }
  void SetFormMainLeft(int32_t Value) { SetInteger("FormMainLeft", Value); }
  int32_t GetFormMainTop() const { return GetWindowOffset("FormMainTop"); }
  void SetFormMainTop(int32_t Value) { SetInteger("FormMainTop", Value); }
  int32_t GetFormMainWidth() const { return GetWindowSize("FormMainWidth", 800); }
  void SetFormMainWidth(int32_t Value) { SetInteger("FormMainWidth", Value); }

  std::string GetLanguage() const { return GetString("Language", ""); }
  void SetLanguage(const std::string& Value) { SetString("Language", Value); }

  // Read errors are swallowed and give Markdown; a stored ordinal is not range-checked.
  TNotation GetNotation() const;
  void SetNotation(TNotation Value) { SetInteger("Notation", static_cast<int32_t>(Value)); }

  // Whether images of secure web addresses load in every page (plain http ones never do). Off
  // unless the reader turned it on: a remote image tells its author that the document was read.
  bool GetLoadRemoteImages() const { return GetBoolean("LoadRemoteImages", false); }
  void SetLoadRemoteImages(bool Value) { SetBoolean("LoadRemoteImages", Value); }

  // Whether "$...$" and "$$...$$" in Markdown are formulas.
  bool GetDollarMath() const { return GetBoolean("DollarMath", true); }
  void SetDollarMath(bool Value) { SetBoolean("DollarMath", Value); }
  // How a Markdown document's front matter shows: "table" (any other value) or "hidden".
  bool GetFrontMatterTable() const { return GetString("FrontMatter", "table") != "hidden"; }
  void SetFrontMatterTable(bool Value) { SetString("FrontMatter", Value ? "table" : "hidden"); }
  // The documents whose remote images the reader chose to see, most recent choice first, kept in
  // "RemoteImageDocuments" one path a line; at most this many are kept.
  static constexpr size_t MaxRemoteImageDocuments = 200;
  std::vector<std::string> GetRemoteImageDocuments() const;
  // Puts FilePath first in the list (a path with a line break cannot be kept and is left out).
  void AddRemoteImageDocument(const std::string& FilePath);

  bool GetOpenLinkInBrowser() const { return GetBoolean("OpenLinkInBrowser", true); }
  void SetOpenLinkInBrowser(bool Value) { SetBoolean("OpenLinkInBrowser", Value); }

  std::string GetPDFFooterString() const { return GetString("PDFFooterString", ""); }
  void SetPDFFooterString(const std::string& Value) { SetString("PDFFooterString", Value); }
  int32_t GetPDFFooterType() const { return GetInteger("PDFFooterType", 1); }
  void SetPDFFooterType(int32_t Value) { SetInteger("PDFFooterType", Value); }
  std::string GetPDFHeaderString() const { return GetString("PDFHeaderString", ""); }
  void SetPDFHeaderString(const std::string& Value) { SetString("PDFHeaderString", Value); }
  int32_t GetPDFHeaderType() const { return GetInteger("PDFHeaderType", 0); }
  void SetPDFHeaderType(int32_t Value) { SetInteger("PDFHeaderType", Value); }
  int32_t GetPDFOrientation() const { return GetInteger("PDFOrientation", 0); }
  void SetPDFOrientation(int32_t Value) { SetInteger("PDFOrientation", Value); }
  bool GetPrintPDFHeaderFooter() const { return GetBoolean("PrintPDFHeaderFooter", true); }
  void SetPrintPDFHeaderFooter(bool Value) { SetBoolean("PrintPDFHeaderFooter", Value); }
  // Whether a dark design prints dark; by default it prints as its light counterpart.
  bool GetPrintInDarkDesign() const { return GetBoolean("PrintInDarkDesign", false); }
  void SetPrintInDarkDesign(bool Value) { SetBoolean("PrintInDarkDesign", Value); }

  // The non-empty slots in slot order, most recent first.
  std::vector<std::string> GetRecentFile() const;
  // Writes the first ten paths into the slots and empties the slots after them.
  void SetRecentFile(const std::vector<std::string>& Files);

  // The notation the reader chose for a recent file, kept in "RecentFileNotation" plus the slot
  // number beside the file's "RecentFile" slot; files without a chosen notation are left out.
  std::map<std::string, TNotation> GetRecentFileNotations() const;
  // Writes the notation of each of the first ten Files beside its slot (empty where Notations has
  // none), as SetRecentFile lays the files out.
  void SetRecentFileNotations(const std::vector<std::string>& Files,
                              const std::map<std::string, TNotation>& Notations);
  // The reader's place in a recent file as the viewer writes it, kept in "RecentFilePosition" plus
  // the slot number by the same rules as the notations.
  std::map<std::string, std::string> GetRecentFilePositions() const;
  void SetRecentFilePositions(const std::vector<std::string>& Files,
                              const std::map<std::string, std::string>& Positions);
 private:
  std::map<std::string, std::string> GetRecentFileTexts(const std::string& Prefix) const;
  void SetRecentFileTexts(const std::string& Prefix, const std::vector<std::string>& Files,
                          const std::map<std::string, std::string>& Texts);

 public:
  // The encoding the reader chose for a recent file, in "RecentFileEncoding" plus the slot number.
  std::map<std::string, std::string> GetRecentFileEncodings() const;
  void SetRecentFileEncodings(const std::vector<std::string>& Files,
                              const std::map<std::string, std::string>& Encodings);

  bool GetShowToc() const { return GetBoolean("ShowToc", true); }
  // Caret browsing in the page (F7): a caret moves through the text with the arrow keys.
  bool GetCaretBrowsing() const { return GetBoolean("CaretBrowsing", false); }
  void SetCaretBrowsing(bool Value) { SetBoolean("CaretBrowsing", Value); }
  void SetShowToc(bool Value) { SetBoolean("ShowToc", Value); }
  int32_t GetSideBarWidth() const { return GetClamped("SideBarWidth", 150, 0, MaxSideBarWidth); }
  void SetSideBarWidth(int32_t Value) { SetInteger("SideBarWidth", Value); }
  std::string GetStyle() const { return GetString("Style", "Windows11 Modern Light"); }
  void SetStyle(const std::string& Value) { SetString("Style", Value); }
  std::string GetTemplate() const { return GetString("Template", "normal"); }
  void SetTemplate(const std::string& Value) { SetString("Template", Value); }

  // The page's zoom in percent; a stored level outside the range is brought into it.
  static constexpr int32_t MinZoom = 30;
  static constexpr int32_t MaxZoom = 300;
  int32_t GetZoom() const { return GetClamped("Zoom", 100, MinZoom, MaxZoom); }
  void SetZoom(int32_t Value) { SetInteger("Zoom", Value); }

 private:
  // The stored integer (Default when none), brought into [Lowest, Highest].
  int32_t GetClamped(const std::string& Key, int32_t Default, int32_t Lowest, int32_t Highest) const;
  int32_t GetWindowSize(const std::string& Key, int32_t Default) const {
    return GetClamped(Key, Default, MinWindowSize, MaxWindowSize);
  }
  int32_t GetWindowOffset(const std::string& Key) const {
    return GetClamped(Key, 0, -MaxWindowOffset, MaxWindowOffset);
  }
};

}  // namespace pevrana
