#include "shell/search/SearchQuery.h"

#include <algorithm>

#include "text/SearchFold.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

// Folding has made every kind of space (the ideographic one too) a plain space.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

std::u16string CollapsedSpaces(std::u16string_view Text) {
  std::u16string result;
  bool space = false;
  for (const char16_t c : Text) {
    if (IsSpace(c)) {
      space = !result.empty();
      continue;
    }
    if (space) result.push_back(u' ');
    space = false;
    result.push_back(c);
  }
  return result;
}

std::u16string Quoted(std::u16string_view Term) {
  std::u16string quoted = u"\"";
  for (const char16_t c : Term) {
    if (c == u'"') quoted.push_back(u'"');
    quoted.push_back(c);
  }
  quoted.push_back(u'"');
  return quoted;
}

}  // namespace

TSearchQuery::TSearchQuery(std::u16string_view Text) {
  const std::u16string folded = FoldForSearch(Text);
  const std::u16string_view text = folded;
  size_t i = 0;
  while (i < text.size()) {
    if (IsSpace(text[i])) {
      ++i;
      continue;
    }
    TQueryTerm term;
    size_t start = i;
    // A minus sign before a word or a phrase excludes it; a minus sign alone is a word.
    if (text[start] == u'-' && start + 1 < text.size() && !IsSpace(text[start + 1])) {
      term.Excluded = true;
      ++start;
    }
    size_t end = start;
    if (text[start] == u'"') {
      // A phrase runs to the next double quote, or to the end of the query.
      const size_t close = text.find(u'"', start + 1);
      end = close == std::u16string_view::npos ? text.size() : close;
      term.Text = CollapsedSpaces(text.substr(start + 1, end - start - 1));
      i = close == std::u16string_view::npos ? text.size() : close + 1;
    } else {
      while (end < text.size() && !IsSpace(text[end])) ++end;
      term.Text = std::u16string(text.substr(start, end - start));
      i = end;
    }
    if (term.Text.empty()) continue;
    const auto same = [&term](const TQueryTerm& other) { return other.Text == term.Text && other.Excluded == term.Excluded; };
    if (std::find_if(FTerms.begin(), FTerms.end(), same) != FTerms.end()) continue;
    if (FTerms.size() == MaxTerms) {
      throw TQueryError("Search.Message.TooManyWords",
                        "The query has more than " + std::to_string(MaxTerms) + " words; search for fewer.");
    }
    FTerms.push_back(std::move(term));
  }
  if (Wanted().empty()) {
    throw TQueryError("Search.Message.NoWords", "The query has no word to find.");
  }
}

std::vector<std::u16string> TSearchQuery::Wanted() const {
  std::vector<std::u16string> wanted;
  for (const TQueryTerm& term : FTerms) {
    if (!term.Excluded) wanted.push_back(term.Text);
  }
  return wanted;
}

std::u16string TSearchQuery::IndexExpression() const {
  std::u16string expression;
  for (const TQueryTerm& term : FTerms) {
    if (term.Excluded) continue;
    // Where each character starts.
    std::vector<size_t> starts;
    for (size_t i = 0; i < term.Text.size(); ++i) {
      if (!IsLowSurrogate(term.Text[i]) || i == 0 || !IsHighSurrogate(term.Text[i - 1])) starts.push_back(i);
    }
    starts.push_back(term.Text.size());
    // One or two characters are left to the look at the text.
    if (starts.size() < 4) continue;
    // A few of the term's runs of three characters, spread over it, find every section that holds
    // it and few others; the text of those is looked at for the term itself.
    const size_t runs = starts.size() - 3;
    const size_t taken = std::min(runs, MaxRunsPerTerm);
    for (size_t k = 0; k < taken; ++k) {
      const size_t run = taken == 1 ? 0 : k * (runs - 1) / (taken - 1);
      if (!expression.empty()) expression += u" AND ";
      expression += Quoted(std::u16string_view(term.Text).substr(starts[run], starts[run + 3] - starts[run]));
    }
  }
  return expression;
}

}  // namespace pevrana::search
