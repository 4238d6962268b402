// The notations a document can be written in. The settings store keeps the ordinal.
#pragma once

namespace pevrana {

enum class TNotation : int {
  Text = 0,
  Markdown = 1,
  Pukiwiki = 2,
};

}  // namespace pevrana
