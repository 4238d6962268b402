/*
 * Runs one search from the command line and prints each hit as a line of text. RunSearchCommand
 * checks the arguments, the folder and the query before it opens the index, so a mistake in one of
 * them ends the run with the index untouched. It then updates the index, searches it, has
 * LineOfMatch find each hit's line in the file, and prints what LineOf makes of it. Hits go to Out
 * and messages to Errors, so the two can be redirected apart.
 */
#include "shell/search/SearchCommand.h"

#include <charconv>
#include <filesystem>

#include "settings/AppSettings.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "shell/search/SearchIndex.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

// AppendShown would turn the escape character into a space, so LineOf adds these two to the line
// directly.
constexpr const char* MarkStart = "\x1b[1;31m";
constexpr const char* MarkEnd = "\x1b[0m";

struct TArguments {
  std::string Query;
  std::string Folder = ".";
  // 0 means that no --limit was given and asks for all hits; a 0 typed by the user is refused.
  size_t Limit = 0;
};

// Reads the arguments after "--search"; false when they are not QUERY [DIR] with "--limit N"
// anywhere among them.
bool ReadArguments(const std::vector<std::string>& Arguments, TArguments& Result) {
  std::vector<std::string> positional;
  for (size_t i = 1; i < Arguments.size(); ++i) {
    std::string limit;
    if (Arguments[i] == "--limit" && i + 1 < Arguments.size()) {
      limit = Arguments[++i];
    } else if (Arguments[i].rfind("--limit=", 0) == 0) {
      limit = Arguments[i].substr(8);
    } else {
      positional.push_back(Arguments[i]);
      continue;
    }
    // The whole value must be a number above zero: "10" passes, while "", "10x", "-5", "0" and a
    // number too large for size_t are refused.
    const auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), Result.Limit);
    if (error != std::errc() || end != limit.data() + limit.size() || Result.Limit == 0) return false;
  }
  if (positional.empty() || positional.size() > 2) return false;
  Result.Query = positional[0];
  if (positional.size() == 2) Result.Folder = positional[1];
  return true;
}

// A document's text may hold control characters, such as a terminal's escape sequences: each is
// shown as a space, so that nothing of the document speaks to the terminal.
void AppendShown(std::u16string_view Text, std::string& Line) {
  std::u16string shown(Text);
  for (char16_t& c : shown) {
    // Line breaks fall in the first range too, so a hit stays on one line.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = u' ';
  }
  Line += Utf16ToUtf8(shown);
}

std::string LineOf(const TSearchHit& Hit, int32_t Line, bool Mark) {
  std::string text;
  AppendShown(Utf8ToUtf16(Hit.Path), text);
  if (!Hit.PageName.empty()) {
    text += " (";
    AppendShown(Utf8ToUtf16(Hit.PageName), text);
    text += ")";
  }
  text += ":" + std::to_string(Line) + ": ";
  const std::u16string_view snippet = Hit.Snippet.Text;
  size_t done = 0;
  // Marks must come in order and without overlap, since done only moves forward. In "the cache"
  // with a mark from 4 to 9, "the " is added plain, "cache" is marked, and the rest is empty.
  for (const TMark& mark : Hit.Snippet.Marks) {
    AppendShown(snippet.substr(done, mark.Start - done), text);
    if (Mark) text += MarkStart;
    AppendShown(snippet.substr(mark.Start, mark.End - mark.Start), text);
    if (Mark) text += MarkEnd;
    done = mark.End;
  }
  AppendShown(snippet.substr(done), text);
  return text;
}

}  // namespace

int RunSearchCommand(const std::vector<std::string>& Arguments, const TSearchCommandOptions& Options,
                     std::ostream& Out, std::ostream& Errors) {
  const auto report = [&Errors](const std::string& Message) { Errors << "pevrana: " << Message << "\n"; };
  // The captions depend on this, so it comes before the arguments are read: the usage message
  // already needs one.
  TViewerStart start = StartViewer(Options.AppFolder, report);
  const TCaptionOf caption = [&start](const std::string& Key, const std::string& Default) {
    return CaptionOf(start.Language.get(), Key, Default);
  };
  TArguments arguments;
  if (!ReadArguments(Arguments, arguments)) {
    report(caption("Search.Message.Usage", "使い方: pevrana --search 検索語 [フォルダー] [--limit 件数]"));
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(arguments.Folder, error)) {
    report(FormatError(caption("Search.Message.NoFolder", "フォルダー「%s」がないため検索できません。"),
                       arguments.Folder, 0));
    return 2;
  }
  try {
    const TSearchQuery query(Utf8ToUtf16(arguments.Query));
    TIndexOptions options;
    options.Extensions = ExtensionsOf(caption, *start.Settings);
    options.CacheFolder = Options.CacheFolder;
    TSearchIndex index(arguments.Folder, std::move(options));
    const TUpdateResult update = index.Update();
    // An incomplete update is only reported; the search goes on with what the index holds, and the
    // return value does not show it.
    if (!update.Complete) {
      report(FormatError(caption("Search.Message.Incomplete",
                                 "検索インデックスが不完全なため、見つからない文書があるかもしれません。%s"),
                         update.Problem, 0));
    }
    const TSearchResult result = index.Search(query, arguments.Limit);
    const std::vector<std::u16string> wanted = query.Wanted();
    for (const TSearchHit& hit : result.Hits) {
      Out << LineOf(hit, LineOfMatch(index.Folder(), hit, wanted), Options.MarkMatches) << "\n";
    }
    Out.flush();
    return result.Hits.empty() ? 1 : 0;
  } catch (const TQueryError& failure) {
    // A query error brings its own caption key, so it is not worded as a failure of the index.
    report(caption(failure.Key(), failure.what()));
  } catch (const std::exception& failure) {
    report(FormatError(caption("Search.Message.IndexFailed", "検索インデックスを使えません。%s"), failure.what(), 0));
  }
  return 2;
}

}  // namespace pevrana::search
