// Saving the page as PDF and PNG from the window and from the command line, and showing the
// document in the file manager.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "GuiTestSupport.h"
#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// Runs a shell command and gives its standard output; Status gets its exit code.
std::string RunCommand(const std::string& Command, int* Status = nullptr) {
  // If the shell cannot be started, the output is empty and Status keeps the caller's value, which
  // is why callers here preset it to -1. Standard error is captured only when the command itself
  // ends in 2>&1.
  std::string output;
  FILE* pipe = ::popen(Command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  // The pipe has been read to its end by now, so the command cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = ::pclose(pipe);
  // A shell that was ended by a signal has no exit code and is reported as -1.
  if (Status != nullptr) *Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Single quotes stop the shell from splitting or expanding the path. The path must not contain a
// single quote itself.
std::string Quote(const fs::path& Path) { return "'" + Path.string() + "'"; }

// The text of each page of a PDF (pdftotext separates pages by form feeds).
std::vector<std::string> PdfPages(const fs::path& Pdf) {
  std::vector<std::string> pages;
  std::stringstream text(RunCommand("pdftotext -layout " + Quote(Pdf) + " -"));
  std::string page;
  while (std::getline(text, page, '\f')) pages.push_back(page);
  // Only one blank piece at the very end is dropped; a blank page between others still counts. For
  // example "a\fb\f\n" gives the two pages a and b.
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
    pages.pop_back();
  return pages;
}

// Width and height in points of the first page.
std::pair<double, double> PdfPageSize(const fs::path& Pdf) {
  const std::string info = RunCommand("pdfinfo " + Quote(Pdf));
  // Without a "Page size:" line the result stays 0 by 0, so callers have to check that the width
  // is positive.
  double width = 0, height = 0;
  const size_t at = info.find("Page size:");
  if (at != std::string::npos)
    std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height);
  return {width, height};
}

// A document of several pages whose text never names its own file.
std::string LongDocument(int Sections) {
  std::string text = "# Report\n\n";
  // The number of sections sets the length: the tests use 60 for several PDF pages, 150 for an
  // image over 16000 pixels high and 400 for one over 40000.
  for (int i = 1; i <= Sections; ++i) {
    text += "## Part " + std::to_string(i) + "\n\nParagraph " + std::to_string(i) +
            " of the report with enough words to fill a line of the page.\n\n";
  }
  return text;
}

// A folder that even root cannot add files to: immutable for root, without write permission
// for others. Undone when destroyed.
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& Path) : FPath(Path) {
    // Root is not held back by permission bits, so it needs the immutable flag. Where the file
    // system or the process's rights do not allow the flag, Locked() stays false and the caller
    // has to skip its test.
    if (::geteuid() == 0) {
      const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // The flags were read first, so the folder's other flags are kept when the set is written
        // back.
        flags |= FS_IMMUTABLE_FL;
        FImmutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0) ::close(fd);
      FLocked = FImmutable;
    } else {
      fs::permissions(Path, fs::perms::owner_write, fs::perm_options::remove);
      FLocked = true;
    }
  }
  // The lock has to end before anything in the folder is removed, since an immutable folder
  // refuses that too. The choice follows FImmutable and not the user, so the flag is cleared only
  // if the constructor managed to set it.
  ~LockedFolder() {
    if (FImmutable) {
      const int fd = ::open(FPath.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    } else {
      fs::permissions(FPath, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  bool Locked() const { return FLocked; }

 private:
  fs::path FPath;
  bool FImmutable = false;
  bool FLocked = false;
};

// Each test stores its settings first and starts the window afterwards. The settings object is
// kept in a block of its own, so it is gone when the window starts.
class ExportTest : public GuiTest {
 protected:
  // The settings the next window starts with.
  TAppSettings Settings() {
    return TAppSettings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
  }
};

TEST_F(ExportTest, PdfHeaderFooterAndOrientationFollowTheSettings) {
  // Orientation 0 stands for portrait and 1 for landscape; the last two fields are what the
  // finished PDF must show.
  struct Case {
    const char* Name;
    int Orientation;
    bool HeaderFooter;
    bool Landscape;
  };
  const Case cases[] = {
      {"defaults", 0, true, false},
      {"landscape", 1, true, true},
      {"no header and footer", 0, false, false},
  };
  WriteFile(FDocs / "notes.md", LongDocument(60));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    {
      TAppSettings settings = Settings();
      settings.SetPDFOrientation(test.Orientation);
      settings.SetPrintPDFHeaderFooter(test.HeaderFooter);
    }
    // Each case needs a new window, because the settings were changed while none was open.
    StartWindow();
    OpenAndWait(FDocs / "notes.md");
    const fs::path pdf = FRoot / "out" / "notes.pdf";
    fs::create_directories(pdf.parent_path());
    // Export gives an empty string on success and the message otherwise, so a failure prints its
    // reason here.
    ASSERT_EQ(Export(true, pdf), "");
    CloseWindow();

    const auto [width, height] = PdfPageSize(pdf);
    // A PDF whose size could not be read gives 0 by 0, which would pass the next check as
    // portrait.
    EXPECT_GT(width, 0);
    EXPECT_EQ(width > height, test.Landscape) << width << " x " << height;
    const std::vector<std::string> pages = PdfPages(pdf);
    // This has to be an ASSERT: front() below needs a page, and page numbers mean little with a
    // single one.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages.front().find("of the report with enough words"), std::string::npos)
        << pages.front();
    const std::string count = std::to_string(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      // With three pages the expected texts are 1/3, 2/3 and 3/3.
      const std::string number = std::to_string(i + 1) + "/" + count;
      // The document's text never contains its own file name, so a match can only come from the
      // header or footer. The comparison of booleans also demands that both are absent when they
      // are switched off.
      EXPECT_EQ(pages[i].find("notes.md") != std::string::npos, test.HeaderFooter) << pages[i];
      EXPECT_EQ(pages[i].find(number) != std::string::npos, test.HeaderFooter) << pages[i];
    }
    // The text after << is evaluated only if the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(FMessages.empty()) << FMessages.front();
    // No temporary files are left behind beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(pdf.parent_path()), fs::directory_iterator()),
              1);
    // The next case exports to the same path and must not find this file and take it for its own.
    fs::remove(pdf);
  }
}

TEST_F(ExportTest, PngOfALongPageIsOneImageOfTheWholePage) {
  WriteFile(FDocs / "long.md", LongDocument(400));
  StartWindow();
  OpenAndWait(FDocs / "long.md");
  const std::string size =
      Eval("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]");
  int pageWidth = 0, pageHeight = 0;
  // Eval returns the value as JSON text, such as [800,41000], so the two numbers are parsed out of
  // it.
  ASSERT_EQ(std::sscanf(size.c_str(), "[%d,%d]", &pageWidth, &pageHeight), 2) << size;
  ASSERT_GT(pageHeight, 40000);
  // The position is read back after scrolling and kept as text, to be compared with the one after
  // the export.
  const std::string scroll = Eval("window.scrollTo(0, 1234); window.scrollY");

  const fs::path png = FRoot / "out" / "long.png";
  fs::create_directories(png.parent_path());
  ASSERT_EQ(Export(false, png), "");
  int width = 0, height = 0;
  // This reads only the size from the file; the pixels are decoded further below.
  ASSERT_NE(gdk_pixbuf_get_file_info(png.c_str(), &width, &height), nullptr);
  // The image has one pixel for each page pixel at the scale this test runs with.
  EXPECT_EQ(width, pageWidth);
  EXPECT_EQ(height, pageHeight);
  // The reader's place on the page is given back.
  EXPECT_EQ(Eval("window.scrollY"), scroll);

  // Every part of the picture holds page content: no tile is missing or blank.
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), &error);
  ASSERT_NE(image, nullptr) << (error ? error->message : "");
  // Rows can be padded, so the address of a row is computed from the stride and not from the width
  // times the channels.
  const int stride = gdk_pixbuf_get_rowstride(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int band = 1000;
  // Only full bands are checked. With a height of 40500 the last band begins at row 39000, and
  // rows 40000 to 40499 are left out, as a short rest might hold too little text.
  for (int top = 0; top + band <= height; top += band) {
    int dark = 0;
    for (int y = top; y < top + band; ++y) {
      for (int x = 0; x < width; ++x) {
        // The row offset is computed in size_t, so that a very tall image cannot overflow an int.
        const guchar* p = pixels + static_cast<size_t>(y) * stride + x * channels;
        // A pixel counts as dark when red, green and blue are all below half; an alpha channel is
        // ignored.
        if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++dark;
      }
    }
    EXPECT_GT(dark, 100) << "rows " << top << " to " << top + band;
  }
  // The pixel pointer belongs to the image, so it is released only after the last band has been
  // counted.
  g_object_unref(image);
}

