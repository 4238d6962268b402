// Front matter: a document whose first line is "---" and that has a later line "---" or "..."
// starts with YAML, which is not Markdown. Its top-level keys show as a small table above the
// document (or not at all); a "title" names the document.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/WikiNode.h"

namespace pevrana::markdown {

struct TFrontMatter {
  // How many lines of the document it takes, its fences included.
  size_t LineCount = 0;
  // Each top-level key with its value: a scalar without its quotes, or a list or map (and a
  // block of text) as its YAML text, its lines joined by CR LF.
  struct TEntry {
    std::u16string Key;
    std::u16string Value;
    bool IsBlock = false;
  };
  std::vector<TEntry> Entries;
  // The value of the key "title", when it is a scalar.
  std::u16string Title;
};

// The front matter that starts Lines, if it does. Between the fences every line that is not
// empty or a comment is a top-level "key:" or "key: value" line, or an indented or "- " line
// that belongs to the key before; anything else means the lines are not front matter (a "---"
// rule, say), and so does front matter without a key.
std::optional<TFrontMatter> ReadFrontMatter(const std::vector<std::u16string_view>& lines);

// The table of the entries (processed: nothing in it is Markdown).
std::unique_ptr<TWikiNode> FrontMatterTable(const TFrontMatter& frontMatter);

}  // namespace pevrana::markdown
