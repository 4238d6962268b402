// viewer-timings: how fast the viewer starts, opens and reloads documents of 4 KB to 20 MB, each
// next to its limit measured in the same run: a bare WebKitGTK view loading the exported page of
// the same document, and the conversion time plus the watcher's 100 ms pause before it
// reconverts. Runs under a virtual display (it starts itself under xvfb-run when DISPLAY is
// unset).
//
//   viewer-timings CORPUS.md [LARGEST-SIZE-IN-BYTES]
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ViewerProbe.h"
#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "text/Utf.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;
using TTimes = std::map<std::string, std::optional<double>>;

namespace {

constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * KiB;
constexpr size_t Sizes[] = {4 * KiB, 2 * MiB, 5 * MiB, 20 * MiB};
// The goals: start and open within this factor of the bare view; reload within conversion, pause
// and slack for documents up to SmallDocument, and within LargeReloadFactor of that above.
constexpr double StartFactor = 1.3;
constexpr double ReloadPauseMs = 100.0;
constexpr double ReloadSlackMs = 50.0;
constexpr size_t SmallDocument = 2 * MiB;
constexpr double LargeReloadFactor = 1.5;

std::string ReadText(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

// The corpus repeated or cut (at a line end) to about Size bytes.
std::string DocumentOfSize(const std::string& Corpus, size_t Size) {
  std::string text;
  while (text.size() < Size) text += Corpus + "\n";
  const size_t cut = text.rfind('\n', Size);
  text.resize(cut == std::string::npos ? Size : cut + 1);
  return text;
}

// Milliseconds the viewer's converter takes for Text.
double ConversionMs(const std::string& Text) {
  const std::u16string wide = pevrana::Utf8ToUtf16(Text);
  auto converter = pevrana::CreateConverter(pevrana::TNotation::Markdown);
  converter->SetGiveIdToHeader(true);
  const auto start = TClock::now();
  [[maybe_unused]] const std::u16string html = converter->WikiToHtml(wide);
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Runs this program as a probe with Arguments; gives the time to its "painted" line as "start"
// and the steps it timed itself.
TTimes RunProbe(const std::string& Self, const std::vector<std::string>& Arguments) {
  std::string command = "'" + Self + "'";
  for (const std::string& argument : Arguments) command += " '" + argument + "'";
  TTimes times;
  const auto begun = TClock::now();
  FILE* probe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (probe == nullptr) return times;
  char line[256];
  while (std::fgets(line, sizeof line, probe) != nullptr) {
    const std::string text(line);
    if (text.rfind("painted", 0) == 0) {
      times["start"] = std::chrono::duration<double, std::milli>(TClock::now() - begun).count();
      continue;
    }
    const size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    const std::string value = text.substr(space + 1);
    times[text.substr(0, space)] =
        value.rfind("timeout", 0) == 0 ? std::nullopt : std::optional<double>(std::stod(value));
  }
  ::pclose(probe);
  return times;
}

std::string Cell(std::optional<double> Ms) {
  char text[32];
  if (!Ms) return "    never";
  std::snprintf(text, sizeof text, "%9.0f", *Ms);
  return text;
}

// "ratio goal" for a measured time against its limit.
std::string Verdict(std::optional<double> Ms, double Limit, double Factor) {
  char text[48];
  if (!Ms) return "   -    no ";
  std::snprintf(text, sizeof text, "%5.2fx %s", *Ms / Limit, *Ms <= Limit * Factor ? "yes" : "NO ");
  return text;
}

std::string SizeName(size_t Size) {
  return Size >= MiB ? std::to_string(Size / MiB) + " MB" : std::to_string(Size / KiB) + " KB";
}

void PrintRow(size_t Size, double Conversion, TTimes& Bare, TTimes& Viewer) {
  const double startLimit = Bare["start"].value_or(0);
  const double openLimit = Bare["open"].value_or(0);
  const double reloadLimit = Conversion + ReloadPauseMs + ReloadSlackMs;
  const double reloadFactor = Size <= SmallDocument ? 1.0 : LargeReloadFactor;
  std::cout << SizeName(Size) << "\t" << Cell(Conversion) << "\t| start " << Cell(Bare["start"])
            << Cell(Viewer["start"]) << " " << Verdict(Viewer["start"], startLimit, StartFactor)
            << "\t| open " << Cell(Bare["open"]) << Cell(Viewer["open"]) << " "
            << Verdict(Viewer["open"], openLimit, StartFactor) << "\t| reload limit "
            << Cell(reloadLimit * reloadFactor) << " append " << Cell(Viewer["append"]) << " "
            << Verdict(Viewer["append"], reloadLimit, reloadFactor) << " first word "
            << Cell(Viewer["first-word"]) << " " << Verdict(Viewer["first-word"], reloadLimit, reloadFactor)
            << "\n";
}

int Measure(const std::string& Self, const fs::path& Corpus, size_t Largest) {
  const std::string corpus = ReadText(Corpus);
  if (corpus.empty()) {
    std::cerr << "viewer-timings: cannot read the corpus " << Corpus << "\n";
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / ("pevrana-viewer-timings-" + std::to_string(::getpid()));
  fs::create_directories(folder / "config");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  std::cout << "Cores: " << std::thread::hardware_concurrency() << "\n"
            << "Times in ms. start: process launch to the first paint of the document's first screen\n"
            << "(its element holds a paragraph, heading or list item, then a requestAnimationFrame\n"
            << "round trip); open: the document opened again in the running window (the bare view\n"
            << "loads its exported page again); reload: the file written to the page showing the\n"
            << "new word, painted. Each viewer time is followed by its ratio to its limit and\n"
            << "whether the goal holds (start and open within " << StartFactor
            << "x the bare view;\nreload within conversion + " << ReloadPauseMs << " + "
            << ReloadSlackMs << " ms, " << LargeReloadFactor << "x that above 2 MB).\n\n"
            << "size\tconvert\t| start   bare   viewer ratio goal\t| open   bare   viewer ratio goal"
            << "\t| reload ...\n";
  for (const size_t size : Sizes) {
    if (size > Largest) break;
    const std::string text = DocumentOfSize(corpus, size);
    const fs::path document = folder / ("doc-" + SizeName(size).substr(0, SizeName(size).find(' ')) + ".md");
    const fs::path page = fs::path(document).replace_extension(".html");
    WriteText(document, text);
    const std::string exportCommand = "'" PEVRANA_PROGRAM "' --export-html '" + page.string() + "' '" +
                                      document.string() + "' >/dev/null 2>&1";
    if (std::system(exportCommand.c_str()) != 0) {
      std::cerr << "viewer-timings: the export of " << document << " failed\n";
      return 1;
    }
    const double conversion = ConversionMs(text + "\n" + pevrana::bench::AppendedWord + "\n");
    TTimes bare = RunProbe(Self, {"--probe-bare", page.string()});
    TTimes viewer = RunProbe(Self, {"--probe-viewer", PEVRANA_APP_SOURCE_DIR "/", document.string()});
    PrintRow(size, conversion, bare, viewer);
  }
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}

// Starts this program again under a virtual display.
int UnderVirtualDisplay(int argc, char** argv) {
  std::vector<char*> arguments = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                  const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
  arguments.insert(arguments.end(), argv, argv + argc);
  arguments.push_back(nullptr);
  ::execvp("xvfb-run", arguments.data());
  std::perror("viewer-timings: xvfb-run");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "--probe-bare") {
    return pevrana::bench::ProbeBareView(arguments[1]);
  }
  if (arguments.size() == 3 && arguments[0] == "--probe-viewer") {
    return pevrana::bench::ProbeViewer(arguments[1], arguments[2]);
  }
  if (arguments.empty() || arguments.size() > 2) {
    std::cerr << "Usage: viewer-timings CORPUS.md [LARGEST-SIZE-IN-BYTES]\n";
    return 1;
  }
  if (std::getenv("DISPLAY") == nullptr) return UnderVirtualDisplay(argc, argv);
  size_t largest = SIZE_MAX;
  if (arguments.size() == 2) {
    char* end = nullptr;
    largest = std::strtoull(arguments[1].c_str(), &end, 10);
    if (end == arguments[1].c_str() || *end != '\0') {
      std::cerr << "viewer-timings: the largest size is a number of bytes, not \"" << arguments[1] << "\"\n";
      return 1;
    }
  }
  return Measure(fs::read_symlink("/proc/self/exe").string(), arguments[0], largest);
}