TEST_F(ExportTest, UnwritableTargetGivesAMessageAndKeepsTheOldFile) {
  WriteFile(FDocs / "notes.md", "# Notes\n\nSome text.\n");
  StartWindow();
  OpenAndWait(FDocs / "notes.md");
  const fs::path folder = FRoot / "locked";
  for (const bool asPdf : {true, false}) {
    SCOPED_TRACE(asPdf ? "PDF" : "PNG");
    const fs::path target = folder / (asPdf ? "notes.pdf" : "notes.png");
    // The old file has to be written before the lock, because the locked folder takes no new
    // files.
    WriteFile(target, "the export of yesterday");
    std::string message;
    {
      // The lock bars new and renamed files in the folder but not writes to the file already
      // there. The failure expected below therefore also shows that the export does not write
      // straight into the old file. The block ends the lock before the folder is checked and the
      // target removed.
      LockedFolder lock(folder);
      // Skipping leaves the test at once; the lock is still undone by its destructor.
      if (!lock.Locked()) GTEST_SKIP() << "cannot make a folder that this user cannot write";
      message = Export(asPdf, target);
    }
    EXPECT_NE(message.find("Cannot write \"" + target.string() + "\""), std::string::npos)
        << message;
    EXPECT_EQ(ReadFile(target), "the export of yesterday");
    // The single entry is the old target, so the failed export left nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove(target);
  }
}

