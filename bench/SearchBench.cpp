// The folder search index against the work it saves: writes a tree of documents (Markdown and
// PukiWiki, some Japanese) and reports, measured in the same run, building the index as a
// multiple of converting the documents once, a query against a full scan by grep, the peak memory
// of indexing, the index's size against the text's and the time to index one saved document.
//   search-bench [--documents N] [--keep DIR]
// The tree and the index go into a temporary folder, removed afterwards unless --keep names one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentReader.h"
#include "shell/search/FolderDocuments.h"
#include "shell/search/SearchIndex.h"
#include "text/Utf.h"

namespace {

using namespace pevrana;
using Clock = std::chrono::steady_clock;

// The steady clock is unaffected by changes to the system's time, so a difference between two
// readings cannot go negative.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Words of made-up English, drawn by a Zipf-like law so that a few are common and most are rare.
class TWords {
 public:
  // The place of a word in FWords is its rank, which English() turns into how often the word is
  // drawn. Duplicates stay in the list, so a short word may hold several ranks and come up more
  // often than one rank alone would give.
  explicit TWords(std::mt19937& Random) : FRandom(Random) {
    // Syllables of a consonant, a vowel and now and then a closing consonant, as English has.
    const std::string consonants = "bcdfghjklmnprstvwyz";
    const std::string vowels = "aeiou";
    std::uniform_int_distribution<size_t> consonant(0, consonants.size() - 1);
    std::uniform_int_distribution<size_t> vowel(0, vowels.size() - 1);
    std::uniform_int_distribution<int> syllables(1, 4);
    for (int i = 0; i < 20000; ++i) {
      std::string word;
      for (int j = syllables(FRandom); j > 0; --j) {
        word += consonants[consonant(FRandom)];
        word += vowels[vowel(FRandom)];
        // Indices run from 0 to 18 and seven of them (0, 3, 6, 9, 12, 15, 18) divide by 3, so
        // about 37 % of syllables get a closing consonant.
        if (consonant(FRandom) % 3 == 0) word += consonants[consonant(FRandom)];
      }
      FWords.push_back(word);
    }
    const char* japanese[] = {"検索", "文書", "日本語", "東京", "設定", "表示", "変換", "見出し", "全文", "索引",
                              "ファイル", "フォルダー", "ページ", "テキスト", "です", "ます", "これは", "その",
                              "ために", "について", "形式", "読者", "速度", "記事", "編集", "保存"};
    for (const char* word : japanese) FJapanese.push_back(word);
  }
  const std::string& English() {
    // Rank r with probability about 1 / r.
    const double u = std::uniform_real_distribution<double>(0, 1)(FRandom);
    // Raising the word count N to a uniform u in [0, 1) spreads the ranks evenly on a logarithmic
    // scale. With N = 20000, u = 0.5 gives 141.4, cut to 141, so rank 140: half of all draws fall
    // among roughly the first 140 words. The minimum below guards the last index against rounding.
    const size_t rank = static_cast<size_t>(std::pow(static_cast<double>(FWords.size()), u)) - 1;
    return FWords[std::min(rank, FWords.size() - 1)];
  }
  // Unlike English(), this draws evenly: each of the 26 words has the same chance, so a Japanese
  // document of some length holds nearly all of them.
  const std::string& Japanese() { return FJapanese[std::uniform_int_distribution<size_t>(0, FJapanese.size() - 1)(FRandom)]; }
  const std::vector<std::string>& All() const { return FWords; }

