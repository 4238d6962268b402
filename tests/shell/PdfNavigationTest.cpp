// The exported PDF navigates: its outline and its links go where the page's headings and link
// targets were printed, nothing of a wide block is cut off, no page ends with a heading, and a
// dark design prints light unless the reader asks for dark pages.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GuiTestSupport.h"
#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

std::string RunCommand(const std::string& Command) {
  std::string output;
  FILE* pipe = ::popen(Command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  ::pclose(pipe);
  return output;
}

std::string Quote(const fs::path& Path) { return "'" + Path.string() + "'"; }

std::string WithoutSpace(const std::string& Text) {
  std::string result;
  for (const char c : Text) {
    if (!std::isspace(static_cast<unsigned char>(c))) result.push_back(c);
  }
  return result;
}

// Strings in qpdf's JSON carry a "u:" prefix when they are text.
std::string Unprefixed(const std::string& Text) { return Text.rfind("u:", 0) == 0 ? Text.substr(2) : Text; }

struct TOutlineItem {
  std::string Title;
  int Depth;
  int Page;  // from 1
};

struct TLink {
  int Page;           // of the annotation, from 1
  std::string Goes;   // "page N", "uri ADDRESS" or "file PATH"
};

// What a PDF holds, as qpdf and pdftotext read it.
struct TPdf {
  std::vector<TOutlineItem> Outline;
  std::vector<TLink> Links;
  std::vector<std::string> Pages;  // the text of each page
  std::string PageMode, Language, Title;
  std::vector<std::string> Fonts;  // the base names of the embedded fonts, without subset tags

  explicit TPdf(const fs::path& File) {
    const nlohmann::json pdf = nlohmann::json::parse(RunCommand("qpdf --json " + Quote(File)), nullptr, false);
    if (!pdf.is_object()) return;
    std::map<std::string, int> pageOf;
    int number = 0;
    for (const auto& page : pdf["pages"]) pageOf[page["object"].get<std::string>()] = ++number;
    const std::function<void(const nlohmann::json&, int)> walk = [&](const nlohmann::json& Items, int Depth) {
      for (const auto& item : Items) {
        Outline.push_back({item["title"].get<std::string>(), Depth, item.value("destpageposfrom1", 0)});
        walk(item["kids"], Depth + 1);
      }
    };
    walk(pdf["outlines"], 0);
    const nlohmann::json& objects = pdf["qpdf"][1];
    auto value = [&objects](const nlohmann::json& Reference) -> nlohmann::json {
      if (!Reference.is_string()) return Reference;
      const auto found = objects.find("obj:" + Reference.get<std::string>());
      return found == objects.end() ? Reference : found->value("value", nlohmann::json());
    };
    const nlohmann::json catalog = value(objects["trailer"]["value"]["/Root"]);
    PageMode = catalog.value("/PageMode", "");
    Language = Unprefixed(catalog.value("/Lang", ""));
    const nlohmann::json info = value(objects["trailer"]["value"].value("/Info", nlohmann::json()));
    if (info.is_object()) Title = Unprefixed(info.value("/Title", ""));
    // The links in the order of the pages and of each page's annotations.
    for (const auto& page : pdf["pages"]) {
      const nlohmann::json annotations = value(value(page["object"]).value("/Annots", nlohmann::json::array()));
      for (const auto& reference : annotations) {
        const nlohmann::json entry = value(reference);
        if (!entry.is_object() || entry.value("/Subtype", "") != "/Link") continue;
        TLink link{pageOf[page["object"].get<std::string>()], ""};
        if (entry.contains("/Dest")) {
          link.Goes = "page " + std::to_string(pageOf[entry["/Dest"][0].get<std::string>()]);
        } else {
          const nlohmann::json action = value(entry["/A"]);
          if (action.value("/S", "") == "/URI") link.Goes = "uri " + Unprefixed(action.value("/URI", ""));
          if (action.value("/S", "") == "/Launch") {
            link.Goes = "file " + Unprefixed(value(action["/F"]).value("/F", ""));
          }
        }
        Links.push_back(link);
      }
    }
    // Each embedded font program once, named by its font without the subset tag.
    std::set<std::string> seen;
    for (auto& [key, object] : objects.items()) {
      const nlohmann::json entry = object.value("value", nlohmann::json());
      if (!entry.is_object() || entry.value("/Type", "") != "/FontDescriptor") continue;
      for (const char* kind : {"/FontFile", "/FontFile2", "/FontFile3"}) {
        if (!entry.contains(kind) || !seen.insert(entry[kind].get<std::string>()).second) continue;
        const std::string name = entry.value("/FontName", "");
        Fonts.push_back(name.size() > 8 && name[7] == '+' ? name.substr(8) : name.substr(1));
      }
    }
    std::stringstream text(RunCommand("pdftotext " + Quote(File) + " -"));
    std::string page;
    while (std::getline(text, page, '\f')) Pages.push_back(page);
  }
};

bool HasLine(const std::string& Page, const std::string& Line) {
  std::stringstream lines(Page);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == Line) return true;
  }
  return false;
}