TEST_F(ExportTest, CommandLineExportsWithoutAWindow) {
  WriteFile(FDocs / "notes.md", "# Notes\n\nSome **text** for the command line.\n");
  struct Case {
    const char* Option;
    const char* Name;
    const char* Magic;
  };
  const Case cases[] = {{"--export-pdf", "notes.pdf", "%PDF-"},
                        {"--export-png", "notes.png", "\x89PNG"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Option);
    const fs::path out = FRoot / "cli" / test.Name;
    fs::create_directories(out.parent_path());
    int status = -1;
    // The time limit ends a program that hangs, which then shows as status 124 instead of blocking
    // the test run.
    const std::string errors =
        RunCommand("timeout 60 " + std::string(PEVRANA_PROGRAM) + " " + test.Option + " " +
                       Quote(out) + " " + Quote(FDocs / "notes.md") + " 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << errors;
    // rfind with position 0 looks only at the start of the file, so this tests for the format's
    // first bytes.
    EXPECT_EQ(ReadFile(out).rfind(test.Magic, 0), 0u);

    // The second run names a document that does not exist. It must fail, name that document and
    // create no target.
    const fs::path missing = FRoot / "cli" / ("missing-" + std::string(test.Name));
    const std::string message =
        RunCommand("timeout 60 " + std::string(PEVRANA_PROGRAM) + " " + test.Option + " " +
                       Quote(missing) + " " + Quote(FDocs / "gone.md") + " 2>&1",
                   &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find("gone.md"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(missing));

    // The document itself as the target is refused, and the document stays as it was.
    const std::string refusal =
        RunCommand("timeout 60 " + std::string(PEVRANA_PROGRAM) + " " + test.Option + " " +
                       Quote(FDocs / "notes.md") + " " + Quote(FDocs / "notes.md") + " 2>&1",
                   &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(refusal.find("The export target is the document itself."), std::string::npos) << refusal;
    EXPECT_EQ(ReadFile(FDocs / "notes.md"), "# Notes\n\nSome **text** for the command line.\n");
  }
  // The asterisks of the bold word are gone, so the PDF holds the rendered page and not the
  // Markdown source.
  EXPECT_NE(PdfPages(FRoot / "cli" / "notes.pdf").front().find("Some text for the command line"),
            std::string::npos);

  // A page taken in parts on a screen with two image pixels per page pixel is twice as large.
  WriteFile(FDocs / "long.md", LongDocument(150));
  // Row scale - 1 holds the width and height of the image taken at that scale.
  int sizes[2][2] = {};
  for (int scale : {1, 2}) {
    const fs::path out = FRoot / "cli" / ("long-" + std::to_string(scale) + ".png");
    int status = -1;
    const std::string errors =
        RunCommand("GDK_SCALE=" + std::to_string(scale) + " timeout 60 " + PEVRANA_PROGRAM +
                       " --export-png " + Quote(out) + " " + Quote(FDocs / "long.md") + " 2>&1",
                   &status);
    ASSERT_EQ(status, 0) << errors;
    ASSERT_NE(gdk_pixbuf_get_file_info(out.c_str(), &sizes[scale - 1][0], &sizes[scale - 1][1]),
              nullptr);
  }
  // The page must be long enough to be taken in parts; a short one would not test how the parts
  // are joined at the larger scale.
  EXPECT_GT(sizes[0][1], 16000);
  EXPECT_EQ(sizes[1][0], 2 * sizes[0][0]);
  EXPECT_EQ(sizes[1][1], 2 * sizes[0][1]);
}

TEST_F(ExportTest, SaveCommandsAskForTheFileAndAddTheExtension) {
  WriteFile(FDocs / "notes.md", "# Notes\n\nSome text.\n");
  // The window of StartWindow, with the save dialog answered: its proposed name is recorded and
  // a name without extension is typed in.
  std::vector<std::string> proposed;
  int savesOnEnter = 0;
  TfrmMain::TStartOptions options = WindowOptions();
  // This function answers each dialog in place of a user. It holds references to local variables
  // of the test, so it must not be called after the test body ends.
  options.RunDialog = [this, &proposed, &savesOnEnter](Gtk::Dialog& Dialog) {
    // The cast to a reference throws if any dialog other than a file chooser appears, which fails
    // the test.
    auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(Dialog);
    proposed.push_back(chooser.get_current_name());
    // Enter in the name field answers with the dialog's default button: the one that saves.
    Gtk::Widget* save = chooser.get_widget_for_response(Gtk::RESPONSE_ACCEPT);
    if (save != nullptr && save->has_default()) ++savesOnEnter;
    chooser.show();
    chooser.set_current_folder((FRoot / "out").string());
    chooser.set_current_name("saved");
    // The chooser takes over the folder and name only while the main loop runs, so the answer
    // waits, up to five seconds, until a file name is there.
    RunUntil([&chooser] { return !chooser.get_filename().empty(); }, 5.0);
    return static_cast<int>(Gtk::RESPONSE_ACCEPT);
  };
  fs::create_directories(FRoot / "out");
  ShowWindow(std::move(options));
  OpenAndWait(FDocs / "notes.md");

  FWindow->activate_action("save-pdf");
  // The action may return before the file is written, so the test polls for it while the main loop
  // runs. Each file must exist before the next command starts.
  ASSERT_TRUE(RunUntil([this] { return fs::exists(FRoot / "out" / "saved.pdf"); }, 30.0));
  FWindow->activate_action("save-png");
  ASSERT_TRUE(RunUntil([this] { return fs::exists(FRoot / "out" / "saved.png"); }, 30.0));
  FWindow->activate_action("save-html");
  ASSERT_TRUE(RunUntil([this] { return fs::exists(FRoot / "out" / "saved.html"); }, 30.0));
  // The proposal is the document's name with the extension replaced. The typed name "saved" had
  // none, so the files found above prove that the extension is added.
  EXPECT_EQ(proposed, (std::vector<std::string>{"notes.pdf", "notes.png", "notes.html"}));
  EXPECT_EQ(savesOnEnter, 3);
  const std::string html = ReadFile(FRoot / "out" / "saved.html");
  EXPECT_NE(html.find("Some text."), std::string::npos) << html;
  EXPECT_EQ(html.find("pevrana://"), std::string::npos) << html;
  EXPECT_EQ(ReadFile(FRoot / "out" / "saved.png").rfind("\x89PNG", 0), 0u);
  // A PDF can exist before it is complete, so it is read again until it yields its one page.
  EXPECT_TRUE(RunUntil([this] { return PdfPages(FRoot / "out" / "saved.pdf").size() == 1; }, 10.0));
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

TEST_F(ExportTest, WithoutAFileManagerTheContainingFolderOpens) {
  // No session bus: nothing answers ShowItems.
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty runtime folder matters as well: without the address variable, a client may still look
  // for the bus socket in XDG_RUNTIME_DIR.
  fs::create_directories(FRoot / "runtime");
  ::setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
  WriteFile(FDocs / "notes.md", "# Notes\n");
  StartWindow();
  OpenAndWait(FDocs / "notes.md");
  FWindow->activate_action("reveal-in-explorer");
  ASSERT_EQ(FLaunched.size(), 1u);
  // The folder is opened and not the document, which would start whatever program handles the
  // file.
  EXPECT_EQ(FLaunched[0], Glib::filename_to_uri(FDocs.string()));
  EXPECT_TRUE(FMessages.empty());

  // From here on the launch fails with this code and text, and both must turn up in the message
  // shown to the user.
  FLaunchResult = {5, "no file manager"};
  FWindow->activate_action("reveal-in-explorer");
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0], "error: The file cannot be shown in the file manager: no file manager [5]");
}

}  // namespace
}  // namespace pevrana::testing