 private:
  // The caller's generator, not a copy: main draws the document sizes from the same one, so
  // adding, removing or moving any draw changes everything generated after it. It must outlive
  // this object.
  std::mt19937& FRandom;
  std::vector<std::string> FWords;
  std::vector<std::string> FJapanese;
};

std::string Sentence(TWords& Words, bool Japanese, int Length) {
  std::string text;
  for (int i = 0; i < Length; ++i) {
    if (Japanese) {
      text += Words.Japanese();
    } else {
      // Only English words are separated. Japanese ones run together, so a reader of the text has
      // to find the word boundaries itself.
      if (i > 0) text += ' ';
      text += Words.English();
    }
  }
  return text + (Japanese ? "。" : ".");
}

// A document of about Size bytes in the notation, with headings, lists, a table and code.
std::string Document(TWords& Words, bool Pukiwiki, bool Japanese, size_t Size) {
  std::string text;
  int section = 0;
  // Size is a lower bound, tested before each section and each paragraph. The text therefore
  // overshoots by what was begun last, and a Size of 0 gives an empty document.
  while (text.size() < Size) {
    text += (Pukiwiki ? "*" : "# ") + Sentence(Words, Japanese, 3) + "\n";
    for (int paragraph = 0; paragraph < 3 && text.size() < Size; ++paragraph) {
      text += Sentence(Words, Japanese, 40) + "\n" + Sentence(Words, Japanese, 30) + "\n\n";
    }
    // The remainders stagger the extras: lists come in sections 0, 3, 6, tables in 1, 5, 9 and
    // code blocks, for Markdown only, in 2, 7, 12. The first section thus has a list even in the
    // shortest document.
    if (section % 3 == 0) {
      for (int item = 0; item < 4; ++item) text += (Pukiwiki ? "-" : "- ") + Sentence(Words, Japanese, 6) + "\n";
      text += "\n";
    }
    if (section % 4 == 1) {
      text += Pukiwiki ? "|" + Words.English() + "|" + Words.English() + "|\n" : "| a | b |\n|---|---|\n| " + Words.English() + " | " + Words.English() + " |\n";
      text += "\n";
    }
    if (section % 5 == 2 && !Pukiwiki) text += "```\nint " + Words.English() + " = 42;\n```\n\n";
    ++section;
  }
  return text;
}

// Writes each byte as two upper-case hex digits, so "Page0" becomes "5061676530". The loop
// variable is unsigned because a negative char, as in UTF-8 text, would index outside the digits.
std::string HexName(const std::string& Name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : Name) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

struct TChildRun {
  double Seconds;
  double PeakMegabytes;  // the most resident memory
};

// Runs Work in a child process, so that its peak memory is its own.
TChildRun RunInChild(const std::function<void()>& Work) {
  // Output still buffered here would be copied into the child by the fork and printed twice.
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Work acts on the child's copy of memory, so nothing it changes there reaches the parent;
    // results come back only through files and printed lines. Its local objects are destroyed
    // before it returns, so their clean-up is part of the measured time.
    Work();
    // _exit does not flush stdio buffers, so without this flush the lines that Work printed could
    // be lost.
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child. The total that getrusage keeps for children would
  // report the largest of them all, and the converting and indexing peaks could not be told apart.
  // Linux counts ru_maxrss in kilobytes, so 204800 becomes 200 MB.
  wait4(child, &status, 0, &usage);
  return {SecondsSince(start), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::uintmax_t IndexBytes(const std::filesystem::path& File) {
  std::uintmax_t size = 0;
  std::error_code error;
  for (const char* suffix : {"", "-wal"}) {
    // The overload with an error code does not throw, so a file that does not exist simply adds
    // nothing to the sum.
    const std::uintmax_t part = std::filesystem::file_size(File.string() + suffix, error);
    if (!error) size += part;
  }
  return size;
}

double TimeQuery(search::TSearchIndex& Index, const std::u16string& Query, size_t Limit, size_t& Hits) {
  const search::TSearchQuery query(Query);
  constexpr int Runs = 20;
  // This first search supplies the hit count and warms the caches; it lies outside the timing, as
  // does building the query. The result is the mean of the runs after it.
  Hits = Index.Search(query, Limit).Hits.size();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < Runs; ++i) Index.Search(query, Limit);
  return SecondsSince(start) / Runs;
}

}  // namespace

int main(int argc, char** argv) {
  size_t documents = 10000;
  std::filesystem::path keep;
  // Options are read in pairs of name and value. An unknown name is skipped together with its
  // value, and a last argument without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--documents") documents = std::stoul(argv[i + 1]);
    if (std::string(argv[i]) == "--keep") keep = argv[i + 1];
  }
  std::filesystem::path root = keep;
  if (root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pevrana-search-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the name of the new folder
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    root = pattern;
  }
  const std::filesystem::path tree = root / "tree";
  const std::filesystem::path cache = root / "cache";
  // A folder given with --keep may hold an earlier run. Its documents would mix with the new ones,
  // and an index already there would spoil the time for building one from nothing.
  std::filesystem::remove_all(tree);
  std::filesystem::remove_all(cache);

