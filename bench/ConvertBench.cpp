// Converter throughput on real-world corpora, and on a document of one caption repeated, in bytes
// of source per second.
//   PEVRANA_BENCH_CORPUS_DIR  folder holding markdown-corpus.md and pukiwiki-corpus.txt
//                             (default: ../shared/bench beside the source tree)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "markdown/MarkdownConverter.h"
#include "plugins/PluginFolder.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "text/Utf.h"

namespace {

using namespace pevrana;

// A variable that is set but empty still wins over the default: the corpus names then resolve
// against the current directory.
std::filesystem::path CorpusFolder() {
  if (const char* folder = std::getenv("PEVRANA_BENCH_CORPUS_DIR")) return folder;
  return std::filesystem::path(PEVRANA_SOURCE_DIR) / ".." / "shared" / "bench";
}

std::string ReadCorpus(const char* name) {
  // Binary mode keeps line ends as stored, so the size counted later is the file's own.
  std::ifstream stream(CorpusFolder() / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

template <typename TConverter>
void ConvertCorpus(benchmark::State& state, const char* name, const TWikiPluginTable* plugins) {
  const std::string bytes = ReadCorpus(name);
  // A file that cannot be opened reads as an empty string, so a missing and an empty corpus both
  // end here.
  if (bytes.empty()) {
    state.SkipWithError((std::string("corpus not found: ") + name).c_str());
    return;
  }
  // Timing starts with this loop, which leaves reading the corpus out but counts building a fresh
  // converter in each pass.
  for (auto _ : state) {
    // The whole road of a document: decoding, converting and encoding the page as UTF-8.
    TConverter converter;
    converter.SetGiveIdToHeader(true);
    converter.SetPlugins(plugins);
    const std::string html = Utf16ToUtf8(converter.WikiToHtml(DecodeText(bytes)));
    benchmark::DoNotOptimize(html.data());
  }
  // Counts source bytes, not HTML: 10 passes over 2,000,000 bytes give 20,000,000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// One caption written a million times (4 MB), as the viewer converts it: block by block in UTF-8.
template <typename TConverter>
void ConvertRepeatedCaptions(benchmark::State& state, const char* line) {
  std::u16string text;
  for (int i = 0; i < 1'000'000; ++i) text += Utf8ToUtf16(line);
  for (auto _ : state) {
    TConverter converter;
    converter.SetGiveIdToHeader(true);
    size_t size = 0;
    converter.WikiToHtmlUtf8(text, [&size](std::string_view piece) { size += piece.size(); });
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_MarkdownRepeatedCaptions(benchmark::State& state) { ConvertRepeatedCaptions<TMarkdownConverter>(state, "# a\n"); }
void BM_PukiwikiRepeatedCaptions(benchmark::State& state) { ConvertRepeatedCaptions<TPukiwikiConverter>(state, "* a\n"); }

void BM_Markdown(benchmark::State& state) { ConvertCorpus<TMarkdownConverter>(state, "markdown-corpus.md", nullptr); }

void BM_Pukiwiki(benchmark::State& state) {
  // Loaded before the timed loop, and kept in this local because the converters get only a pointer
  // to it.
  const TWikiPluginTable plugins = LoadPluginFolder(std::filesystem::path(PEVRANA_SOURCE_DIR) / "app" / "plugin");
  ConvertCorpus<TPukiwikiConverter>(state, "pukiwiki-corpus.txt", &plugins);
}

BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MarkdownRepeatedCaptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PukiwikiRepeatedCaptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Pukiwiki)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