namespace pevrana::testing {
namespace {

// Standard error is joined to the result, so a failing check can print what the program reported.
std::string RunProgram(const std::string& Arguments, int* Status) {
  return RunCommand("timeout 120 " + std::string(PEVRANA_PROGRAM) + " " + Arguments + " 2>&1", Status);
}

std::string FileUri(const fs::path& Path) { return "file://" + Path.string(); }

TEST_F(ExportTest, PdfTextComesBackAsWrittenWithoutTheCopyButtons) {
  // The code block is what gives the page a copy button, so that its absence from the PDF means
  // something.
  const std::string code = "```\nlet total = 42;\n```\n";
  WriteFile(FDocs / "latin.md", "# Section 1\n\nDigits 0123456789 in a sentence.\n\n" + code);
  WriteFile(FDocs / "japanese.md", "# 日本語の見出し\n\n日本語の文章です。文字は漢字と仮名。\n\n" + code);
  struct Case {
    const char* Document;
    std::vector<std::string> Texts;
  };
  const Case cases[] = {{"latin.md", {"Section 1", "0123456789", "let total = 42;"}},
                        {"japanese.md", {"日本語の見出し", "日本語の文章です", "文字は漢字と仮名"}}};
  // One window serves both documents, so the second export also shows that the first left the
  // window usable.
  StartWindow();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Document);
    OpenAndWait(FDocs / test.Document);
    const fs::path fromWindow = FRoot / (std::string(test.Document) + ".pdf");
    ASSERT_EQ(Export(true, fromWindow), "");
    const fs::path fromCommandLine = FRoot / (std::string(test.Document) + "-cli.pdf");
    int status = -1;
    const std::string errors =
        RunProgram("--export-pdf " + Quote(fromCommandLine) + " " + Quote(FDocs / test.Document), &status);
    ASSERT_EQ(status, 0) << errors;
    for (const fs::path& pdf : {fromWindow, fromCommandLine}) {
      // The PDF is read without -layout here. Finding the expected strings shows that it carries
      // real characters, Japanese ones included, and not just their shapes.
      const std::string text = RunCommand("pdftotext " + Quote(pdf) + " -");
      for (const std::string& expected : test.Texts) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
      }
      // Neither document contains this word, so a match could only be the button's label.
      EXPECT_EQ(text.find("Copy"), std::string::npos) << text;
    }
  }
}

