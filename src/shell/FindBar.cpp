#include "shell/FindBar.h"

#include <gdk/gdkkeysyms.h>

#include "shell/Announce.h"
#include "shell/CustomBrowser.h"
#include "shell/PageText.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The channel on which the viewer's page script (script/find.js) says that the document's text
// has changed.
constexpr const char* ChangeChannel = "pevranaFind";
constexpr int CountWidthChars = 14;
constexpr int EntryWidthChars = 28;
constexpr int EntryMinimumChars = 8;
constexpr int ControlSpacing = 4;

// A search starts at the browser's selection; without one it starts at the top of the page.
constexpr const char* FromTopScript = "getSelection().removeAllRanges()";
// The same, keeping the reader's place in the page to give it back afterwards.
constexpr const char* KeepPlaceScript =
    "window.pevranaFindPlace=[window.scrollX,window.scrollY];getSelection().removeAllRanges()";
// Does nothing in a page where no place has been stored.
constexpr const char* RestorePlaceScript =
    "if(window.pevranaFindPlace)window.scrollTo(window.pevranaFindPlace[0],window.pevranaFindPlace[1])";

// Has the page's script follow the document's text, or stop following it.
constexpr const char* FollowTextScript = "window.pevranaFollowText && window.pevranaFollowText(true)";
constexpr const char* LeaveTextScript = "window.pevranaFollowText && window.pevranaFollowText(false)";

void SetIconButton(Gtk::Button& Button, const char* IconName) {
  Button.set_image_from_icon_name(IconName, Gtk::ICON_SIZE_BUTTON);
  Button.set_relief(Gtk::RELIEF_NONE);
  // A click on a button leaves the keyboard focus where it is, so the reader can go on typing in
  // the entry.
  Button.set_can_focus(false);
}

}  // namespace

TFindBar::TFindBar(TCustomBrowser& Browser)
    : FBrowser(Browser),
      FController(webkit_web_view_get_find_controller(Browser.View())),
      FContentManager(webkit_web_view_get_user_content_manager(Browser.View())) {
  // Wide as asked for when there is room; with large text the bar gives way, so that it never
  // squeezes the contents beside the page.
  FEntry.set_width_chars(EntryMinimumChars);
  FEntry.set_max_width_chars(EntryWidthChars);
  FCount.set_max_width_chars(CountWidthChars);
  FCount.set_ellipsize(Pango::ELLIPSIZE_END);
  FCount.set_xalign(0.0);
  SetIconButton(FPrevious, "go-up-symbolic");
  SetIconButton(FNext, "go-down-symbolic");
  SetIconButton(FClose, "window-close-symbolic");
  FBox.set_spacing(ControlSpacing);
  FBox.pack_start(FEntry, Gtk::PACK_SHRINK);
  FBox.pack_start(FPrevious, Gtk::PACK_SHRINK);
  FBox.pack_start(FNext, Gtk::PACK_SHRINK);
  FBox.pack_start(FCount, Gtk::PACK_SHRINK);
  FBox.pack_end(FClose, Gtk::PACK_SHRINK);
  FBar.add(FBox);
  FBar.connect_entry(FEntry);  // Esc in the entry closes the bar
  FBar.set_show_close_button(false);
  FBar.show_all();

  FEntry.signal_search_changed().connect([this] {
    // The bar empties its entry when it closes; the reader's text is kept for the next time.
    if (IsOpen()) FText = FEntry.get_text();
    Search(false);
  });
  FEntry.signal_key_press_event().connect(sigc::mem_fun(*this, &TFindBar::EntryKeyPressed), false);
  FPrevious.signal_clicked().connect([this] { FindPrevious(); });
  FNext.signal_clicked().connect([this] { FindNext(); });
  FClose.signal_clicked().connect([this] { Close(); });
  FBar.property_search_mode_enabled().signal_changed().connect(
      sigc::mem_fun(*this, &TFindBar::SearchModeChanged));

  g_signal_connect(FController, "found-text", G_CALLBACK(&TFindBar::FoundText), this);
  g_signal_connect(FController, "failed-to-find-text", G_CALLBACK(&TFindBar::FailedToFindText), this);
  g_signal_connect(Browser.View(), "button-press-event", G_CALLBACK(&TFindBar::ReaderPressed), this);
  g_signal_connect(Browser.View(), "load-changed", G_CALLBACK(&TFindBar::PageLoaded), this);
  webkit_user_content_manager_register_script_message_handler_in_world(FContentManager, ChangeChannel,
                                                                        TCustomBrowser::ViewerWorld);
  g_signal_connect(FContentManager, (std::string("script-message-received::") + ChangeChannel).c_str(),
                   G_CALLBACK(&TFindBar::PageChanged), this);
  SetCaptions([](const std::string&, const std::string& Default) { return Default; });
}

