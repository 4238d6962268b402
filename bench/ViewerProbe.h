// The two sides that viewer-timings measures, each run in a process of its own: the viewer's
// window (TfrmMain) and a bare WebKitGTK view loading the exported page of the same document.
// Each prints "painted" as soon as the first screen of the document is painted (the parent times
// that line from the moment it started the process), then one line "NAME MILLISECONDS" for each
// step it times itself, the median of its rounds ("open", "append", "first-word"; "timeout"
// instead of a number when a step took longer than allowed). With no rounds it ends after the
// first paint.
#pragma once

#include <string>

namespace pevrana::bench {

// Opens File in the viewer's window at start; then opens it again, appends a word to it and
// changes its first word, Rounds times each, timing each until the page shows it (the median
// is reported).
int ProbeViewer(const std::string& AppFolder, const std::string& File, int Rounds);

// Opens File in the viewer's window at start and reports "first-screen": the time from the end
// of its conversion to the first paint of the page showing its start. File is long enough to
// convert on the window's worker thread.
int ProbeFirstScreen(const std::string& AppFolder, const std::string& File);

// Loads the standalone page PageFile in a bare view, then loads it again Rounds times, timed.
int ProbeBareView(const std::string& PageFile, int Rounds);

// The word appended to the document and the word its first word becomes.
inline constexpr const char* AppendedWord = "zqxappended";
inline constexpr const char* ChangedWord = "zqxchanged";

}  // namespace pevrana::bench
