// What the main window gives a reader who listens or uses only the keyboard: every control named
// in the reader's language, F6 between the tool bar, the contents and the page, the page named
// after the document, the contents moving the reading point to the heading chosen, a focus ring
// that stands out, and caret browsing (F7).
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "document/WikiConverter.h"
#include "settings/AppSettings.h"
#include "shell/Announce.h"
#include "shell/BlockedNotice.h"
#include "shell/DocumentSession.h"
#include "shell/Main.h"
#include "shell/PageText.h"
#include "shell/TextFormat.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The focus ring of the window's controls: the theme's thin dotted line is hard to see. Its
// colour stands out at least 3:1 on the light and on the dark theme's bars alike.
constexpr const char* FocusRingCss =
    "toolbar button:focus, toolbar combobox button:focus, treeview:focus, infobar button:focus,"
    " searchbar button:focus { outline: 2px solid #3584e4; outline-offset: -2px; }";

// A caption without the mark of its access key ("&Back" reads "Back").
std::string Plain(std::string Caption) {
  // "戻る(&B)" reads "戻る".
  const size_t mark = Caption.find("(&");
  if (mark != std::string::npos && mark + 3 < Caption.size() && Caption[mark + 3] == ')') Caption.erase(mark, 4);
  Caption.erase(std::remove(Caption.begin(), Caption.end(), '&'), Caption.end());
  const size_t dots = Caption.rfind("...");
  if (dots != std::string::npos && dots + 3 == Caption.size()) Caption.erase(dots);
  return Caption;
}

// The button inside a tool item, which is what takes the focus; for a tool button with a menu,
// its main button (First) or the arrow of its menu.
Gtk::Widget* InnerButton(Gtk::ToolItem& Item, bool First = true) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(Item.gobj()));
  if (child == nullptr) return nullptr;
  if (GTK_IS_BOX(child)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(child));
    GList* chosen = First ? children : g_list_last(children);
    GtkWidget* button = chosen != nullptr ? GTK_WIDGET(chosen->data) : nullptr;
    g_list_free(children);
    return button != nullptr ? Glib::wrap(button) : nullptr;
  }
  return Glib::wrap(child);
}

// Gives the focus to the first or the last element of the page that Tab stops at.
constexpr const char* FocusEdgeScript =
    "(function (last) { var stops = Array.prototype.filter.call(document.querySelectorAll("
    "'a[href], button:not([disabled]), input:not([disabled]), select, textarea, summary, [tabindex]'),"
    " function (e) { return e.tabIndex >= 0 && e.getClientRects().length > 0; });"
    " var stop = last ? stops[stops.length - 1] : stops[0]; if (stop) stop.focus(); })";

}  // namespace

void TfrmMain::CreatePageFocus() {
  brwMain->Widget().signal_focus().connect(
      [this](Gtk::DirectionType Direction) {
        Gtk::Widget& page = brwMain->Widget();
        const bool tab = Direction == Gtk::DIR_TAB_FORWARD || Direction == Gtk::DIR_TAB_BACKWARD;
        if (page.has_focus() || !tab) return false;
        page.grab_focus();
        brwMain->ExecuteScript(std::string(FocusEdgeScript) +
                               (Direction == Gtk::DIR_TAB_BACKWARD ? "(true);" : "(false);"));
        return true;
      },
      false);
}

bool TfrmMain::LeavePage(const std::string& Json) {
  const bool forward = Json == R"({"leaveFocus":"forward"})";
  if (!forward && Json != R"({"leaveFocus":"backward"})") return false;
  if (!brwMain->Widget().has_focus()) return true;  // the reader has moved on already
  if (!forward && pnlToc.get_visible()) {
    lsbToc.grab_focus();
  } else {
    unset_focus();
    tlbMain.child_focus(Gtk::DIR_TAB_FORWARD);
  }
  return true;
}

bool TfrmMain::on_focus(Gtk::DirectionType Direction) {
  if (brwMain && brwMain->Widget().has_focus() && Direction == Gtk::DIR_TAB_FORWARD) {
    unset_focus();
    if (tlbMain.child_focus(Gtk::DIR_TAB_FORWARD)) return true;
  }
  return Gtk::ApplicationWindow::on_focus(Direction);
}