// The handlers hold a bare pointer to this bar, and the objects they are connected to can live on
// after it. The browser must still exist here, since its view is used to disconnect.
TFindBar::~TFindBar() {
  g_signal_handlers_disconnect_by_data(FController, this);
  g_signal_handlers_disconnect_by_data(FBrowser.View(), this);
  g_signal_handlers_disconnect_by_data(FContentManager, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(FContentManager, ChangeChannel,
                                                                          TCustomBrowser::ViewerWorld);
}

void TFindBar::SetCaptions(const TCaption& Caption) {
  FEntry.set_placeholder_text(Caption("Find.Placeholder", "ページ内を検索"));
  FEntry.set_tooltip_text(Caption(
      "Find.Hint", "小文字だけの語は大文字と小文字を区別せずに探し、大文字を含む語は区別して探します。"));
  FPrevious.set_tooltip_text(Caption("Find.Previous.Hint", "前の一致 (Shift+F3)"));
  FNext.set_tooltip_text(Caption("Find.Next.Hint", "次の一致 (F3)"));
  FClose.set_tooltip_text(Caption("Find.Close.Hint", "閉じる (Esc)"));
  FTexts.Position = Caption("Find.Position", "%d / %d 件");
  FTexts.Count = Caption("Find.Count", "%d 件");
  FTexts.None = Caption("Find.None", "見つかりません");
  FTexts.Many = Caption("Find.Many", "%d 件以上");
  SetAccessibleName(FEntry, Caption("Find.Placeholder", "ページ内を検索"));
  SetAccessibleName(FPrevious, Caption("Find.Previous.Name", "前の一致"));
  SetAccessibleName(FNext, Caption("Find.Next.Name", "次の一致"));
  SetAccessibleName(FClose, Caption("Find.Close.Name", "検索バーを閉じる"));
  ShowCount();
}

void TFindBar::Open() {
  if (!IsOpen()) {
    FBar.set_search_mode(true);
    // The text of the last time is searched for again, from the top.
    if (FEntry.get_text() == FText) {
      // Setting an entry to the text it already holds signals no change, so the search has to be
      // started directly. In the other branch the change signal starts it.
      Search(false);
    } else {
      FEntry.set_text(FText);
    }
  }
  FEntry.grab_focus();
  FEntry.select_region(0, -1);
}

void TFindBar::Close() { FBar.set_search_mode(false); }

void TFindBar::SearchModeChanged() {
  const bool open = IsOpen();
  FBrowser.ExecuteScript(open ? FollowTextScript : LeaveTextScript);
  if (!open) {
    webkit_find_controller_search_finish(FController);
    FPosition.Clear();
    // An answer still under way must not scroll the page once the bar is closed.
    FRestorePlace = false;
    ShowCount();
    FBrowser.Widget().grab_focus();
  }
  if (OnOpenChanged) OnOpenChanged(open);
}

void TFindBar::Search(bool KeepPlace) {
  const std::string text = FEntry.get_text();
  if (text.empty() || !IsOpen()) {
    webkit_find_controller_search_finish(FController);
    FBrowser.ExecuteScript("window.pevranaMarkMatches && window.pevranaMarkMatches(\"\", false);");
    FPosition.Clear();
    ShowCount();
    return;
  }
  FBrowser.ExecuteScript(KeepPlace ? KeepPlaceScript : FromTopScript);
  FRestorePlace = KeepPlace;
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!IsCaseSensitiveFind(text)) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  webkit_find_controller_search(FController, text.c_str(), options, TFindPosition::MatchLimit);
  FBrowser.ExecuteScript("window.pevranaMarkMatches && window.pevranaMarkMatches(\"" +
                         Utf16ToUtf8(EscapeScriptString(Utf8ToUtf16(text))) + "\", " +
                         ((options & WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) != 0 ? "true" : "false") + ");");
  FPosition.Restart();
}

