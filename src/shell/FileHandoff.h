// What becomes of a file of the document's folder that goes to the system's handler when the
// reader clicks a link to it: a picture goes at once, a file that runs a program (an executable,
// a launcher, a script) never goes, and any other file goes only once the reader has agreed.
#pragma once

#include <string>

namespace pevrana {

enum class TFileHandoff {
  Picture,  // opened with the system's image viewer without asking
  Runnable, // refused: handing it over would run what the document's author wrote
  Ask,      // handed over once the reader agrees
};

struct TFileHandoffInfo {
  TFileHandoff Kind = TFileHandoff::Runnable;
  std::string ContentType;  // as the system's handler sees it
  std::string Program;      // the name of the program that opens it; empty when none is set
};

// How the file at Path (a real path) may go to the system; a file that cannot be examined counts
// as runnable.
TFileHandoffInfo HandoffOfFile(const std::string& Path);

}  // namespace pevrana