void TfrmMain::CreateAccessibility() {
  actNextRegion = add_action("next-region", [this] { FocusNextRegion(true); });
  actPreviousRegion = add_action("previous-region", [this] { FocusNextRegion(false); });
  actCaretBrowsing = add_action_bool("caret-browsing", [this] {
    bool on = false;
    actCaretBrowsing->get_state(on);
    actCaretBrowsing->change_state(!on);
    Guarded([this, on] { FSettings->SetCaretBrowsing(!on); });
    ApplyCaretBrowsing();
  }, false);
  // Enter on an entry, or a click, takes the reader to its heading.
  lsbToc.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path& Path, Gtk::TreeViewColumn*) { FocusTocHeading(Path[0]); });
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(FocusRingCss);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TfrmMain::ShowAccessibleNames() {
  if (!brwMain || !FBlockedNotice) return;  // the menus are captioned before the page is made
  const auto name = [](Gtk::Widget* Control, const std::string& Name, const std::string& Hint) {
    if (Control != nullptr) SetAccessibleName(*Control, Name, Hint);
  };
  name(InnerButton(tlbBack), Plain(CaptionText("Main.Menu.View.Back")), CaptionText("Main.Menu.View.Back.Hint"));
  name(InnerButton(tlbForward), Plain(CaptionText("Main.Menu.View.Forward")),
       CaptionText("Main.Menu.View.Forward.Hint"));
  name(InnerButton(tlbOpen), Plain(CaptionText("Main.Menu.File.Open")), CaptionText("Main.Menu.File.Open.Hint"));
  name(InnerButton(tlbOpen, false), Plain(CaptionText("Main.Menu.File.OpenRecent")), {});
  name(InnerButton(tlbReOpen), Plain(CaptionText("Main.Menu.File.Reload")),
       CaptionText("Main.Menu.File.Reload.Hint"));
  name(InnerButton(tlbSavePDF), Plain(CaptionText("Main.Menu.File.SaveAsPDF")),
       CaptionText("Main.Menu.File.SaveAsPDF.Hint"));
  name(&cmbNotation, GetCaption("Main.Toolbar.Notation", "記法"), {});
  name(&lsbToc, GetCaption("Main.Toc.Name", "目次"), {});
  const std::string close = GetCaption("Main.Bar.Close", "閉じる");
  for (Gtk::Widget* bar : {&FInfoBar.Widget(), &FRemoteImagesBar.Widget(), &FBlockedNotice->Widget()}) {
    NameCloseButtons(*bar, close);
  }
  ShowPageName();
}

void TfrmMain::ShowPageName() {
  const std::string title = CurrentFile().empty() ? std::string() : DocumentTitle();
  const std::string name = !title.empty() ? title : CurrentFile().empty() ? "Pevrana" : FileNameOf(CurrentFile());
  SetAccessibleName(brwMain->Widget(), name);
}

void TfrmMain::FocusNextRegion(bool Forward) {
  Gtk::Widget& page = brwMain->Widget();
  // 0 the tool bar, 1 the contents, 2 the page; anything else counts as being before the page.
  int region = 1;
  if (tlbMain.get_focus_child() != nullptr) {
    region = 0;
  } else if (lsbToc.has_focus()) {
    region = 1;
  } else if (page.has_focus()) {
    region = 2;
  }
  for (int step = 1; step <= 3; ++step) {
    const int next = (region + (Forward ? step : 3 - step)) % 3;
    if (next == 1 && !pnlToc.get_visible()) continue;
    if (next == 0) {
      unset_focus();
      if (tlbMain.child_focus(Gtk::DIR_TAB_FORWARD)) return;
      continue;
    }
    (next == 1 ? static_cast<Gtk::Widget&>(lsbToc) : page).grab_focus();
    return;
  }
}

void TfrmMain::FocusTocHeading(int Index) {
  const TWikiConverter* converter = FSession->Converter();
  if (converter == nullptr) return;
  const auto& list = converter->Header().HeaderList();
  if (Index < 0 || Index >= static_cast<int>(list.size())) return;
  FTocChosenLine = Index;
  FTocChosenTop.reset();
  const std::string script = Utf16ToUtf8(FocusHeadingScript(list[Index]->Id));
  brwMain->Widget().grab_focus();
  if (FPagePatches.Started()) {
    brwMain->ExecuteScript(script);
  } else {
    WhenPageComplete([this, script] { brwMain->ExecuteScript(script); });
  }
}

bool TfrmMain::KeepsChosenTocLine(double Top, int Line) {
  if (FTocChosenLine < 0) return false;
  // The scroll to the chosen heading reports where it went; when the end of the page keeps the
  // heading below the top of the view, a later heading is reported, and the chosen entry stays
  // marked as long as the view stays there. Any other report lets it go.
  if (Line > FTocChosenLine && (!FTocChosenTop || *FTocChosenTop == Top)) {
    FTocChosenTop = Top;
    MarkTocLine(FTocChosenLine);
    return true;
  }
  FTocChosenLine = -1;
  return false;
}

void TfrmMain::ApplyCaretBrowsing() {
  const bool on = FSettings->GetCaretBrowsing();
  actCaretBrowsing->change_state(on);
  webkit_settings_set_enable_caret_browsing(webkit_web_view_get_settings(brwMain->View()), on);
}

}  // namespace pevrana