// The last line of a page's text that is not empty.
std::string LastLine(const std::string& Page) {
  std::stringstream lines(Page);
  std::string line, last;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(' ') != std::string::npos) last = line;
  }
  return last;
}

// The printed words that begin at the same left edge, joined in the order of the pages and from
// the top down: a table cell's text, however its lines wrapped, comes back whole.
std::vector<std::string> ColumnTexts(const fs::path& Pdf) {
  struct TWord {
    int Page;
    double Top;
    std::string Text;
  };
  std::map<long, std::vector<TWord>> columns;
  std::stringstream lines(RunCommand("pdftotext -bbox " + Quote(Pdf) + " -"));
  std::string line;
  int page = 0;
  while (std::getline(lines, line)) {
    if (line.find("<page ") != std::string::npos) ++page;
    double left = 0, top = 0, right = 0, bottom = 0;
    const size_t at = line.find("<word ");
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &left, &top,
                    &right, &bottom) != 4) {
      continue;
    }
    const size_t start = line.find('>', at) + 1;
    const size_t end = line.find("</word>", start);
    columns[std::lround(left)].push_back({page, top, line.substr(start, end - start)});
  }
  std::vector<std::string> texts;
  for (auto& [left, words] : columns) {
    std::stable_sort(words.begin(), words.end(),
                     [](const TWord& a, const TWord& b) { return a.Page != b.Page ? a.Page < b.Page : a.Top < b.Top; });
    std::string text;
    for (const TWord& word : words) text += word.Text;
    texts.push_back(text);
  }
  return texts;
}

// A light and dark picture, for the page at a heading break.
void WritePicture(const fs::path& File) {
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 400, 300);
  gdk_pixbuf_fill(picture, 0x3366ccff);
  gdk_pixbuf_save(picture, File.c_str(), "png", nullptr, nullptr);
  g_object_unref(picture);
}

// The grey level (0 black, 255 white) of the first page at a point of the content area right of
// the middle, where the fixture's short lines leave the page's background.
int PageShade(const fs::path& Pdf) {
  const fs::path png = Pdf.string() + ".png";
  RunCommand("pdftoppm -r 20 -f 1 -l 1 -singlefile -png " + Quote(Pdf) + " " + Quote(Pdf.string()));
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
  if (picture == nullptr) return -1;
  const int x = gdk_pixbuf_get_width(picture) * 85 / 100, y = gdk_pixbuf_get_height(picture) * 4 / 10;
  const guchar* pixel = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture) +
                        x * gdk_pixbuf_get_n_channels(picture);
  const int shade = (pixel[0] + pixel[1] + pixel[2]) / 3;
  g_object_unref(picture);
  return shade;
}

std::string WideTable(const std::string& Row) {
  std::string head = "|", rule = "|", cells = "|";
  for (int column = 1; column <= 12; ++column) {
    head += " head" + std::to_string(column) + " |";
    rule += "---|";
    cells += " cellword" + std::to_string(column) + Row + " |";
  }
  return head + "\n" + rule + "\n" + cells + "\n";
}

std::string LongTable(int Rows) {
  std::string rows;
  for (int row = 1; row <= Rows; ++row) rows += "| longrow" + std::to_string(row) + " | value |\n";
  return rows;
}

std::string Filler(int Lines) {
  std::string text;
  for (int i = 0; i < Lines; ++i) text += "Some words that fill a line of the page, and some more of them to go on. ";
  return text + "\n\n";
}

class PdfNavigationTest : public GuiTest {};

