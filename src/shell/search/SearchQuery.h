// What the reader types into a search, read as words: every plain word must occur, a "quoted
// phrase" must occur as written, a word or phrase after "-" must not occur. Nothing else in the
// text has a meaning of its own: quotes inside a word, asterisks, NEAR, AND, OR, NOT, parentheses
// and colons are characters to find like any other.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pevrana::search {

struct TQueryTerm {
  std::u16string Text;  // folded for search (see FoldForSearch), white space runs as one space
  bool Excluded = false;
};

// A query that cannot be searched for; Key names its message in the language files.
class TQueryError : public std::runtime_error {
 public:
  TQueryError(const char* Key, const std::string& Message) : std::runtime_error(Message), FKey(Key) {}
  const char* Key() const { return FKey; }

 private:
  const char* FKey;
};

class TSearchQuery {
 public:
  // A query may name at most this many different words and phrases.
  static constexpr size_t MaxTerms = 32;
  // The most runs of three characters of one term that the index is asked for.
  static constexpr size_t MaxRunsPerTerm = 8;

  // Reads the query; raises TQueryError when it has no word to find (it is empty, or every word
  // is excluded) or more than MaxTerms words.
  explicit TSearchQuery(std::u16string_view Text);

  const std::vector<TQueryTerm>& Terms() const { return FTerms; }
  // The words and phrases that must occur.
  std::vector<std::u16string> Wanted() const;

  // The full-text query that finds the sections which may hold the wanted terms that the index
  // can find (those of three characters or more; the index knows nothing shorter): some of the
  // runs of three characters of each, every one a quoted string (double
  // quotes doubled), so that no text of the reader is read as query syntax, joined by AND. The
  // sections found must still be looked at for the terms themselves. Empty when no wanted term is
  // long enough.
  std::u16string IndexExpression() const;

 private:
  std::vector<TQueryTerm> FTerms;
};

}  // namespace pevrana::search
