// viewer-timings: how fast the viewer starts, opens and reloads documents of 4 KB to 20 MB, each
// next to its limit measured in the same run: a bare WebKitGTK view loading the exported page of
// the same document, and the conversion time plus the watcher's 100 ms pause before it
// reconverts; and how soon after its conversion the first screen of a 50 MB document shows. Runs under a virtual display (it starts itself under xvfb-run when DISPLAY is
// unset).
//
//   viewer-timings CORPUS.md [LARGEST-SIZE-IN-BYTES]
#include <unistd.h>

#include <algorithm>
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
// The document whose first screen is timed from the end of its conversion, and the goal.
constexpr size_t FirstScreenSize = 50 * MiB;
constexpr double FirstScreenMs = 1000.0;
// The goals: start and open within this factor of the bare view; reload within conversion, pause
// and slack for documents up to SmallDocument, and within LargeReloadFactor of that above.
constexpr double StartFactor = 1.3;
constexpr double ReloadPauseMs = 100.0;
constexpr double ReloadSlackMs = 50.0;
constexpr size_t SmallDocument = 2 * MiB;
constexpr double LargeReloadFactor = 1.5;
// How often the documents are timed (the median counts): big ones are started once.
constexpr int SmallStarts = 3;
constexpr int SmallRounds = 5;
constexpr int BigRounds = 3;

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

