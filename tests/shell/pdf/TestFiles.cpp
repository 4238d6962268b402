/*
 * Gives PDF tests their working material: a scratch folder, sample PDFs, file access and shell
 * commands. A test can make the folder, write a PDF into it, run a tool on the quoted path and
 * compare the output. WriteSamplePdf works in two passes: cairo draws the pages to disk, then qpdf
 * reopens that file, alters it and hands the new bytes to WriteFile.
 */
#include "TestFiles.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <stdexcept>

namespace pevrana::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string Template = (fs::temp_directory_path() / "pevrana-pdf-XXXXXX").string();
  // mkdtemp writes the name it chose over the six X's, so Template holds the pattern before the
  // call and the folder's path after it.
  if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
  FPath = Template;
  // Open to other users, so that a test can run a step as another user.
  fs::permissions(FPath, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  std::error_code Ignored;
  // An entry is yielded before the iterator enters it, so a subfolder that lost its owner rights
  // gets them back before its contents are listed and later removed.
  for (const auto& Entry : fs::recursive_directory_iterator(FPath, Ignored)) {
    if (Entry.is_directory(Ignored))
      fs::permissions(Entry.path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
  }
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, Ignored);
  fs::remove_all(FPath, Ignored);
}

void WriteSamplePdf(const fs::path& File, const std::vector<SamplePage>& Pages) {
  cairo_surface_t* Surface =
      cairo_pdf_surface_create(File.c_str(), Pages.front().Width, Pages.front().Height);
  cairo_t* Context = cairo_create(Surface);
  for (const SamplePage& Page : Pages) {
    // The surface starts with the first page's size; each page sets its own before drawing, as
    // cairo requires.
    cairo_pdf_surface_set_size(Surface, Page.Width, Page.Height);
    // A page-filling background, as a page printed with backgrounds has.
    cairo_set_source_rgb(Context, 0.95, 0.97, 1.0);
    cairo_paint(Context);
    cairo_set_source_rgb(Context, 0, 0, 0);
    cairo_select_font_face(Context, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Context, 14);
    cairo_move_to(Context, 72, Page.Height / 2);
    cairo_show_text(Context, Page.Body.c_str());
    cairo_show_page(Context);
  }
  cairo_destroy(Context);
  cairo_surface_finish(Surface);
  // Finishing writes the last of the file, so the status is read after it, and before the surface
  // is given up.
  bool Good = cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(Surface);
  if (!Good) throw std::runtime_error("cairo could not write " + File.string());

  // Each page's content ends in a change of the coordinate system that it does not undo, as some
  // producers leave it; whatever is drawn over the page must not be moved by it.
  QPDF Pdf;
  Pdf.processFile(File.c_str());
  std::vector<QPDFPageObjectHelper> PdfPages = QPDFPageDocumentHelper(Pdf).getAllPages();
  for (size_t I = 0; I < Pages.size(); ++I) {
    // The false appends the stream after the page's own content. With its scale of 3, a later
    // drawing at (10, 20) would land at (30, 60) unless the state is restored first.
    PdfPages[I].addPageContents(Pdf.newStream("3 0 0 3 0 0 cm\n"), false);
    if (Pages[I].Rotate != 0) {
      PdfPages[I].getObjectHandle().replaceKey("/Rotate",
                                               QPDFObjectHandle::newInteger(Pages[I].Rotate));
    }
  }
  QPDFWriter Writer(Pdf);
  // qpdf reads objects from File as it needs them, so the result is built in memory and File is
  // overwritten only afterwards.
  Writer.setOutputMemory();
  Writer.write();
  std::shared_ptr<Buffer> Output = Writer.getBufferSharedPointer();
  WriteFile(File,
            std::string(reinterpret_cast<const char*>(Output->getBuffer()), Output->getSize()));
}

std::string ReadFile(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Content;
  Content << In.rdbuf();
  return Content.str();
}

void WriteFile(const fs::path& File, const std::string& Content) {
  std::ofstream Out(File, std::ios::binary | std::ios::trunc);
  Out << Content;
  if (!Out.flush()) throw std::runtime_error("cannot write " + File.string());
}

std::string RunCommand(const std::string& Command, bool* Failed) {
  std::string Output;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) throw std::runtime_error("cannot run " + Command);
  char Chunk[4096];
  size_t Read;
  while ((Read = fread(Chunk, 1, sizeof(Chunk), Pipe)) > 0) Output.append(Chunk, Read);
  int Status = pclose(Pipe);
  // A command ended by a signal counts as failed too, as does one the shell cannot find, which
  // exits with 127.
  bool Bad = !(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  if (Failed) *Failed = Bad;
  return Bad ? std::string() : Output;
}

std::string Quoted(const fs::path& File) {
  std::string Result = "'";
  for (char C : File.string()) {
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    if (C == '\'')
      Result += "'\\''";
    else
      Result += C;
  }
  return Result + "'";
}

std::vector<std::string> FileNames(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename());
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace pevrana::testing