TEST_F(PdfNavigationTest, OutlineAndLinksGoWhereTheTextWasPrinted) {
  WritePicture(FDocs / "picture.png");
  std::string code = "```\nfirst";
  for (int i = 0; i < 40; ++i) code += " code" + std::to_string(i);
  code += " lastcode\n```\n";
  std::string figures;
  std::vector<TOutlineItem> figureEntries;
  for (int i = 1; i <= 12; ++i) {
    figures += "## Figure " + std::to_string(i) + "\n\n![picture](picture.png)\n\n" + Filler(i % 5 + 1);
    figureEntries.push_back({"Figure " + std::to_string(i), 1, 0});
  }
  WriteFile(FDocs / "guide.md",
            "# Guide\n\n- [Setup](#setup)\n- [日本語の見出し](#日本語の見出し)\n\n"
            "A [web link](https://example.com/page), [another document](other.md) and a note[^n].\n\n" +
                Filler(3) + "## Setup\n\n" + WideTable("a") + "\n" + code + "\n[Back to the guide](#guide)\n\n" +
                "<div style=\"page-break-before: always\"></div>\n\n### 日本語の見出し\n\n" + Filler(2) + figures +
                "## Long table\n\n| Longhead | Second |\n|---|---|\n" + LongTable(160) + "\n[^n]: The note itself.\n");
  WriteFile(FDocs / "wiki.pukiwiki",
            "*Wiki guide\nA [[web link>https://example.com/wiki]] and a note((The wiki note.)).\n" + Filler(2) +
                "**Setup\n|head1|head2|head3|head4|head5|head6|head7|head8|head9|head10|head11|head12|h\n"
                "|cellword1b|cellword2b|cellword3b|cellword4b|cellword5b|cellword6b|cellword7b|cellword8b|"
                "cellword9b|cellword10b|cellword11b|cellword12b|\n#pagebreak\n***日本語の見出し\n" + Filler(2));
  struct Case {
    const char* Document;
    std::vector<TOutlineItem> Outline;  // pages are looked up in the text
    std::vector<std::string> Links;      // in the order of the page, "page <text found there>" for in-page links
    std::vector<std::string> Texts;      // found whole in the text without its white space
    std::string BrokenBefore;           // the first line of a page after an explicit break
    std::string Language;
  };
  std::vector<TOutlineItem> guideOutline = {{"Guide", 0, 0}, {"Setup", 1, 0}, {"日本語の見出し", 2, 0}};
  guideOutline.insert(guideOutline.end(), figureEntries.begin(), figureEntries.end());
  guideOutline.push_back({"Long table", 1, 0});
  const Case cases[] = {
      {"guide.md",
       guideOutline,
       {"page Setup", "page 日本語の見出し", "uri https://example.com/page", "file other.md", "page The note itself.",
        "page Guide", "page a note"},
       {"cellword1a", "cellword12a", "lastcode"},
       "日本語の見出し",
       "en"},
      {"wiki.pukiwiki",
       {{"Wiki guide", 0, 0}, {"Setup", 1, 0}, {"日本語の見出し", 2, 0}},
       {"uri https://example.com/wiki", "page The wiki note.", "page a note"},
       {"cellword1b", "cellword12b"},
       "日本語の見出し",
       ""},
  };
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetPrintPDFHeaderFooter(false);
  }
  StartWindow();
  FWindow->LoadPlugins();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Document);
    OpenAndWait(FDocs / test.Document);
    const fs::path file = FRoot / (std::string(test.Document) + ".pdf");
    ASSERT_EQ(Export(true, file), "");
    const TPdf pdf(file);
    ASSERT_FALSE(pdf.Pages.empty());
    EXPECT_EQ(pdf.PageMode, "/UseOutlines");
    EXPECT_EQ(pdf.Title, test.Outline.front().Title);
    if (!test.Language.empty()) EXPECT_EQ(pdf.Language, test.Language);

    // One entry per heading, nested, going to the page where the heading was printed.
    ASSERT_EQ(pdf.Outline.size(), test.Outline.size());
    for (size_t i = 0; i < pdf.Outline.size(); ++i) {
      const TOutlineItem& item = pdf.Outline[i];
      EXPECT_EQ(item.Title, test.Outline[i].Title);
      EXPECT_EQ(item.Depth, test.Outline[i].Depth) << item.Title;
      ASSERT_GE(item.Page, 1) << item.Title;
      ASSERT_LE(item.Page, static_cast<int>(pdf.Pages.size()));
      EXPECT_TRUE(HasLine(pdf.Pages[item.Page - 1], item.Title)) << item.Title << " not on page " << item.Page;
    }
    // No page ends with a heading.
    for (size_t page = 0; page + 1 < pdf.Pages.size(); ++page) {
      for (const TOutlineItem& item : pdf.Outline) {
        EXPECT_NE(LastLine(pdf.Pages[page]), item.Title) << "page " << page + 1;
      }
    }
    // Each link goes where it should: an in-page link to the page where its target's text is.
    std::vector<std::string> links;  // the fixtures' links fit on their lines: one area each
    for (const TLink& link : pdf.Links) links.push_back(link.Goes);
    ASSERT_EQ(links.size(), test.Links.size()) << ::testing::PrintToString(links);
    for (size_t i = 0; i < links.size(); ++i) {
      const std::string& expected = test.Links[i];
      if (expected.rfind("page ", 0) == 0) {
        int page = 0;
        ASSERT_EQ(std::sscanf(links[i].c_str(), "page %d", &page), 1) << links[i];
        EXPECT_NE(pdf.Pages[page - 1].find(expected.substr(5)), std::string::npos) << expected << " not on " << page;
      } else {
        EXPECT_EQ(links[i], expected);
      }
    }
    // Nothing of the wide blocks is cut off.
    std::string all;
    for (const std::string& page : pdf.Pages) all += WithoutSpace(page);
    for (const std::string& column : ColumnTexts(file)) all += "\n" + column;
    for (const std::string& text : test.Texts) EXPECT_NE(all.find(text), std::string::npos) << text;
    // A table that goes on to the next page repeats its header there.
    for (size_t page = 0; page < pdf.Pages.size(); ++page) {
      if (pdf.Pages[page].find("longrow") != std::string::npos) {
        EXPECT_TRUE(HasLine(pdf.Pages[page], "Longhead")) << "page " << page + 1;
      }
    }
    // Each font is embedded once, as a subset.
    std::vector<std::string> fonts = pdf.Fonts;
    std::sort(fonts.begin(), fonts.end());
    EXPECT_EQ(std::adjacent_find(fonts.begin(), fonts.end()), fonts.end()) << ::testing::PrintToString(fonts);
    EXPECT_LT(fs::file_size(file), 400u * 1024u);
    // An explicit page break begins a page.
    bool broken = false;
    for (const std::string& page : pdf.Pages) broken = broken || page.rfind(test.BrokenBefore + "\n", 0) == 0;
    EXPECT_TRUE(broken) << test.BrokenBefore;
  }
}

