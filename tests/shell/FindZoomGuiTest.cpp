// Find in the page and the page's zoom in the real window under a virtual display: the count of
// matches while stepping through them, the letter-case rule, closing, recounting after the file
// changes or another document opens; the zoom's keys and wheel, its stored level across a
// restart, and exports that do not follow it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkkeysyms.h>

#include <cstdio>

#include "GuiTestSupport.h"
#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// Each match of "alpha" is followed by a word that tells it from the others.
constexpr const char* AlphaDocument =
    "# Notes\n\nalpha one and Alpha two\n\nALPHA three\n\nlast alpha four\n";

// The selected match and the word after it, as the page shows them.
constexpr const char* SelectedMatch =
    "(function(){var s=getSelection();if(!s.rangeCount)return '';var r=s.getRangeAt(0);"
    "return r.startContainer.textContent.substr(r.startOffset).split(' ').slice(0,2).join(' ');})()";

class FindZoomTest : public GuiTest {
 protected:
  // The window as the program runs it: one of the application's, so that its shortcuts work.
  TfrmMain& Start(std::vector<std::string> Arguments = {}) {
    TfrmMain& window = StartWindow(std::move(Arguments));
    FApplication->add_window(window);
    return window;
  }

  // Presses Key with Modifiers on the window, as the keyboard does: shortcuts first, then the
  // focused control.
  void PressKey(guint Key, GdkModifierType Modifiers = GdkModifierType(0)) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), Key, &keys, &count));
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(FWindow->gobj()))));
      event->key.keyval = Key;
      event->key.state = Modifiers;
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      event->key.group = static_cast<guint8>(keys[0].group);
      event->key.time = GDK_CURRENT_TIME;
      gdk_event_set_device(event, keyboard);
      gtk_main_do_event(event);
      gdk_event_free(event);
      EXPECT_TRUE(WaitForFrame(*FWindow));  // what the press opened is drawn before the release arrives
    }
    g_free(keys);
  }

  // Clicks the page at (X, Y) with the left button and waits until the page has taken the release:
  // the browser's place has then moved to the click.
  bool ClickInPage(double X, double Y) {
    Eval("window.releaseSeen = false; document.addEventListener('mouseup', function () {"
         " window.releaseSeen = true; }, {once: true, capture: true}); true");
    SendClick(GTK_WIDGET(FWindow->Browser().View()), 1, X, Y);
    return WaitForPage("window.releaseSeen", "true");
  }

  // Turns the mouse wheel over the page by one notch with Ctrl held.
  void CtrlWheel(GdkScrollDirection Direction) {
    GtkWidget* view = GTK_WIDGET(FWindow->Browser().View());
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->scroll.direction = Direction;
    event->scroll.state = GDK_CONTROL_MASK;
    event->scroll.x = 100;
    event->scroll.y = 100;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(view, event);
    gdk_event_free(event);
    Settle();
  }

  // Types Text into the find bar and waits for the count to show Expected.
  bool FindAndCount(const std::string& Text, const std::string& Expected) {
    FWindow->FindBar().Entry().set_text(Text);
    return WaitForCount(Expected);
  }

  bool WaitForCount(const std::string& Expected) {
    return RunUntil([this, &Expected] { return FWindow->FindBar().CountText() == Expected; }, 10.0);
  }

  TAppSettings StoredSettings() {
    return TAppSettings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
  }

  double ViewZoom() { return webkit_web_view_get_zoom_level(FWindow->Browser().View()); }

  // The page's width in its own pixels: it narrows as the zoom grows.
  int PageWidth() {
    int width = 0;
    std::sscanf(Eval("window.innerWidth").c_str(), "%d", &width);
    return width;
  }

  // The text of a PDF as laid out on its pages.
  static std::string PdfText(const fs::path& Pdf) {
    std::string text;
    FILE* pipe = ::popen(("pdftotext -layout '" + Pdf.string() + "' -").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, count);
    ::pclose(pipe);
    return text;
  }
};