// On a closed bar either direction just opens it, and the search made by opening finds the first
// match.
void TFindBar::StepTo(bool Forward) {
  if (!IsOpen()) {
    Open();
    return;
  }
  if (FEntry.get_text().empty()) return;
  // After the reader's click the browser would go on from the clicked place, whose match
  // cannot be numbered: the count starts again from the top.
  if (FPosition.IsLost()) {
    Search(false);
    // The new search already lands on match 1, which serves as the step forward. A step back goes
    // on from there and wraps around: with 12 matches it ends on number 12.
    if (Forward) return;
  }
  if (Forward) {
    webkit_find_controller_search_next(FController);
  } else {
    webkit_find_controller_search_previous(FController);
  }
  // Only queued here; the number changes when the controller answers.
  FPosition.Step(Forward);
}

bool TFindBar::EntryKeyPressed(GdkEventKey* Event) {
  const bool enter =
      Event->keyval == GDK_KEY_Return || Event->keyval == GDK_KEY_KP_Enter || Event->keyval == GDK_KEY_ISO_Enter;
  if (!enter) return false;
  StepTo((Event->state & GDK_SHIFT_MASK) == 0);
  return true;
}

void TFindBar::ShowCount() {
  const std::string text = FPosition.Text(FTexts);
  if (text == FCount.get_text()) return;
  FCount.set_text(text);
  if (IsOpen()) Announce(FCount);
}

// Runs after FPosition has taken the answer, whether or not there was a match. The place is given
// back once per search, so later steps may scroll freely.
void TFindBar::Answered() {
  ShowCount();
  if (FRestorePlace) {
    FRestorePlace = false;
    FBrowser.ExecuteScript(RestorePlaceScript);
  }
}

void TFindBar::FoundText(WebKitFindController*, guint MatchCount, gpointer Self) {
  auto* self = static_cast<TFindBar*>(Self);
  self->FPosition.Found(MatchCount);
  self->Answered();
}

void TFindBar::FailedToFindText(WebKitFindController*, gpointer Self) {
  auto* self = static_cast<TFindBar*>(Self);
  self->FPosition.NotFound();
  self->Answered();
}

// Any press in the page moves the point the browser searches from, so the current number is
// dropped and just the total stays on show until the next search.
gboolean TFindBar::ReaderPressed(GtkWidget*, GdkEvent*, gpointer Self) {
  auto* self = static_cast<TFindBar*>(Self);
  if (self->IsOpen()) {
    self->FPosition.Lose();
    self->ShowCount();
  }
  return FALSE;  // the page gets the press as well
}

void TFindBar::PageLoaded(WebKitWebView*, WebKitLoadEvent Event, gpointer Self) {
  auto* self = static_cast<TFindBar*>(Self);
  // A search that stays open goes on in the new page.
  if (Event == WEBKIT_LOAD_FINISHED && self->IsOpen()) {
    // The new page's script has not yet been told to follow its text.
    self->FBrowser.ExecuteScript(FollowTextScript);
    self->Search(true);
  }
}

// The matches may have come, gone or moved with the text, so they are counted again without moving
// the reader.
void TFindBar::PageChanged(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer Self) {
  auto* self = static_cast<TFindBar*>(Self);
  if (self->IsOpen()) self->Search(true);
}

}  // namespace pevrana
