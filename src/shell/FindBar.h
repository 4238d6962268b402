// The find bar above the page: a search entry, the count of matches ("3 of 12"), buttons for the
// previous and the next match and one that closes the bar. The browser's find controller
// searches and highlights every match; the bar keeps track of which match is the current one.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>

#include "shell/FindPosition.h"

namespace pevrana {

class TCustomBrowser;

class TFindBar {
 public:
  // The text of a language key, or Default when the language has none.
  using TCaption = std::function<std::string(const std::string& Key, const std::string& Default)>;

  explicit TFindBar(TCustomBrowser& Browser);
  ~TFindBar();
  TFindBar(const TFindBar&) = delete;
  TFindBar& operator=(const TFindBar&) = delete;

  Gtk::Widget& Widget() { return FBar; }
  void SetCaptions(const TCaption& Caption);

  // Shows the bar with its text selected, and searches for the text from the top of the page.
  void Open();
  // Hides the bar and takes the highlight off the matches.
  void Close();
  bool IsOpen() const { return FBar.get_search_mode(); }
  // Moves to the next or the previous match; opens the bar when it is closed.
  void FindNext() { StepTo(true); }
  void FindPrevious() { StepTo(false); }
  // Called with whether the bar is open, each time it opens or closes.
  std::function<void(bool Open)> OnOpenChanged;

  // For those who drive the bar from outside (tests).
  Gtk::SearchEntry& Entry() { return FEntry; }
  std::string CountText() const { return FCount.get_text(); }

 private:
  void Search(bool KeepPlace);
  void StepTo(bool Forward);
  void SearchModeChanged();
  bool EntryKeyPressed(GdkEventKey* Event);
  void ShowCount();
  static void FoundText(WebKitFindController*, guint MatchCount, gpointer Self);
  static void FailedToFindText(WebKitFindController*, gpointer Self);
  static gboolean ReaderPressed(GtkWidget*, GdkEvent*, gpointer Self);
  static void PageLoaded(WebKitWebView*, WebKitLoadEvent Event, gpointer Self);
  static void PageChanged(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer Self);
  void Answered();

  TCustomBrowser& FBrowser;
  WebKitFindController* FController;
  WebKitUserContentManager* FContentManager;
  Gtk::SearchBar FBar;
  Gtk::Box FBox{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::SearchEntry FEntry;
  Gtk::Label FCount;
  Gtk::Button FPrevious, FNext, FClose;
  TFindPosition FPosition;
  TFindCountTexts FTexts;
  Glib::ustring FText;  // what the reader searched for last
  // The page changed under an open search: the search is made again, and the reader's place in
  // the page is given back once it has answered.
  bool FRestorePlace = false;
};

}  // namespace pevrana
