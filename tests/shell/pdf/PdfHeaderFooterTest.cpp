/*
 * Stamps header and footer texts onto sample PDFs and checks the result from outside, with the
 * poppler command line tools and with qpdf. The fixture writes a five-page source into a scratch
 * folder; a test calls StampHeaderFooter and then reads the target back as words with boxes, as
 * plain text, as page geometry or as raw content streams. Further tests cover stamping in place,
 * damaged input and targets that cannot be written. The last test needs no PDF: it checks how
 * export settings become the texts to be stamped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "TestFiles.h"
#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;
using testing::FileNames;
using testing::Quoted;
using testing::ReadFile;
using testing::RunCommand;
using testing::SamplePage;
using testing::ScratchFolder;
using testing::WriteFile;
using testing::WriteSamplePdf;

// A word's box in points, measured from the top left corner of the page as it is seen, so YMin is
// the upper edge.
struct Word {
  double XMin, YMin, XMax, YMax;
  std::string Text;
};

struct PageWords {
  std::vector<Word> Words;

  // Gives the first word that equals Text exactly, in the order of the tool's output, or nullopt.
  // Text must be a single word, since the tool splits at spaces.
  std::optional<Word> Find(const std::string& Text) const {
    for (const Word& W : Words) {
      if (W.Text == Text) return W;
    }
    return std::nullopt;
  }
};

// The leading space keeps Name from matching the tail of a longer attribute name. For xMin="28.35"
// the value starts 4 + 3 characters after the match (space, equals sign, quote), and stod stops at
// the closing quote. A missing attribute gives NAN, for which every less-than or greater-than
// check is false.
double Attribute(const std::string& Tag, const std::string& Name) {
  size_t At = Tag.find(" " + Name + "=\"");
  return At == std::string::npos ? NAN : std::stod(Tag.substr(At + Name.size() + 3));
}

// The words of one page with their boxes, as a reader sees the page (rotation applied, y down).
PageWords WordsOfPage(const fs::path& Pdf, int Page) {
  std::string N = std::to_string(Page);
  // Equal -f and -l values limit the output to one page, and the final "-" sends it to standard
  // output.
  std::string Html = RunCommand("pdftotext -bbox -f " + N + " -l " + N + " " + Quoted(Pdf) + " -");
  PageWords Result;
  // The space in the pattern keeps it from matching other tags that begin with the same letters;
  // the search goes on one character after the last hit.
  for (size_t At = Html.find("<word "); At != std::string::npos; At = Html.find("<word ", At + 1)) {
    size_t TagEnd = Html.find('>', At);
    size_t End = Html.find("</word>", TagEnd);
    std::string Tag = Html.substr(At, TagEnd - At);
    // The text between the tags is taken as it stands, without decoding HTML escapes.
    Result.Words.push_back({Attribute(Tag, "xMin"), Attribute(Tag, "yMin"), Attribute(Tag, "xMax"),
                            Attribute(Tag, "yMax"), Html.substr(TagEnd + 1, End - TagEnd - 1)});
  }
  return Result;
}

// The -layout option keeps words that stand on one line together, so a text of several words can
// be found as one string.
std::string TextOfPage(const fs::path& Pdf, int Page) {
  std::string N = std::to_string(Page);
  return RunCommand("pdftotext -layout -f " + N + " -l " + N + " " + Quoted(Pdf) + " -");
}

// The lines of pdfinfo that give each page's size and rotation.
std::string PageGeometry(const fs::path& Pdf, int Count) {
  // With a page range pdfinfo prints a size line and a rotation line for each page, not just for
  // the first.
  std::string Info = RunCommand("pdfinfo -f 1 -l " + std::to_string(Count) + " " + Quoted(Pdf));
  std::string Result;
  size_t Start = 0;
  while (Start < Info.size()) {
    size_t End = Info.find('\n', Start);
    // A last line without a line break is still taken, and the loop then ends.
    if (End == std::string::npos) End = Info.size();
    std::string Line = Info.substr(Start, End - Start);
    // The prefix also lets the "Pages:" line through, so a changed page count shows up in the
    // comparison.
    if (Line.rfind("Page", 0) == 0 || Line.rfind("Pages:", 0) == 0) Result += Line + "\n";
    Start = End + 1;
  }
  return Result;
}

// The decoded content streams of each page.
std::vector<std::vector<std::string>> ContentStreams(const fs::path& Pdf) {
  QPDF Document;
  Document.processFile(Pdf.c_str());
  std::vector<std::vector<std::string>> Result;
  for (QPDFPageObjectHelper& Page : QPDFPageDocumentHelper(Document).getAllPages()) {
    std::vector<std::string> Streams;
    // The streams are kept apart instead of joined, so a test can see which were added and that
    // the others kept their order.
    for (QPDFObjectHandle& Stream : Page.getPageContents()) {
      std::shared_ptr<Buffer> Data = Stream.getStreamData();
      // The size is passed explicitly because stream data may contain zero bytes.
      Streams.emplace_back(reinterpret_cast<const char*>(Data->getBuffer()), Data->getSize());
    }
    Result.push_back(Streams);
  }
  return Result;
}

// Height in points of the strips at the top and bottom edge that the stamped texts must stay
// within; about 10 mm.
constexpr double Band = 28.35;
// Distance in points from the left or right page edge to the outer end of a text.
constexpr double Inset = 28.35;

class StampTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteSamplePdf(Source, Pages); }

  ScratchFolder Folder;
  // Folder has to be declared before Source, because members are initialised in the order of their
  // declaration.
  fs::path Source = Folder / "printed.pdf";
  // Portrait and landscape pages, and pages turned by /Rotate.
  const std::vector<SamplePage> Pages = {
      {595.28, 841.89, "First portrait page"},
      {841.89, 595.28, "Second landscape page"},
      {595.28, 841.89, "Third page turned", 90},
      {841.89, 595.28, "Fourth page upside down", 180},
      {419.53, 595.28, "Fifth page turned back", 270},
  };
  // Must equal the number of entries in Pages: it bounds the page loop and is the total expected
  // in "1/5".
  const int Count = 5;
  // The fields are the print switch, title, date and footer. Japanese and Latin characters are
  // mixed on purpose to test the font choice.
  PdfHeaderFooter Texts{true, "議事録 notes.md", "2026/12/13 19:30", "フッター footer-text"};
};

TEST_F(StampTest, EveryPageGetsHeaderAndFooterInItsOwnOrientation) {
  fs::path Target = Folder / "export.pdf";
  StampHeaderFooter(Source, Target, Texts);

  for (int Page = 1; Page <= Count; ++Page) {
    SCOPED_TRACE("page " + std::to_string(Page));
    const SamplePage& Sample = Pages[Page - 1];
    std::string Text = TextOfPage(Target, Page);
    EXPECT_NE(Text.find("議事録 notes.md"), std::string::npos) << Text;
    EXPECT_NE(Text.find("2026/12/13 19:30"), std::string::npos) << Text;
    EXPECT_NE(Text.find("フッター footer-text"), std::string::npos) << Text;
    EXPECT_NE(Text.find(Sample.Body), std::string::npos) << Text;

    PageWords Stamped = WordsOfPage(Target, Page);
    // The word boxes are given as the page is seen, turned by its /Rotate.
    bool Turned = Sample.Rotate % 180 != 0;
    // A quarter turn swaps the sides, a half turn does not. Page 3 is 595.28 by 841.89 with a
    // rotation of 90, so it is seen 841.89 wide and 595.28 high.
    const double W = Turned ? Sample.Height : Sample.Width;
    const double H = Turned ? Sample.Width : Sample.Height;
    // Title top left, date top right, footer bottom left, page number bottom right, each inside
    // its band (a word running across the page instead of along it would not fit in the band).
    struct Expected {
      std::string Word;
      bool Top, Left;
    };
    // One word stands for each text, and it is the one at the outer end: the first word of title
    // and footer gives the left edge, the last word of the date gives the right edge.
    const Expected Places[] = {{"議事録", true, true},
                               {"19:30", true, false},
                               {"フッター", false, true},
                               {std::to_string(Page) + "/" + std::to_string(Count), false, false}};
    for (const Expected& Place : Places) {
      SCOPED_TRACE(Place.Word);
      std::optional<Word> Found = Stamped.Find(Place.Word);
      ASSERT_TRUE(Found);
      if (Place.Top) {
        EXPECT_GT(Found->YMin, 0);
        EXPECT_LT(Found->YMax, Band);
      } else {
        // On page 1 the bottom band starts at 841.89 - 28.35 = 813.54.
        EXPECT_GT(Found->YMin, H - Band);
        EXPECT_LT(Found->YMax, H);
      }
      if (Place.Left) {
        EXPECT_NEAR(Found->XMin, Inset, 1.5);
      } else {
        // On page 1 the right edge is expected at 595.28 - 28.35 = 566.93, give or take 1.5.
        EXPECT_NEAR(Found->XMax, W - Inset, 1.5);
      }
    }
    // The page's own text has not moved.
    std::string FirstBodyWord = Sample.Body.substr(0, Sample.Body.find(' '));
    // The position in the unstamped source is the reference, hence the much smaller tolerance than
    // for the stamped words.
    std::optional<Word> Before = WordsOfPage(Source, Page).Find(FirstBodyWord);
    std::optional<Word> After = Stamped.Find(FirstBodyWord);
    ASSERT_TRUE(Before && After);
    EXPECT_NEAR(After->XMin, Before->XMin, 0.01);
    EXPECT_NEAR(After->YMin, Before->YMin, 0.01);
  }
  // The Japanese text is drawn with a font that has its characters.
  EXPECT_NE(RunCommand("pdffonts " + Quoted(Target)).find("CJK"), std::string::npos);
}

TEST_F(StampTest, PageSizesRotationAndContentStreamsStayAsTheyWere) {
  fs::path Target = Folder / "export.pdf";
  StampHeaderFooter(Source, Target, Texts);
  std::string Geometry = PageGeometry(Source, Count);
  // Makes sure that the rotation was really read; two empty results would also be equal.
  ASSERT_NE(Geometry.find("rot:   90"), std::string::npos) << Geometry;
  EXPECT_EQ(PageGeometry(Target, Count), Geometry);

  std::vector<std::vector<std::string>> Original = ContentStreams(Source);
  std::vector<std::vector<std::string>> Stamped = ContentStreams(Target);
  // Stops here on a different page count, because the loop uses one index for both lists.
  ASSERT_EQ(Stamped.size(), Original.size());
  for (size_t Page = 0; Page < Original.size(); ++Page) {
    SCOPED_TRACE("page " + std::to_string(Page + 1));
    // The page's own streams, unchanged and in order, between a save and a restore of the
    // graphics state; the header and footer come after them.
    ASSERT_EQ(Stamped[Page].size(), Original[Page].size() + 2);
    EXPECT_EQ(Stamped[Page].front(), "q\n");
    // The added "q" stream shifts the page's own streams by one: Original[0] is found at
    // Stamped[1].
    for (size_t I = 0; I < Original[Page].size(); ++I)
      EXPECT_EQ(Stamped[Page][I + 1], Original[Page][I]);
    // The restore has to come before the stamp is drawn, so that a transformation left over from
    // the page does not move it. The line break in front separates Q from the end of the page's
    // own stream.
    EXPECT_EQ(Stamped[Page].back().rfind("\nQ\n", 0), 0u) << Stamped[Page].back();
  }
}

TEST_F(StampTest, WithoutHeaderAndFooterTheFileStaysByteForByte) {
  // Read before any stamping, because the second call writes onto Source itself.
  const std::string Printed = ReadFile(Source);
  // All texts are filled in, so only the switched-off printing can be the reason that nothing is
  // stamped.
  PdfHeaderFooter Nothing = MakePdfHeaderFooter(false, 1, "title", 1, "footer", "notes.md");
  StampHeaderFooter(Source, Folder / "export.pdf", Nothing);
  EXPECT_EQ(ReadFile(Folder / "export.pdf"), Printed);
  StampHeaderFooter(Source, Source, Nothing);
  EXPECT_EQ(ReadFile(Source), Printed);
}

TEST_F(StampTest, StampsInPlaceAndLeavesNoTemporaryFile) {
  StampHeaderFooter(Source, Source, Texts);
  // Shows that the stamp was really applied; a call that did nothing would leave no temporary file
  // either.
  EXPECT_NE(TextOfPage(Source, 2).find("2/5"), std::string::npos);
  EXPECT_EQ(FileNames(Folder.Path()), std::vector<std::string>{"printed.pdf"});
}

TEST_F(StampTest, LongTitleIsShortenedBeforeTheDate) {
  fs::path Target = Folder / "export.pdf";
  PdfHeaderFooter Long = Texts;
  Long.Title = "Chapter";
  // Gives a title of 7 + 60 * 16 = 967 characters, far too wide for any of the pages.
  for (int I = 0; I < 60; ++I) Long.Title += " very long title";
  Long.Footer = "line one\nline two";
  StampHeaderFooter(Source, Target, Long);
  // The fifth page is turned: it is seen 595 points wide.
  PageWords Stamped = WordsOfPage(Target, 5);
  std::optional<Word> First = Stamped.Find("Chapter");
  std::optional<Word> Date = Stamped.Find("19:30");
  ASSERT_TRUE(First && Date);
  EXPECT_NEAR(First->XMin, Inset, 1.5);
  EXPECT_NEAR(Date->XMax, 595.28 - Inset, 1.5);
  for (const Word& W : Stamped.Words) {
    // Picks the words of the title: they end inside the top band and are not one of the two words
    // of the date.
    if (W.YMax < Band && W.Text != "19:30" && W.Text != "2026/12/13") {
      EXPECT_LT(W.XMax, Date->XMin - 4) << W.Text;
    }
  }
  // Line breaks in a text do not break the footer's line.
  std::string Text = TextOfPage(Target, 5);
  EXPECT_NE(Text.find("line one line two"), std::string::npos) << Text;
}

TEST_F(StampTest, DamagedOrMissingPdfGivesAnErrorAndKeepsTheTarget) {
  const std::string Printed = ReadFile(Source);
  struct Case {
    const char* Name;
    std::optional<std::string> Content;  // none: the file does not exist
    bool MayBeRepaired;                  // a reader could recover the pages
  };
  // The flag tells whether success is acceptable. In the garbled case 2000 bytes after the first
  // third are overwritten, so what follows keeps its offset. This needs a sample of at least 3000
  // bytes, as substr throws when it starts past the end.
  const Case Cases[] = {
      {"missing file", std::nullopt, false},
      {"empty file", std::string(), false},
      {"not a PDF", std::string("<html><body>not a pdf</body></html>\n"), false},
      {"header only", std::string("%PDF-1.7\n%%EOF\n"), false},
      {"cut in half", Printed.substr(0, Printed.size() / 2), true},
      {"garbled middle",
       Printed.substr(0, Printed.size() / 3) + std::string(2000, '\x07') +
           Printed.substr(Printed.size() / 3 + 2000),
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::path Damaged = Folder / "damaged.pdf";
    fs::path Target = Folder / "export.pdf";
    // The cases share one folder, so the input of the case before is removed first; otherwise a
    // case without content would find a file.
    fs::remove(Damaged);
    if (C.Content) WriteFile(Damaged, *C.Content);
    // Written anew for each case, because a repaired input replaces it.
    WriteFile(Target, "previous export");
    try {
      StampHeaderFooter(Damaged, Target, Texts);
      // Reached only when no error was thrown. That is allowed for repairable input alone, and the
      // result must then open in pdfinfo.
      EXPECT_TRUE(C.MayBeRepaired) << "a broken file was taken as a PDF";
      bool Failed = false;
      RunCommand("pdfinfo " + Quoted(Target), &Failed);
      EXPECT_FALSE(Failed) << "the repaired export is no readable PDF";
    } catch (const PdfStampError& Error) {
      // The message has to name the damaged input in quotes, not the target.
      EXPECT_NE(std::string(Error.what()).find("\"" + Damaged.string() + "\""), std::string::npos)
          << Error.what();
      EXPECT_EQ(ReadFile(Target), "previous export");
    }
    // Whether the stamping worked or failed, the folder holds just these files, so no temporary
    // file is left over.
    const std::vector<std::string> Expected =
        C.Content ? std::vector<std::string>{"damaged.pdf", "export.pdf", "printed.pdf"}
                  : std::vector<std::string>{"export.pdf", "printed.pdf"};
    EXPECT_EQ(FileNames(Folder.Path()), Expected);
  }
}

TEST_F(StampTest, UnwritableTargetGivesAWriteError) {
  fs::path Target = Folder / "no-such-folder" / "export.pdf";
  try {
    StampHeaderFooter(Source, Target, Texts);
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& Error) {
    // A failure to write is reported with its own error type, separate from PdfStampError, and it
    // carries the path of the target.
    EXPECT_EQ(Error.Target(), Target);
    EXPECT_NE(std::string(Error.what()).find("No such file or directory"), std::string::npos);
  }
}

TEST(MakePdfHeaderFooterTest, TextsFromTheExportSettings) {
  struct Case {
    const char* Name;
    bool Print;
    int HeaderType;
    std::string HeaderString;
    int FooterType;
    std::string FooterString;
    std::string FileName;
    PdfHeaderFooter Expected;
  };
  // Header type 0 takes the file name and 1 the given string; an empty title becomes a single
  // space. Footer type 0 takes the file name, 1 leaves the footer empty and 2 takes the given
  // string. The date is left empty in every row, and switched-off printing empties the title and
  // footer too.
  const Case Cases[] = {
      {"defaults", true, 0, "", 1, "", "notes.md", {true, "notes.md", "", ""}},
      {"own header text", true, 1, "Minutes", 1, "", "notes.md", {true, "Minutes", "", ""}},
      {"own empty header", true, 1, "", 1, "", "notes.md", {true, " ", "", ""}},
      {"no document open", true, 0, "", 0, "", "", {true, " ", "", ""}},
      {"file name in footer",
       true,
       1,
       "Minutes",
       0,
       "x",
       "notes.md",
       {true, "Minutes", "", "notes.md"}},
      {"own footer text", true, 0, "", 2, "Team A", "notes.md", {true, "notes.md", "", "Team A"}},
      {"printing off", false, 1, "Minutes", 1, "Team A", "notes.md", {false, "", "", ""}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PdfHeaderFooter Got = MakePdfHeaderFooter(C.Print, C.HeaderType, C.HeaderString, C.FooterType,
                                              C.FooterString, C.FileName);
    // The fields are compared one by one, so that a failure names the field that differs.
    EXPECT_EQ(Got.Print, C.Expected.Print);
    EXPECT_EQ(Got.Title, C.Expected.Title);
    EXPECT_EQ(Got.Date, C.Expected.Date);
    EXPECT_EQ(Got.Footer, C.Expected.Footer);
  }
}

}  // namespace
}  // namespace pevrana