TEST_F(ExportTest, PngCaptureHidesTheCopyButtonsWhileItRuns) {
  WriteFile(FDocs / "code.md", "# Code\n\n```\nlet total = 42;\n```\n");
  StartWindow();
  OpenAndWait(FDocs / "code.md");
  // The button is added by the page's script after loading, and the observer below needs it to
  // exist.
  ASSERT_TRUE(WaitForPage("!!document.querySelector('button.copy-code')", "true"));
  // Each change of the page's class records whether the page is exporting and whether the copy
  // button is displayed then.
  ASSERT_EQ(Eval("window.seen = [];"
                 "new MutationObserver(function () {"
                 "  var shown = getComputedStyle(document.querySelector('button.copy-code')).display !== 'none';"
                 "  window.seen.push((document.documentElement.classList.contains('exporting') ? 'exporting' : 'viewing')"
                 "                   + (shown ? ' shown' : ' hidden'));"
                 "}).observe(document.documentElement, {attributes: true, attributeFilter: ['class']});"
                 "true"),
            "true");
  ASSERT_EQ(Export(false, FRoot / "code.png"), "");
  // Exactly two class changes are allowed: one when the capture starts and one when it ends.
  // Observers run after the change, so the test waits for the list to fill. The expected text has
  // its own quotes because the page's value comes back as JSON.
  EXPECT_TRUE(WaitForPage("window.seen.join(',')", "\"exporting hidden,viewing shown\""))
      << Eval("window.seen.join(',')");
}

TEST_F(ExportTest, ExportedHtmlStandsAloneAndTakesAFileUri) {
  // The picture is only linked to, as the test looks at its address in the page and not at its
  // content.
  WriteFile(FDocs / "page.md", "# Page\n\n![a picture](images/pic.png)\n\n```\ncode\n```\n");
  const fs::path out = FRoot / "page.html";
  int status = -1;
  const std::string errors =
      RunProgram("--export-html " + Quote(out) + " " + Quote(FileUri(FDocs / "page.md")), &status);
  ASSERT_EQ(status, 0) << errors;
  const std::string page = ReadFile(out);
  EXPECT_EQ(page.find("pevrana://"), std::string::npos) << page;
  // The code block would bring a copy button in the viewer, yet the exported page must carry no
  // script at all.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<style"), std::string::npos);
  EXPECT_NE(page.find("--page-bg"), std::string::npos);               // the design's sheet
  EXPECT_NE(page.find("button.copy-code"), std::string::npos);        // and the one it imports
  EXPECT_NE(page.find("src=\"images/pic.png\""), std::string::npos);  // local images stay relative
}

}  // namespace
}  // namespace pevrana::testing
