/*
 * Turns the YAML at the head of a document into a list of entries, and that list into a table of
 * nodes. ReadFrontMatter goes through the lines once and hands each possible key line to KeyOf,
 * and the text after its colon to ScalarValue unless the value is a block. A line that fits
 * nowhere, or a missing closing fence, gives up the whole result, so the caller gets all the
 * entries or none. FrontMatterTable needs only the finished entries and makes one row for each, in
 * document order.
 */
#include "markdown/FrontMatter.h"

namespace pevrana::markdown {

namespace {

bool IsBlankUnit(char16_t ch) { return ch == u' ' || ch == u'\t'; }

std::u16string_view TrimBlank(std::u16string_view text) {
  while (!text.empty() && IsBlankUnit(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankUnit(text.back())) text.remove_suffix(1);
  return text;
}

// Blanks may follow a fence but not precede it: "--- " passes, while " ---" and "----" do not.
bool IsFence(std::u16string_view line, std::u16string_view fence) { return TrimBlank(line) == fence && line.starts_with(fence); }

// The value of a scalar: without a comment after it and without the quotes around it.
std::u16string ScalarValue(std::u16string_view value) {
  value = TrimBlank(value);
  // Matching quotes are looked at before the comment, so a "#" inside them stays: "a # b" in
  // quotes gives a # b.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return std::u16string(value.substr(1, value.size() - 2));
  // The space is part of the mark, so "a#b" stays whole and "a #b" becomes "a".
  if (const size_t comment = value.find(u" #"); comment != std::u16string_view::npos)
    value = TrimBlank(value.substr(0, comment));
  return std::u16string(value);
}

// The key of a top-level "key:" line, or nothing for any other line.
std::optional<std::u16string_view> KeyOf(std::u16string_view line, std::u16string_view& rest) {
  if (line.empty() || IsBlankUnit(line.front()) || line.front() == u'-' || line.front() == u'#') return std::nullopt;
  size_t colon = 0;
  if (line.front() == u'"' || line.front() == u'\'') {
    const size_t close = line.find(line.front(), 1);
    if (close == std::u16string_view::npos || close + 1 >= line.size() || line[close + 1] != u':') return std::nullopt;
    rest = line.substr(close + 2);
    if (!rest.empty() && !IsBlankUnit(rest.front())) return std::nullopt;
    return line.substr(1, close - 1);
  }
  // A colon counts only before a blank or the end of the line. In "a:b: c" the colon at 1 is
  // passed over and the one at 3 ends the key, which is "a:b".
  for (;; ++colon) {
    colon = line.find(u':', colon);
    if (colon == std::u16string_view::npos) return std::nullopt;
    if (colon + 1 == line.size() || IsBlankUnit(line[colon + 1])) break;
  }
  rest = line.substr(colon + 1);
  const std::u16string_view key = TrimBlank(line.substr(0, colon));
  if (key.empty()) return std::nullopt;
  return key;
}

}  // namespace

std::optional<TFrontMatter> ReadFrontMatter(const std::vector<std::u16string_view>& lines) {
  if (lines.empty() || !IsFence(lines[0], u"---")) return std::nullopt;
  TFrontMatter frontMatter;
  // Points at the last element of Entries. A push_back may move the elements, so the pointer has
  // to be taken again after each one.
  TFrontMatter::TEntry* entry = nullptr;
  for (size_t index = 1; index < lines.size(); ++index) {
    const std::u16string_view line = lines[index];
    if (IsFence(line, u"---") || IsFence(line, u"...")) {
      // Two rules with nothing but empty lines between them end here and stay Markdown.
      if (frontMatter.Entries.empty()) return std::nullopt;
      frontMatter.LineCount = index + 1;
      // Line ends are taken off only now, since until the fence it is unknown whether an empty
      // line is inside a block or after it.
      for (TFrontMatter::TEntry& item : frontMatter.Entries) {
        while (!item.Value.empty() && (item.Value.back() == u'\n' || item.Value.back() == u'\r')) item.Value.pop_back();
        // With several "title" keys the last scalar one wins.
        if (item.Key == u"title" && !item.IsBlock) frontMatter.Title = item.Value;
      }
      return frontMatter;
    }
    const std::u16string_view trimmed = TrimBlank(line);
    if (trimmed.empty() || (trimmed.front() == u'#' && (entry == nullptr || !entry->IsBlock))) {
      // Empty lines before the first text of a block are dropped; later ones are kept as line
      // ends.
      if (entry != nullptr && entry->IsBlock && !entry->Value.empty()) entry->Value += u"\r\n";
      continue;
    }
    std::u16string_view rest;
    if (const std::optional<std::u16string_view> key = KeyOf(line, rest)) {
      frontMatter.Entries.push_back({std::u16string(*key), {}, false});
      entry = &frontMatter.Entries.back();
      const std::u16string_view value = TrimBlank(rest);
      // A value on the lines below: a list, a map or a block of text.
      entry->IsBlock = value.empty() || value.front() == u'|' || value.front() == u'>';
      if (!entry->IsBlock) entry->Value = ScalarValue(value);
      continue;
    }
    // A line of the value of the key before: indented, or a list item under it.
    if (entry == nullptr || !(IsBlankUnit(line.front()) || line.front() == u'-')) return std::nullopt;
    if (!entry->IsBlock) {
      // A scalar that goes on over more lines.
      entry->Value += u' ';
      entry->Value += trimmed;
      continue;
    }
    // The untrimmed line is added, because the indentation carries the nesting of the YAML.
    entry->Value += line;
    entry->Value += u"\r\n";
  }
  return std::nullopt;
}

std::unique_ptr<TWikiNode> FrontMatterTable(const TFrontMatter& frontMatter) {
  const auto processed = [](TNodeType type) {
    auto node = std::make_unique<TWikiNode>(type);
    // Every node made here is marked, so that keys and values are not read as Markdown.
    node->SetProcessed(true);
    return node;
  };
  const auto text = [&processed](std::u16string_view value) {
    auto node = processed(TNodeType::Text);
    node->SetPlainValue(std::u16string(value));
    return node;
  };
  auto table = processed(TNodeType::Table);
  table->SetAttribute(u"class", u"front-matter");
  auto body = processed(TNodeType::TableBody);
  for (const TFrontMatter::TEntry& entry : frontMatter.Entries) {
    auto row = processed(TNodeType::TableRow);
    auto key = processed(TNodeType::TableHeaderCell);
    key->AddChild(text(entry.Key));
    auto value = processed(TNodeType::TableDataCell);
    if (entry.IsBlock) {
      // A block goes into a code node, as its line ends and indentation matter; a scalar is plain
      // text in the cell.
      auto code = processed(TNodeType::Code);
      code->AddChild(text(entry.Value));
      value->AddChild(std::move(code));
    } else {
      value->AddChild(text(entry.Value));
    }
    row->AddChild(std::move(key));
    row->AddChild(std::move(value));
    body->AddChild(std::move(row));
  }
  table->AddChild(std::move(body));
  return table;
}

}  // namespace pevrana::markdown
