// The main window's moves between documents: links to documents beside the shown one, back and
// forward along the documents read (with the place the reader left each), the notation each file
// is read in, and the table of contents that follows the reader through the page.
#include <memory>
#include <string>
#include <utility>

#include "document/WikiConverter.h"
#include "settings/AppSettings.h"
#include "shell/DocumentNotation.h"
#include "shell/DocumentSession.h"
#include "shell/Main.h"
#include "shell/PageText.h"
#include "shell/ReadingPosition.h"
#include "shell/TextFormat.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The mouse's back and forward buttons.
constexpr guint BackButton = 8;
constexpr guint ForwardButton = 9;

}  // namespace

void TfrmMain::CreateNavigationControls() {
  // The view takes every press over the page, so the mouse's buttons are caught there before it
  // handles them; presses elsewhere reach the window.
  add_events(Gdk::BUTTON_PRESS_MASK);
  const auto pressed = [this](GdkEventButton* Event) { return NavigationButtonPressed(Event); };
  brwMain->Widget().signal_button_press_event().connect(pressed, false);
  signal_button_press_event().connect(pressed, false);
  // A click on the entry that is selected already scrolls to its heading again.
  lsbToc.set_activate_on_single_click(true);
  lsbToc.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { lsbTocClick(); });
  UpdateNavigationActions();
}

bool TfrmMain::NavigationButtonPressed(GdkEventButton* Event) {
  if (Event->type != GDK_BUTTON_PRESS || (Event->button != BackButton && Event->button != ForwardButton)) {
    return false;
  }
  brwMain->TakeReaderPress();  // it opens nothing of the page's
  if (Event->button == BackButton) {
    actGoBackExecute();
  } else {
    actGoForwardExecute();
  }
  return true;
}

void TfrmMain::OpenLinkedDocument(const std::string& FilePath, const std::string& Fragment) {
  // Opened once the browser has settled the navigation that asked for it.
  Glib::signal_idle().connect_once([this, FilePath, Fragment] {
    Guarded([&] {
      OpenAtPlace(FilePath, Fragment.empty() ? std::string()
                                             : Utf16ToUtf8(ScrollToFragmentScript(Utf8ToUtf16(Fragment))));
    });
  });
}

void TfrmMain::OpenAtPlace(const std::string& FilePath, const std::string& PlaceScript) {
  FPendingPlaceScript = PlaceScript;
  try {
    OpenFile(FilePath, false);
  } catch (const std::exception&) {
    FPendingPlaceScript.clear();
    throw;
  }
}

void TfrmMain::ReportBrokenLink(TLinkTarget Target, const std::string& FilePath) {
  if (Target == TLinkTarget::Missing) {
    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.LinkMissing", "リンク先のファイル「%s」が見つかりません。"),
                                  FilePath, 0),
                      true);
  } else {
    FInfoBar.ShowText(GetCaption("Main.Info.LinkOutside",
                                 "このリンクは文書のフォルダーの外を指しているため、開きませんでした。"),
                      true);
  }
}

void TfrmMain::ConfirmOpenFile(const std::string& FilePath, const std::string& Program,
                               std::function<void()> Open) {
  if (Program.empty()) {
    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.NoProgramForFile",
                                             "ファイル「%s」を開くプログラムが設定されていません。"),
                                  FilePath, 0));
    return;
  }
  // Asked once the browser has settled the navigation, so that no dialog runs inside its handler.
  Glib::signal_idle().connect_once([this, FilePath, Program, Open = std::move(Open)] {
    Gtk::MessageDialog dialog(*this,
                              FormatError(GetCaption("Main.Message.OpenFileWith", "「%s」を別のプログラムで開きますか?"),
                                          FilePath, 0),
                              false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    dialog.set_title("Pevrana");
    dialog.set_secondary_text(FormatError(
        GetCaption("Main.Message.OpenFileWithDetail",
                   "このファイルは %s で開きます。文書を信頼できるときだけ開いてください。"),
        Program, 0));
    dialog.add_button(GetCaption("Main.Button.DoNotOpen", "開かない"), Gtk::RESPONSE_CANCEL);
    dialog.add_button(GetCaption("Main.Button.OpenFile", "開く"), Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_CANCEL);
    if (RunDialog(dialog) == Gtk::RESPONSE_OK) Guarded(Open);
  });
}

void TfrmMain::ReportRunnableFile(const std::string& FilePath) {
  FInfoBar.ShowText(FormatError(GetCaption("Main.Info.RunnableFile",
                                           "ファイル「%s」はプログラムを実行するため、開きませんでした。"),
                                FilePath, 0),
                    true);
}

void TfrmMain::ReportRefusedDownload() {
  FInfoBar.ShowText(GetCaption("Main.Info.DownloadRefused",
                               "この文書はファイルのダウンロードを求めました。Pevrana は何も保存しません。"));
}

bool TfrmMain::IsBuiltInReadme(const std::string& FilePath) const {
  // The Readme of every language lies in the application folder: "Readme.txt", "Readme-en.txt".
  if (FilePath.size() <= FAppFolder.size() || FilePath.compare(0, FAppFolder.size(), FAppFolder) != 0) return false;
  const std::string name = FilePath.substr(FAppFolder.size());
  return name.find('/') == std::string::npos && name.rfind("Readme", 0) == 0 && name.ends_with(".txt");
}

