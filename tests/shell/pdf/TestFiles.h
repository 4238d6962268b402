// Helpers of the PDF export tests: a scratch folder, sample PDFs and the poppler tools.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pevrana::testing {

// A fresh folder that is removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }

 private:
  std::filesystem::path FPath;
};

struct SamplePage {
  double Width;
  double Height;
  std::string Body;  // one line of text near the middle of the page
  int Rotate = 0;    // /Rotate of the page, in degrees
};

// Writes a PDF with the given pages, drawn with cairo like a printed web page.
void WriteSamplePdf(const std::filesystem::path& File, const std::vector<SamplePage>& Pages);

std::string ReadFile(const std::filesystem::path& File);
void WriteFile(const std::filesystem::path& File, const std::string& Content);

// Runs a shell command and gives its standard output; an exit status other than 0 gives an empty
// text and sets Failed.
std::string RunCommand(const std::string& Command, bool* Failed = nullptr);
std::string Quoted(const std::filesystem::path& File);

// The names of the files in Folder.
std::vector<std::string> FileNames(const std::filesystem::path& Folder);

}  // namespace pevrana::testing
