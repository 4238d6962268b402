// Which notation a document is read in: its file name's extension decides for the known ones,
// otherwise the notation last chosen for that file, otherwise the stored default.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/Notation.h"

namespace pevrana {

// The notation that the extension of Path names (".md", ".markdown", ".mkd", ".mdown" for
// Markdown; ".pukiwiki", ".pwiki" for PukiWiki; in any letter case), or nothing for other names.
std::optional<TNotation> NotationOfName(std::string_view Path);

// The notation Path opens in: the one its extension names, else the reader's last choice for that
// file in Remembered (file path to notation), else Stored.
TNotation NotationForFile(const std::string& Path, const std::map<std::string, TNotation>& Remembered,
                          TNotation Stored);

}  // namespace pevrana
