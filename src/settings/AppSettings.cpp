#include "settings/AppSettings.h"

#include <algorithm>

namespace pevrana {

TNotation TAppSettings::GetNotation() const {
  try {
    return static_cast<TNotation>(GetInteger("Notation", static_cast<int32_t>(TNotation::Markdown)));
  } catch (const std::exception&) {
    return TNotation::Markdown;
  }
}

int32_t TAppSettings::GetClamped(const std::string& Key, int32_t Default, int32_t Lowest,
                                 int32_t Highest) const {
  return std::clamp(GetInteger(Key, Default), Lowest, Highest);
}

std::vector<std::string> TAppSettings::GetRecentFile() const {
  std::vector<std::string> files;
  for (int i = 0; i < RecentFileSlots; ++i) {
    std::string path = GetString("RecentFile" + std::to_string(i), "");
    if (!path.empty()) files.push_back(std::move(path));
  }
  return files;
}

void TAppSettings::SetRecentFile(const std::vector<std::string>& Files) {
  for (int i = 0; i < RecentFileSlots; ++i) {
    const std::string key = "RecentFile" + std::to_string(i);
    SetString(key, static_cast<size_t>(i) < Files.size() ? Files[static_cast<size_t>(i)] : std::string());
  }
}

}  // namespace pevrana
