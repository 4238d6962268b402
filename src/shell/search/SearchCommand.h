// "pevrana --search QUERY [DIR]": the folder's index brought up to date and the matches printed,
// one line each, without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pevrana::search {

struct TSearchCommandOptions {
  std::string AppFolder;     // the application data (language files), with a trailing "/"
  std::string CacheFolder;   // empty: the index's usual place
  bool MarkMatches = false;  // marks the words found for a terminal (bold, in colour)
};

// Runs the search that Arguments (from "--search" on) ask for: prints "PATH:LINE: snippet" per
// match to Out, best first, PATH relative to the folder (a PukiWiki page's name follows it in
// parentheses), and problems in words to Errors. Returns 0 when something matched, 1 when
// nothing did, 2 on an error (the grep convention).
int RunSearchCommand(const std::vector<std::string>& Arguments, const TSearchCommandOptions& Options,
                     std::ostream& Out, std::ostream& Errors);

}  // namespace pevrana::search