// Runs this program as a probe with Arguments (the probe's kind, its folder or page, the document);
// gives the time to its "painted" line as "start" and the steps it timed itself, and passes on
// the report of a start that stalled.
TTimes RunProbe(const std::string& Self, const std::vector<std::string>& Arguments) {
  std::string command = "'" + Self + "'";
  for (const std::string& argument : Arguments) command += " '" + argument + "'";
  TTimes times;
  const auto begun = TClock::now();
  FILE* probe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (probe == nullptr) return times;
  char line[1024];  // room for the report of a stalled start
  while (std::fgets(line, sizeof line, probe) != nullptr) {
    const std::string text(line);
    if (text.rfind("stalled", 0) == 0) {
      std::cout << command.substr(Self.size() + 2) << ": " << text << std::flush;
      continue;
    }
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

// Runs a probe Starts times: the first also times its Rounds of steps; "start" is the median of
// the starts.
TTimes RunProbes(const std::string& Self, std::vector<std::string> Arguments, int Starts, int Rounds) {
  std::vector<std::string> first = Arguments;
  first.push_back(std::to_string(Rounds));
  TTimes times = RunProbe(Self, first);
  std::vector<double> starts;
  if (times["start"]) starts.push_back(*times["start"]);
  Arguments.push_back("0");
  for (int i = 1; i < Starts; ++i) {
    if (const auto start = RunProbe(Self, Arguments)["start"]) starts.push_back(*start);
  }
  std::sort(starts.begin(), starts.end());
  times["start"] = starts.empty() ? std::nullopt : std::optional<double>(starts[starts.size() / 2]);
  return times;
}

std::string Ms(double Value) { return std::to_string(static_cast<long>(Value + 0.5)); }

std::string Ratio(double Value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", Value);
  return text;
}

std::string SizeName(size_t Size) {
  return Size >= MiB ? std::to_string(Size / MiB) + " MB" : std::to_string(Size / KiB) + " KB";
}

// One line: the document, what was timed, the viewer's time, the time it is measured against,
// the ratio, and whether the goal (within Factor times the base) holds.
void PrintLine(size_t Size, const char* What, std::optional<double> Viewer, std::optional<double> Base,
               double Factor, const std::string& BaseIs) {
  char line[200];
  const bool measured = Viewer && Base && *Base > 0;
  std::snprintf(line, sizeof line, "%-6s %-11s %10s %10s %7s  %4.1fx %-4s %s", SizeName(Size).c_str(), What,
                Viewer ? Ms(*Viewer).c_str() : "never", Base ? Ms(*Base).c_str() : "never",
                measured ? Ratio(*Viewer / *Base).c_str() : "-", Factor,
                measured && *Viewer <= *Base * Factor ? "yes" : "NO", BaseIs.c_str());
  std::cout << line << std::endl;
}

void PrintSize(size_t Size, double Conversion, TTimes& Bare, TTimes& Viewer) {
  const double reloadFactor = Size <= SmallDocument ? 1.0 : LargeReloadFactor;
  const double reloadBase = Conversion + ReloadPauseMs + ReloadSlackMs;
  const std::string reloadIs =
      "conversion " + Ms(Conversion) + " + pause " + Ms(ReloadPauseMs) + " + " + Ms(ReloadSlackMs);
  for (const char* step : {"start", "open"}) {
    PrintLine(Size, step, Viewer[step], Bare[step], StartFactor, "bare view");
  }
  PrintLine(Size, "append", Viewer["append"], reloadBase, reloadFactor, reloadIs);
  PrintLine(Size, "first word", Viewer["first-word"], reloadBase, reloadFactor, reloadIs);
}

fs::path DocumentPath(const fs::path& Folder, size_t Size) {
  return Folder / ("doc-" + SizeName(Size).substr(0, SizeName(Size).find(' ')) + ".md");
}

// The first screen of the biggest document, timed from the end of its conversion.
void MeasureFirstScreen(const std::string& Self, const std::string& Corpus, const fs::path& Folder) {
  const fs::path document = DocumentPath(Folder, FirstScreenSize);
  WriteText(document, DocumentOfSize(Corpus, FirstScreenSize));
  TTimes viewer = RunProbe(Self, {"--probe-first-screen", PEVRANA_APP_SOURCE_DIR "/", document.string()});
  PrintLine(FirstScreenSize, "1st screen", viewer["first-screen"], FirstScreenMs, 1.0, "after the conversion's end");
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
            << "round trip); 1st screen: the same from the end of the conversion; open: the document\n"
            << "opened again in the running window (the bare view loads its exported page again);\n"
            << "reload: the file written to the page showing the new word, painted; each step starts\n"
            << "once the page's frames come at once again. Each viewer time\n"
            << "stands next to the time it is measured against (the bare view's, the conversion plus\n"
            << "the watcher's pause plus 50 ms, or one second), their ratio, and the goal: the ratio\n"
            << "at most the factor shown. Small documents: medians of "
            << SmallStarts << " starts\nand " << SmallRounds << " rounds of the other steps; big ones: one start and " << BigRounds
            << " rounds.\n\n"
            << "size   measure         viewer   measured    ratio  goal      against\n";
  for (const size_t size : Sizes) {
    if (size > Largest) break;
    const std::string text = DocumentOfSize(corpus, size);
    const fs::path document = DocumentPath(folder, size);
    const fs::path page = fs::path(document).replace_extension(".html");
    WriteText(document, text);
    const std::string exportCommand = "'" PEVRANA_PROGRAM "' --export-html '" + page.string() + "' '" +
                                      document.string() + "' >/dev/null 2>&1";
    if (std::system(exportCommand.c_str()) != 0) {
      std::cerr << "viewer-timings: the export of " << document << " failed\n";
      return 1;
    }
    const double conversion = ConversionMs(text + "\n" + pevrana::bench::AppendedWord + "\n");
    const int starts = size <= SmallDocument ? SmallStarts : 1;
    const int rounds = size <= SmallDocument ? SmallRounds : BigRounds;
    TTimes bare = RunProbes(Self, {"--probe-bare", page.string()}, starts, rounds);
    TTimes viewer = RunProbes(Self, {"--probe-viewer", PEVRANA_APP_SOURCE_DIR "/", document.string()}, starts, rounds);
    PrintSize(size, conversion, bare, viewer);
  }
  if (FirstScreenSize <= Largest) MeasureFirstScreen(Self, corpus, folder);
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

namespace {

// The number of rounds a probe was given, or nothing.
std::optional<int> Rounds(const std::string& Text) {
  char* end = nullptr;
  const long rounds = std::strtol(Text.c_str(), &end, 10);
  if (end == Text.c_str() || *end != '\0' || rounds < 0) return std::nullopt;
  return static_cast<int>(rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "--probe-bare" && Rounds(arguments[2])) {
    return pevrana::bench::ProbeBareView(arguments[1], *Rounds(arguments[2]));
  }
  if (arguments.size() == 3 && arguments[0] == "--probe-first-screen") {
    return pevrana::bench::ProbeFirstScreen(arguments[1], arguments[2]);
  }
  if (arguments.size() == 4 && arguments[0] == "--probe-viewer" && Rounds(arguments[3])) {
    return pevrana::bench::ProbeViewer(arguments[1], arguments[2], *Rounds(arguments[3]));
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