void TfrmMain::DocumentOpened(const std::string& FilePath, bool IsAnotherFile) {
  if (IsAnotherFile) {
    // The Readme is written in Markdown, whatever the reader chose for other text files.
    SelectNotation(IsBuiltInReadme(FilePath) ? TNotation::Markdown
                                             : NotationForFile(FilePath, FFileNotations, FChosenNotation));
  }
  FHistory.Visit(FilePath);
  UpdateNavigationActions();
}

void TfrmMain::RememberNotation() {
  FChosenNotation = GetSelectedNotation();
  if (!CurrentFile().empty()) FFileNotations[CurrentFile()] = FChosenNotation;
}

void TfrmMain::actGoBackExecute() {
  WebKitWebView* view = brwMain->View();
  if (!IsGeneratedPageShown() && webkit_web_view_can_go_back(view)) {
    webkit_web_view_go_back(view);  // from a file the view shows back to the document
    return;
  }
  OpenHistoryEntry(&TDocumentHistory::GoBack, &TDocumentHistory::GoForward);
}

void TfrmMain::actGoForwardExecute() {
  OpenHistoryEntry(&TDocumentHistory::GoForward, &TDocumentHistory::GoBack);
}

void TfrmMain::OpenHistoryEntry(const TDocumentHistory::TEntry* (TDocumentHistory::*Step)(),
                                const TDocumentHistory::TEntry* (TDocumentHistory::*Undo)()) {
  const TDocumentHistory::TEntry* entry = (FHistory.*Step)();
  if (entry == nullptr) return;
  try {
    OpenAtPlace(entry->Path, RestorePlaceScript(entry->Place));
  } catch (const std::exception& error) {
    (FHistory.*Undo)();
    ShowError(error.what());
  }
  UpdateNavigationActions();
}

void TfrmMain::UpdateNavigationActions() {
  const bool viewCanGoBack = !IsGeneratedPageShown() && webkit_web_view_can_go_back(brwMain->View());
  actGoBack->set_enabled(FHistory.CanGoBack() || viewCanGoBack);
  actGoForward->set_enabled(FHistory.CanGoForward());
}

void TfrmMain::ShowPendingPlace() {
  if (FPendingPlaceScript.empty() || !IsGeneratedPageShown()) return;
  // A big page streams in: its place may lie in a part that has yet to arrive.
  WhenPageComplete([this] {
    if (FPendingPlaceScript.empty() || !IsGeneratedPageShown()) return;
    // Only the page built last takes the place: a load that ends while that page is on its way
    // (the one that starts the web process, say) leaves it waiting.
    const std::string script = FPendingPlaceScript;
    const std::string serial = std::to_string(FPagePatches.Serial());
    brwMain->EvaluateViewerScript(
        "(function () { if (window.pevranaPageSerial !== " + serial + ") return false; " + script +
            "\n; return true; })()",
        [this, alive = std::weak_ptr<bool>(FPlaceToken), script](std::optional<std::string> Json, std::string) {
          if (alive.expired() || Json.value_or("") != "true") return;
          if (FPendingPlaceScript == script) FPendingPlaceScript.clear();
        });
  });
}

double TfrmMain::ReaderScrollTop() const {
  const TDocumentHistory::TEntry* entry = FHistory.Current();
  return entry != nullptr ? entry->ScrollTop : 0;
}

void TfrmMain::PlanPlace(const std::string& FilePath, bool IsAnotherFile) {
  if (!FPendingPlaceScript.empty()) return;  // an anchor or the history's place wins
  if (!IsAnotherFile) {
    // The page shown anew (a reload, another design or notation): the reader stays where they are.
    const TDocumentHistory::TEntry* entry = FHistory.Current();
    if (entry != nullptr && IsGeneratedPageShown()) FPendingPlaceScript = RestorePlaceScript(entry->Place);
    return;
  }
  // A document read before resumes where the reader left it.
  if (const auto found = FFilePositions.find(FilePath); found != FFilePositions.end()) {
    if (const auto place = PositionOfText(found->second)) FPendingPlaceScript = RestorePlaceScript(*place);
  }
}

void TfrmMain::ReadingPositionReceived(const TReadingPosition& Position) {
  FHistory.SetPlace(Position);
  if (!CurrentFile().empty()) FFilePositions[CurrentFile()] = PositionText(Position);
  const TWikiConverter* converter = FSession->Converter();
  if (converter == nullptr) return;  // none while a conversion runs
  int line = -1;
  if (!Position.HeadingId.empty()) {
    const std::u16string id = Utf8ToUtf16(Position.HeadingId);
    const auto& list = converter->Header().HeaderList();
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->Id == id) {
        line = static_cast<int>(i);
        break;
      }
    }
    if (line < 0) return;
  }
  if (KeepsChosenTocLine(Position.Top, line)) return;
  MarkTocLine(line);
}

void TfrmMain::MarkTocLine(int Index) {
  FTocSelectionConnection.block();
  SelectTocLine(Index);
  if (Index >= 0 && Index < static_cast<int>(FTocStore->children().size())) {
    lsbToc.scroll_to_row(FTocStore->get_path(FTocStore->children()[Index]));
  }
  FTocSelectionConnection.unblock();
}

int TfrmMain::SelectedTocLine() const {
  const std::vector<Gtk::TreeModel::Path> rows = lsbToc.get_selection()->get_selected_rows();
  return rows.empty() ? -1 : rows.front()[0];
}

}  // namespace pevrana