TEST_F(PdfNavigationTest, DarkDesignsPrintLightUnlessTheReaderAsksForDarkPages) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "A short line.\n\n";
  WriteFile(FDocs / "dark.md", "# Dark\n\n```js\nlet shade = 1;\n```\n\n" + lines);
  struct Case {
    const char* Design;
    bool PrintDark;
    bool Light;
  };
  const Case cases[] = {{"dark", false, true}, {"dark", true, false}, {"light", false, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.Design) + (test.PrintDark ? ", printed dark" : ""));
    {
      TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
      settings.SetDesign(test.Design);
      settings.SetPrintInDarkDesign(test.PrintDark);
    }
    StartWindow();
    OpenAndWait(FDocs / "dark.md");
    const fs::path file = FRoot / (std::string(test.Design) + (test.PrintDark ? "-dark" : "") + ".pdf");
    ASSERT_EQ(Export(true, file), "");
    const int shade = PageShade(file);
    ASSERT_GE(shade, 0);
    if (test.Light) {
      EXPECT_GT(shade, 200);
    } else {
      EXPECT_LT(shade, 80);
    }
    CloseWindow();
  }
}

// A thousand pages and more: every bookmark goes to the page its heading is printed on, though
// the text before each heading names it, and no page ends with a heading.
TEST_F(PdfNavigationTest, EveryBookmarkOfALongDocumentGoesToItsHeadingsPage) {
  std::string text = "# Report\n\n";
  unsigned seed = 7;
  std::vector<std::string> titles = {"Report"};
  for (int part = 1; part <= 5000; ++part) {
    seed = seed * 1103515245u + 12345u;
    text += "## Part " + std::to_string(part) + "\n\n" + Filler(1 + static_cast<int>(seed >> 16) % 5) + "Before Part " +
            std::to_string(part + 1) + " comes the end of Part " + std::to_string(part) + ".\n\n";
    titles.push_back("Part " + std::to_string(part));
  }
  WriteFile(FDocs / "long.md", text);
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetPrintPDFHeaderFooter(false);  // the last line of a page is then the page's own
  }
  const fs::path file = FRoot / "long.pdf";
  RunCommand("timeout 170 " + std::string(PEVRANA_PROGRAM) + " --export-pdf " + Quote(file) + " " +
             Quote(FDocs / "long.md") + " 2>&1");
  const TPdf pdf(file);
  ASSERT_GE(pdf.Pages.size(), 1000u);
  ASSERT_EQ(pdf.Outline.size(), titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    const TOutlineItem& item = pdf.Outline[i];
    ASSERT_EQ(item.Title, titles[i]);
    ASSERT_GE(item.Page, 1);
    ASSERT_LE(item.Page, static_cast<int>(pdf.Pages.size()));
    EXPECT_TRUE(HasLine(pdf.Pages[item.Page - 1], item.Title)) << item.Title << " not on page " << item.Page;
  }
  std::set<std::string> headings(titles.begin(), titles.end());
  for (size_t page = 0; page + 1 < pdf.Pages.size(); ++page) {
    EXPECT_EQ(headings.count(LastLine(pdf.Pages[page])), 0u) << "page " << page + 1 << " ends with a heading";
  }
}

}  // namespace
}  // namespace pevrana::testing
