/*
 * Spreads the recent documents over numbered keys of a flat key/value store and joins them again
 * on reading. A path and its notation, position and encoding share a slot number, and the getters
 * turn that pairing into a map keyed by path. The setters for this extra data find each slot by
 * the order of Files, so they need the same list that SetRecentFile stored, or data lands beside
 * another path. The remote image documents stand apart, as one text under a single key.
 */
#include "settings/AppSettings.h"

#include <algorithm>

namespace pevrana {

namespace {

std::string RecentFileKey(int Slot) { return "RecentFile" + std::to_string(Slot); }
std::string RecentFileNotationKey(int Slot) { return "RecentFileNotation" + std::to_string(Slot); }
constexpr const char* RemoteImageDocumentsKey = "RemoteImageDocuments";

}  // namespace

TNotation TAppSettings::GetNotation() const {
  try {
    return static_cast<TNotation>(GetInteger("Notation", static_cast<int32_t>(TNotation::Markdown)));
  } catch (const std::exception&) {
    return TNotation::Markdown;
  }
}

int32_t TAppSettings::GetClamped(const std::string& Key, int32_t Default, int32_t Lowest,
                                 int32_t Highest) const {
  // Default passes through the clamp as well, and the store keeps its own value: a stored window
  // height of 50 reads as 200 but stays 50 in the database.
  return std::clamp(GetInteger(Key, Default), Lowest, Highest);
}

std::vector<std::string> TAppSettings::GetRecentFile() const {
  std::vector<std::string> files;
  for (int i = 0; i < RecentFileSlots; ++i) {
    std::string path = GetString(RecentFileKey(i), "");
    // Skipping empty slots closes gaps, so an index in the result need not equal the slot number.
    if (!path.empty()) files.push_back(std::move(path));
  }
  return files;
}

void TAppSettings::SetRecentFile(const std::vector<std::string>& Files) {
  for (int i = 0; i < RecentFileSlots; ++i) {
    const std::string key = RecentFileKey(i);
    // Slots past the end of Files are overwritten with empty text, or a shorter list would leave
    // old paths behind; three files empty slots 3 to 9.
    SetString(key, static_cast<size_t>(i) < Files.size() ? Files[static_cast<size_t>(i)] : std::string());
  }
}

std::map<std::string, TNotation> TAppSettings::GetRecentFileNotations() const {
  std::map<std::string, TNotation> notations;
  for (int i = 0; i < RecentFileSlots; ++i) {
    const std::string path = GetString(RecentFileKey(i), "");
    // The default 0 is TNotation::Text, which the test below drops, so 0 means that no notation
    // was chosen.
    const auto notation = static_cast<TNotation>(GetInteger(RecentFileNotationKey(i), 0));
    if (!path.empty() && (notation == TNotation::Markdown || notation == TNotation::Pukiwiki)) {
      notations[path] = notation;
    }
  }
  return notations;
}

void TAppSettings::SetRecentFileNotations(const std::vector<std::string>& Files,
                                          const std::map<std::string, TNotation>& Notations) {
  for (int i = 0; i < RecentFileSlots; ++i) {
    std::string value;
    if (static_cast<size_t>(i) < Files.size()) {
      const auto found = Notations.find(Files[static_cast<size_t>(i)]);
      if (found != Notations.end()) value = std::to_string(static_cast<int32_t>(found->second));
    }
    SetString(RecentFileNotationKey(i), value);
  }
}

// An empty text counts as absent. If a path stands in two slots, the text of the higher slot wins.
std::map<std::string, std::string> TAppSettings::GetRecentFileTexts(const std::string& Prefix) const {
  std::map<std::string, std::string> texts;
  for (int i = 0; i < RecentFileSlots; ++i) {
    const std::string path = GetString(RecentFileKey(i), "");
    std::string text = GetString(Prefix + std::to_string(i), "");
    if (!path.empty() && !text.empty()) texts[path] = std::move(text);
  }
  return texts;
}

void TAppSettings::SetRecentFileTexts(const std::string& Prefix, const std::vector<std::string>& Files,
                                      const std::map<std::string, std::string>& Texts) {
  // Every slot is rewritten, because a document that moves from slot 0 to slot 1 must take its
  // text along and not leave it to the newcomer.
  for (int i = 0; i < RecentFileSlots; ++i) {
    std::string value;
    if (static_cast<size_t>(i) < Files.size()) {
      const auto found = Texts.find(Files[static_cast<size_t>(i)]);
      if (found != Texts.end()) value = found->second;
    }
    SetString(Prefix + std::to_string(i), value);
  }
}

std::map<std::string, std::string> TAppSettings::GetRecentFilePositions() const {
  return GetRecentFileTexts("RecentFilePosition");
}

void TAppSettings::SetRecentFilePositions(const std::vector<std::string>& Files,
                                          const std::map<std::string, std::string>& Positions) {
  SetRecentFileTexts("RecentFilePosition", Files, Positions);
}

std::map<std::string, std::string> TAppSettings::GetRecentFileEncodings() const {
  return GetRecentFileTexts("RecentFileEncoding");
}

void TAppSettings::SetRecentFileEncodings(const std::vector<std::string>& Files,
                                          const std::map<std::string, std::string>& Encodings) {
  SetRecentFileTexts("RecentFileEncoding", Files, Encodings);
}

std::vector<std::string> TAppSettings::GetRemoteImageDocuments() const {
  std::vector<std::string> files;
  const std::string text = GetString(RemoteImageDocumentsKey, "");
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start && files.size() < MaxRemoteImageDocuments) files.push_back(text.substr(start, end - start));
    // Steps over the line break. For "a\n\nb" start runs 0, 2, 3, 5: the blank line at 2 is
    // skipped and 5 ends the loop.
    start = end + 1;
  }
  return files;
}

void TAppSettings::AddRemoteImageDocument(const std::string& FilePath) {
  // A line feed inside a path would read back as two entries.
  if (FilePath.empty() || FilePath.find_first_of("\r\n") != std::string::npos) return;
  std::vector<std::string> files = GetRemoteImageDocuments();
  // Removing the earlier entry first keeps a path from taking two of the limited places.
  files.erase(std::remove(files.begin(), files.end(), FilePath), files.end());
  files.insert(files.begin(), FilePath);
  if (files.size() > MaxRemoteImageDocuments) files.resize(MaxRemoteImageDocuments);
  std::string text;
  for (const std::string& file : files) text += (text.empty() ? "" : "\n") + file;
  SetString(RemoteImageDocumentsKey, text);
}

}  // namespace pevrana