  // The fixed seed makes the same build write the same tree again for the same number of
  // documents.
  std::mt19937 random(20270103);
  TWords words(random);
  std::uintmax_t textBytes = 0;
  for (size_t i = 0; i < documents; ++i) {
    // Of every ten documents, three are PukiWiki, and one of each notation is Japanese. Document
    // 12, for example, is Japanese PukiWiki and goes to part12/wiki/506167653132.txt.
    const bool pukiwiki = i % 10 < 3;
    const bool japanese = i % 10 == 2 || i % 10 == 7;
    const size_t size = 4000 + static_cast<size_t>(std::uniform_int_distribution<int>(0, 12000)(random));
    const std::string text = Document(words, pukiwiki, japanese, size);
    std::filesystem::path file = tree / ("part" + std::to_string(i % 20));
    file /= pukiwiki ? "wiki/" + HexName("Page" + std::to_string(i)) + ".txt" : "doc" + std::to_string(i) + ".md";
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(file, std::ios::binary) << text;
    textBytes += text.size();
  }
  std::printf("Tree: %zu documents, %.1f MB (Markdown and PukiWiki, a fifth Japanese)\n", documents,
              static_cast<double>(textBytes) / 1e6);

  // Converting every document once, as opening each in the viewer would.
  const std::vector<search::TFolderDocument> list = search::FolderDocuments(tree);
  const TChildRun converting = RunInChild([&] {
    for (const search::TFolderDocument& document : list) {
      const std::unique_ptr<TWikiConverter> converter = CreateConverter(document.Notation);
      converter->SetGiveIdToHeader(true);
      const std::u16string html = converter->WikiToHtml(ReadDocumentText((tree / document.Path).string()).Text);
      if (html.empty()) std::printf("empty page\n");
    }
  });
  std::printf("Converting each document once: %.2f s\n", converting.Seconds);

  search::TIndexOptions options;
  options.CacheFolder = cache;
  const TChildRun indexing = RunInChild([&] {
    search::TSearchIndex index(tree, options);
    const search::TUpdateResult update = index.Update();
    std::printf("(%zu documents read, complete: %s)\n", update.Read, update.Complete ? "yes" : "no");
  });
  std::printf("Building the index: %.2f s, %.2f times converting (goal at most 1.5)\n", indexing.Seconds,
              indexing.Seconds / converting.Seconds);
  std::printf("Peak memory: converting %.0f MB, indexing %.0f MB (goal under 200 MB)\n", converting.PeakMegabytes,
              indexing.PeakMegabytes);

  // Opened only after the indexing child has ended, over the same cache folder, since the child's
  // own object never existed in this process.
  search::TSearchIndex index(tree, options);
  const std::uintmax_t indexBytes = IndexBytes(index.File());
  std::printf("Index size: %.1f MB, %.2f times the text's %.1f MB\n", static_cast<double>(indexBytes) / 1e6,
              static_cast<double>(indexBytes) / static_cast<double>(textBytes), static_cast<double>(textBytes) / 1e6);