TEST_F(FindZoomTest, FindCountsStepsWrapsFollowsCaseRecountsAndCloses) {
  const fs::path doc = FDocs / "notes.md";
  WriteFile(doc, AlphaDocument);
  TfrmMain& window = Start();
  OpenAndWait(doc);

  PressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(window.FindBar().IsOpen());
  // The window's focus: whether the display gives the window the keyboard depends on the other
  // windows it shows.
  EXPECT_TRUE(window.FindBar().Entry().is_focus());

  // Small letters find every case; each step names the match that the page selects.
  ASSERT_TRUE(FindAndCount("alpha", "1 of 4"));
  EXPECT_EQ(Eval(SelectedMatch), "\"alpha one\"");
  struct Step {
    guint Key;
    GdkModifierType Modifiers;
    const char* Count;
    const char* Selected;
  };
  const Step steps[] = {
      {GDK_KEY_Return, GdkModifierType(0), "2 of 4", "\"Alpha two\""},
      {GDK_KEY_F3, GdkModifierType(0), "3 of 4", "\"ALPHA three\""},
      {GDK_KEY_F3, GdkModifierType(0), "4 of 4", "\"alpha four\""},
      {GDK_KEY_F3, GdkModifierType(0), "1 of 4", "\"alpha one\""},  // wraps to the first
      {GDK_KEY_F3, GDK_SHIFT_MASK, "4 of 4", "\"alpha four\""},     // and back to the last
      {GDK_KEY_Return, GDK_SHIFT_MASK, "3 of 4", "\"ALPHA three\""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Count);
    PressKey(step.Key, step.Modifiers);
    ASSERT_TRUE(WaitForCount(step.Count)) << window.FindBar().CountText();
    EXPECT_EQ(Eval(SelectedMatch), step.Selected);
  }

  // A capital letter makes the case count.
  ASSERT_TRUE(FindAndCount("Alpha", "1 of 1"));
  EXPECT_EQ(Eval(SelectedMatch), "\"Alpha two\"");
  ASSERT_TRUE(FindAndCount("ALPHa", "No matches"));

  // The file changes under the open bar: the matches are counted again from the top.
  ASSERT_TRUE(FindAndCount("alpha", "1 of 4"));
  WriteFile(doc, std::string(AlphaDocument) + "\nalpha five\n");
  ASSERT_TRUE(WaitForCount("1 of 5")) << window.FindBar().CountText();
  PressKey(GDK_KEY_F3);
  ASSERT_TRUE(WaitForCount("2 of 5"));
  EXPECT_EQ(Eval(SelectedMatch), "\"Alpha two\"");

  // A click in the page moves the browser's place: the count no longer names a match, and the
  // next step starts from the top again.
  ASSERT_TRUE(ClickInPage(5, 5));
  ASSERT_TRUE(WaitForCount("5 matches"));
  PressKey(GDK_KEY_F3);
  ASSERT_TRUE(WaitForCount("1 of 5"));
  EXPECT_EQ(Eval(SelectedMatch), "\"alpha one\"");

  // Another document opened under the open bar is searched as well.
  const fs::path other = FDocs / "other.md";
  WriteFile(other, "# Other\n\nalpha and alpha\n");
  OpenAndWait(other);
  ASSERT_TRUE(WaitForCount("1 of 2")) << window.FindBar().CountText();

  // Esc closes the bar and ends the search; Ctrl+F opens it again with the text, from the top.
  PressKey(GDK_KEY_Escape);
  EXPECT_FALSE(window.FindBar().IsOpen());
  EXPECT_EQ(window.FindBar().CountText(), "");
  PressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(window.FindBar().IsOpen());
  EXPECT_TRUE(WaitForCount("1 of 2"));
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

// A match in the hidden part of a wide code block far below the view: the block scrolls to it.
TEST_F(FindZoomTest, FindRevealsAMatchInTheHiddenPartOfAFarWideCodeBlock) {
  std::string text = "# Far\n\n";
  for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + ".\n\n";
  text += "```\n" + std::string(400, 'w') + " needle\n```\n";
  const fs::path doc = FDocs / "far.md";
  WriteFile(doc, text);
  TfrmMain& window = Start();
  OpenAndWait(doc);
  // The page has measured the box and found it far: it clips.
  ASSERT_TRUE(WaitForPageFrames());
  ASSERT_EQ(Eval("getComputedStyle(document.querySelector('#content pre')).overflowX"), "\"clip\"");
  PressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(window.FindBar().IsOpen());
  ASSERT_TRUE(FindAndCount("needle", "1 of 1"));
  EXPECT_TRUE(WaitForPage("(function(){var pre=document.querySelector('#content pre');"
                          "var match=getSelection().getRangeAt(0).getBoundingClientRect();"
                          "var box=pre.getBoundingClientRect();return pre.scrollLeft > 0 && "
                          "match.left >= box.left && match.right <= box.right;})()",
                          "true"));
}

TEST_F(FindZoomTest, ZoomFollowsKeysAndWheelIsStoredAndLeavesTheExportsAsTheyAre) {
  const fs::path doc = FDocs / "zoom.md";
  std::string text = "# Zoom\n\n";
  for (int i = 0; i < 40; ++i) text += "Some text of the page that fills more than one line of it, part " + std::to_string(i) + ".\n\n";
  WriteFile(doc, text);
  StoredSettings().SetPrintPDFHeaderFooter(false);  // no date that could move between the two
  Start();
  OpenAndWait(doc);
  ASSERT_EQ(FWindow->Zoom().Percent(), 100);
  const int fullWidth = PageWidth();
  ASSERT_GT(fullWidth, 0);
  const fs::path atFull = FRoot / "full.png";
  ASSERT_EQ(Export(false, atFull), "");
  const fs::path pdfAtFull = FRoot / "full.pdf";
  ASSERT_EQ(Export(true, pdfAtFull), "");

  struct Step {
    std::function<void()> Press;
    int Percent;
  };
  const Step steps[] = {
      {[this] { PressKey(GDK_KEY_plus, GDK_CONTROL_MASK); }, 110},
      {[this] { PressKey(GDK_KEY_equal, GDK_CONTROL_MASK); }, 120},
      {[this] { PressKey(GDK_KEY_KP_Add, GDK_CONTROL_MASK); }, 133},
      {[this] { PressKey(GDK_KEY_minus, GDK_CONTROL_MASK); }, 120},
      {[this] { PressKey(GDK_KEY_0, GDK_CONTROL_MASK); }, 100},
      {[this] { CtrlWheel(GDK_SCROLL_DOWN); }, 90},
      {[this] { CtrlWheel(GDK_SCROLL_UP); }, 100},
      {[this] { CtrlWheel(GDK_SCROLL_UP); }, 110},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Percent);
    step.Press();
    EXPECT_EQ(FWindow->Zoom().Percent(), step.Percent);
    EXPECT_DOUBLE_EQ(ViewZoom(), step.Percent / 100.0);
    EXPECT_EQ(StoredSettings().GetZoom(), step.Percent);
  }
  // The level shows for a moment, then goes.
  EXPECT_TRUE(FWindow->Zoom().IsLevelShown());
  EXPECT_EQ(FWindow->Zoom().LevelText(), "110%");
  EXPECT_TRUE(RunUntil([this] { return !FWindow->Zoom().IsLevelShown(); }, 10.0));

  // At 200% the page is half as wide in its own pixels; its picture and its PDF are as at 100%.
  while (FWindow->Zoom().Percent() < 200) FWindow->Zoom().ZoomIn();
  EXPECT_TRUE(RunUntil([&] { return PageWidth() <= fullWidth / 2 + 1; }, 10.0)) << PageWidth();
  const fs::path atDouble = FRoot / "double.png";
  ASSERT_EQ(Export(false, atDouble), "");
  const fs::path pdfAtDouble = FRoot / "double.pdf";
  ASSERT_EQ(Export(true, pdfAtDouble), "");
  EXPECT_EQ(PdfText(pdfAtDouble), PdfText(pdfAtFull));
  EXPECT_NE(PdfText(pdfAtFull).find("part 39"), std::string::npos);
  int widths[2] = {}, heights[2] = {};
  ASSERT_NE(gdk_pixbuf_get_file_info(atFull.c_str(), &widths[0], &heights[0]), nullptr);
  ASSERT_NE(gdk_pixbuf_get_file_info(atDouble.c_str(), &widths[1], &heights[1]), nullptr);
  EXPECT_EQ(widths[1], widths[0]);
  EXPECT_EQ(heights[1], heights[0]);
  EXPECT_DOUBLE_EQ(ViewZoom(), 2.0);  // the reader's zoom is back after the export

  // The level survives a restart; a stored level out of range is brought into it.
  CloseWindow();
  Start({doc.string()});
  OpenAndWait(doc);
  EXPECT_EQ(FWindow->Zoom().Percent(), 200);
  EXPECT_DOUBLE_EQ(ViewZoom(), 2.0);
  EXPECT_TRUE(RunUntil([&] { return PageWidth() <= fullWidth / 2 + 1; }, 10.0)) << PageWidth();
  CloseWindow();
  StoredSettings().SetZoom(999);
  Start();
  EXPECT_EQ(FWindow->Zoom().Percent(), 300);
  EXPECT_DOUBLE_EQ(ViewZoom(), 3.0);
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

}  // namespace
}  // namespace pevrana::testing