  // Three words that occur together somewhere: taken from one document.
  const std::vector<std::string>& all = words.All();
  // Fixed ranks of the word list, from fairly common to rare: by the law in English(), each rank
  // is drawn about once in 410, 2000 and 8900 words.
  const std::string three = all[40] + " " + all[200] + " " + all[900];
  size_t hits = 0;
  const double querySeconds = TimeQuery(index, Utf8ToUtf16(three), 0, hits);
  std::printf("Query \"%s\": %.2f ms, %zu sections\n", three.c_str(), querySeconds * 1e3, hits);
  const double limitedSeconds = TimeQuery(index, Utf8ToUtf16(three), 50, hits);
  std::printf("The same, first 50: %.2f ms\n", limitedSeconds * 1e3);
  const Clock::time_point grepStart = Clock::now();
  const std::string grep = "grep -r -F -e '" + all[40] + "' -e '" + all[200] + "' -e '" + all[900] + "' '" +
                           tree.string() + "' > /dev/null";
  constexpr int GrepRuns = 3;
  for (int i = 0; i < GrepRuns; ++i) {
    // grep's exit code for finding nothing is positive here and does not end the run; only a
    // failure to start the command does.
    if (std::system(grep.c_str()) < 0) return 2;
  }
  const double grepSeconds = SecondsSince(grepStart) / GrepRuns;
  std::printf("grep -r -F over the tree: %.1f ms; the query is %.0f times faster (goal 50 or more)\n", grepSeconds * 1e3,
              grepSeconds / querySeconds);
  // The first query is a single character that the generated text holds only inside a longer word;
  // the others are one whole word and two words.
  for (const char* japanese : {"検", "東京", "日本語 索引"}) {
    const double seconds = TimeQuery(index, Utf8ToUtf16(japanese), 50, hits);
    std::printf("Query \"%s\" (first 50): %.2f ms, %zu sections\n", japanese, seconds * 1e3, hits);
  }

  // One document saved: the watcher's call, and the next opening's look over the folder.
  const std::string saved = list[list.size() / 2].Path;
  std::ofstream(tree / saved, std::ios::app) << "\nA new line with the word quetzalcoatl.\n";
  Clock::time_point start = Clock::now();
  index.UpdateDocument(saved);
  const double savedSeconds = SecondsSince(start);
  // A second change, made after UpdateDocument, so that the Update over the whole folder again
  // meets a document newer than its index entry.
  std::ofstream(tree / saved, std::ios::app) << "\nAnother line.\n";
  start = Clock::now();
  const search::TUpdateResult again = index.Update();
  const double rescanSeconds = SecondsSince(start);
  std::printf("One document saved: indexed alone in %.1f ms (goal under 100 ms); the whole folder looked over "
              "in %.1f ms (%zu read)\n", savedSeconds * 1e3, rescanSeconds * 1e3, again.Read);
  // The braces below destroy the second index at once, so closing it counts in the time too.
  start = Clock::now();
  { search::TSearchIndex reopened(tree, options); }
  std::printf("Opening the index (with its integrity check): %.1f ms\n", SecondsSince(start) * 1e3);

  if (std::getenv("SEARCH_BENCH_NO_BIG")) return 0;
  // A single document of 100 MB.
  const std::filesystem::path big = root / "big";
  std::filesystem::create_directories(big);
  {
    std::ofstream out(big / "big.md", std::ios::binary);
    std::uintmax_t written = 0;
    // The limit is 104857600 bytes, reached in about 1600 parts of at least 64 KiB, so this
    // process never holds the whole document. A part is Japanese when the bytes written so far
    // divide by 3, which makes the first one Japanese.
    while (written < (std::uintmax_t{100} << 20)) {
      const std::string part = Document(words, false, written % 3 == 0, 64 * 1024);
      out << part;
      written += part.size();
    }
  }
  const TChildRun bigRun = RunInChild([&] {
    search::TSearchIndex bigIndex(big, options);
    bigIndex.Update();
  });
  std::printf("A document of 100 MB: indexed in %.1f s, peak memory %.0f MB\n", bigRun.Seconds, bigRun.PeakMegabytes);

  if (keep.empty()) std::filesystem::remove_all(root);
  return 0;
}
