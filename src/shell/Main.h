// The main window: lays out the tool bar, the table of contents and the browser, and hands the
// document to the session, links to the browser policy and exports to the page exporter.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugins/PluginTable.h"
#include "settings/Notation.h"
#include "shell/CustomBrowser.h"
#include "shell/DocumentHistory.h"
#include "shell/DocumentInfoBar.h"
#include "shell/DocumentLink.h"
#include "shell/FindBar.h"
#include "shell/PageExporter.h"
#include "shell/PageZoom.h"
#include "shell/PagePatch.h"

namespace pevrana {

class TAppSettings;
class TBlockedNotice;
class TBrowserPolicy;
class TDocumentSession;
class TLanguage;
class TRecentFile;
class TResourceFolder;
struct TReadingPosition;

class TfrmMain : public Gtk::ApplicationWindow {
 public:
  // Where the viewer finds its installation data, its settings and what it reports.
  struct TStartOptions {
    std::string AppFolder;               // with a trailing separator
    std::vector<std::string> Arguments;  // the command-line arguments after the program name
    // Opens an address with the system's default handler; replaceable so that a test can record
    // the calls.
    TLaunchUri OpenUri;
    // Shows a message box (error when IsError); replaceable so that a test can record messages.
    std::function<void(bool IsError, const std::string& Text)> ShowMessage;
    // Runs a modal dialog (a confirmation, the settings dialog) and gives its response;
    // replaceable so that a test can answer it.
    std::function<int(Gtk::Dialog& Dialog)> RunDialog;
  };

  TfrmMain(const Glib::RefPtr<Gtk::Application>& Application, TStartOptions Options);
  ~TfrmMain() override;

  // The text of Key in the current language, or Default when the language has none.
  std::string GetCaption(const std::string& Key, const std::string& Default) const;

  // The document pipeline.
  void OpenFile(const std::string& FilePath, bool SkipRecent);
  void ReloadFile();
  void CloseDocument();
  void RewriteContent();
  void FileChanged(const std::string& FilePath);
  bool IsGeneratedPageShown() const;
  TNotation GetSelectedNotation() const;
  void SelectNotation(TNotation Value);
  void LoadPlugins();
  // Whether a long document is being converted on the worker thread.
  bool IsConverting() const;
  // Whether the window has had its first activation: its menus and captions are complete and the
  // first document has been asked for.
  bool IsActivated() const { return !FIsFirst; }
  // How many notifications of a change of the shown document's file the window has taken.
  long FileChangesTaken() const { return FFileChangesTaken; }

  // What the window shows, for those who drive it from outside (tests, export).
  const std::string& CurrentFile() const;
  std::vector<std::string> TocLines() const { return TocTexts(FTocColumn); }
  // The tooltip markup of each line of the table of contents.
  std::vector<std::string> TocTips() const { return TocTexts(FTocTipColumn); }
  void SelectTocLine(int Index);
  TCustomBrowser& Browser() { return *brwMain; }
  // The bar above the page that reports what the page's security policy blocked.
  TBlockedNotice& BlockedNotice() { return *FBlockedNotice; }
  bool IsTocShown() const;
  void SetTocShown(bool Show);
  int TocWidth() const;
  void SetTocWidth(int Width) { splToc.set_position(Width + FTocMarginLeft); }
  void SetNotationIndex(int Index) { cmbNotation.set_active(Index); }
  const std::vector<std::string>& RecentFiles() const;
  std::string ReadmeFile() const;
  // Opens the first local file of the dropped addresses (after the drop has finished).
  void OpenDroppedFiles(const std::vector<Glib::ustring>& Uris);
  // The main menu and the Open button's drop-down list of recent files.
  Gtk::MenuBar& MainMenu() { return mnuMain; }
  Gtk::Menu& OpenButtonMenu() { return ppmFiles; }
  // The current text of a caption that follows the language (its language key), such as the
  // filter of a file dialog: "Text|pattern|Text|pattern".
  std::string CaptionText(const std::string& Key) const;

  // Export: saves the shown page as PDF (header, footer and orientation of the settings) or as
  // one PNG image of the whole page to Target; Done is called once the file is written or has
  // failed.
  void SavePdf(const std::string& Target, TExportDone Done);
  void SavePng(const std::string& Target, TExportDone Done);
  // Saves the page of the document as one that stands alone: the application's style sheets
  // inside, the viewer's scripts left out, its code coloured and its formulas set as shown.
  void SaveHtml(const std::string& Target, TExportDone Done);
  // The bar above the page with notes about the document.
  const TDocumentInfoBar& InfoBar() const { return FInfoBar; }

  // Find in the page and the page's zoom.
  TFindBar& FindBar() { return *FFindBar; }
  TPageZoom& Zoom() { return *FZoom; }

  // Ends the run at a signal: stores the window's state as closing does, without asking or
  // showing anything.
  void SaveStateAtSignal();
  // Ends the window without storing its state (a window that was never the user's).
  void CloseWithoutSaving();

 protected:
  bool on_delete_event(GdkEventAny* Event) override;
  void on_map() override;

 private:
  // Start-up and closing (MainStartup.cpp).
  void FormCreate();
  void FormActivate();
  void FormClose();
  void SaveState();
  void ReleaseDocument();
  void CreateControls();
  void CreateToolBar();
  void CreateTocAndBrowser();
  void CreateBrowser();
  void RestoreGeometry();
  void ApplyShowToc();
  void ApplyStyle();
  void OnDropFiles(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y,
                   const Gtk::SelectionData& Data, guint Info, guint Time);
  void mniFileExitClick() { close(); }

  // Messages.
  void ShowError(const std::string& Text);
  void ShowInfo(const std::string& Text);
  // Runs Step and shows an error it raises in the error box.
  void Guarded(const std::function<void()>& Step);
  // Opens a file and shows any error in the error box, leaving the shown document as it was.
  void TryOpenFile(const std::string& FilePath, bool SkipRecent);
  // Reads the document into the session and tells whether its text changed; a binary file is
  // refused in the reader's language.
  bool ReadDocument(const std::string& FilePath);

  // Pipeline (MainPipeline.cpp).
  void PrepareConverter();
  void ShowPage();
  // The converted document, or a short hint in the page when it shows nothing.
  std::u16string ShownHtml(std::u16string Html) const;
  // The standalone HTML page: converted anew, or written from the given content; the latter
  // gives the message of a failure (empty on success).
  void SaveConvertedHtml(const std::string& Target, TExportDone Done);
  // The headings of the shown document as the contents list shows them, for a PDF's outline.
  std::vector<TOutlineHeading> OutlineHeadings() const;
  std::string WriteHtmlPage(const std::string& Target, std::u16string Html);
  // The title the shown document gives itself, or empty.
  std::string DocumentTitle() const;
  // Names in the info bar the encoding the document had to be read in; clears it otherwise.
  void ShowEncodingNote();
  void DocumentShown();
  void FillToc();
  std::vector<std::string> TocTexts(const Gtk::TreeModelColumn<Glib::ustring>& Column) const;
  void OpenReadme();
  void AddRecentFile(const std::string& FilePath);
  void StartWatcher();
  void cmbNotationChange();
  void lsbTocClick();

  // Menus and captions (MainMenus.cpp, ResourceMenus.cpp, MainDialogs.cpp).
  void CreateActions();
  void CreateMenus();
  void ApplyCaptions();
  void ShowCaptions();
  void ApplyShortcuts();
  // The caption of a design or template folder (Prefix "Design." or "Template."), else its name.
  std::vector<std::string> FolderCaptions(const std::string& Prefix,
                                          const std::vector<std::string>& Folders) const;
  void BuildRadioMenu(Gtk::Menu& Menu, const std::vector<std::string>& Captions, size_t CheckedTag,
                      void (TfrmMain::*OnClick)(Gtk::RadioMenuItem& Item, size_t Tag));
  void UpdateFileActions();
  void UpdateTitle();
  void BuildRecentFilesMenu();
  void RecentFileClick(size_t Tag);
  void ClearRecentFilesClick();
  void BuildStyleMenu();
  void StyleMenuClick(Gtk::RadioMenuItem& Item, size_t Tag);
  void BuildDesignMenu();
  void DesignMenuClick(Gtk::RadioMenuItem& Item, size_t Tag);
  void BuildTemplateMenu();
  void TemplateMenuClick(Gtk::RadioMenuItem& Item, size_t Tag);
  void BuildLanguageMenu();
  void LanguageMenuClick(Gtk::RadioMenuItem& Item, size_t Tag);
  void actOpenExecute();
  void actReOpenExecute() { TryOpenFile(CurrentFile(), false); }
  void actToggleShowTocExecute();
  void actSettingsExecute();
  int RunDialog(Gtk::Dialog& Dialog);

  // Browser events (MainBrowserEvents.cpp); where links go is the browser policy's decision.
  void brwMainNavigationStarting(TNavigationStartingArgs& Args);
  void brwMainNavigationCompleted();
  void brwMainNewWindowRequested(TNewWindowRequestedArgs& Args);
  void brwMainWebMessageReceived(const std::string& Json);
  void BrowserContextMenuRequested(WebKitContextMenu* Menu);
  void ApplyBrowserColors();

  // Export and print commands (MainExport.cpp).
  void actSavePDFExecute();
  void actSavePngExecute();
  void actSaveHtmlExecute();
  void actPrintExecute();
  void actRevealInExplorerExecute();
  std::string ChooseExportFile(const std::string& Title, const std::string& Extension,
                               const std::string& Filter);
  TExportDone ShowExportError();

  Glib::RefPtr<Gtk::Application> FApplication;
  TStartOptions FOptions;

  std::string FAppFolder;
  std::unique_ptr<TResourceFolder> FDesign;
  bool FIsFirst = true;
  std::unique_ptr<TLanguage> FLanguage;
  bool FNeedRewriteContent = false;
  std::unique_ptr<TRecentFile> FRecentFiles;
  std::vector<std::string> FStyles;
  std::unique_ptr<TResourceFolder> FTemplate;
  std::unique_ptr<TWikiPluginTable> FWikiPlugins;
  std::unique_ptr<TAppSettings> FSettings;
  bool FClosed = false;
  int FTocMarginLeft = 8;
  long FFileChangesTaken = 0;

  // Controls.
  Gtk::Box pnlMain{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar mnuMain;
  Gtk::MenuItem mniFile, mniFileOpen, mniFileOpenRecent, mniFileReOpen, mniFileExit;
  Gtk::MenuItem mniFileSavePDF, mniFileSavePng, mniFileSaveHtml, mniFilePrint, mniFileRevealInExplorer;
  Gtk::Menu mnuFile, mnuFileOpenRecent;
  Gtk::MenuItem mniView;
  Gtk::Menu mnuView;
  Gtk::CheckMenuItem mniViewToc;
  Gtk::SeparatorMenuItem mniFileSeparator, mniFileSeparator2;
  Gtk::MenuItem mniSettings, mniSettingsStyle, mniSettingsDesign, mniSettingsTemplate,
      mniSettingsLanguage, mniSettingsApp;
  Gtk::Menu mnuSettings, mnuSettingsStyle, mnuSettingsDesign, mnuSettingsTemplate,
      mnuSettingsLanguage;
  Gtk::Toolbar tlbMain;
  Gtk::MenuToolButton tlbOpen;
  Gtk::ToolButton tlbReOpen;
  Gtk::SeparatorToolItem tlbSeparator1, tlbSeparator2;
  Gtk::ToolButton tlbSavePDF;
  Gtk::ToolItem tlbNotation;
  Gtk::ComboBoxText cmbNotation;
  Gtk::Menu ppmFiles;
  TDocumentInfoBar FInfoBar;
  Gtk::Paned splToc{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow pnlToc;
  Gtk::TreeView lsbToc;
  Glib::RefPtr<Gtk::ListStore> FTocStore;
  Gtk::TreeModelColumn<Glib::ustring> FTocColumn;
  Gtk::TreeModelColumn<Glib::ustring> FTocTipColumn;  // the entry's whole text as markup
  Gtk::TreeModelColumnRecord FTocColumns;
  // What the table of contents shows: each heading's text and level, and the level shown at the
  // left edge.
  struct TTocHeadings {
    std::vector<std::pair<std::u16string, int>> Items;
    int Top = 1;
    bool operator==(const TTocHeadings&) const = default;
  };
  TTocHeadings FTocHeadings;
  std::unique_ptr<TCustomBrowser> brwMain;
  std::unique_ptr<TBlockedNotice> FBlockedNotice;
  sigc::connection FTocSelectionConnection;
  sigc::connection FNotationConnection;
  std::vector<std::unique_ptr<Gtk::MenuItem>> FRecentItems;
  std::vector<std::unique_ptr<Gtk::MenuItem>> FSettingsItems;  // style, design, template, language
  std::map<std::string, std::string> FCaptionTexts;  // language key to the text shown now
  Glib::RefPtr<Gio::SimpleAction> actOpen, actReOpen, actSavePDF, actToggleShowToc;
  Glib::RefPtr<Gio::SimpleAction> actSavePng, actSaveHtml, actPrint, actRevealInExplorer, actSettings;

  // Moving between documents, the reader's place in each, and the notation of each file
  // (MainNavigation.cpp).
 public:
  // The line of the table of contents selected now; -1 when none is.
  int SelectedTocLine() const;
  // The scroll position kept for the shown document: where the page last said the reader is, or
  // where it was opened to go.
  double ReaderScrollTop() const;

 private:
  void CreateNavigationControls();
  void OpenLinkedDocument(const std::string& FilePath, const std::string& Fragment);
  // Opens a document and, once its page is shown, runs PlaceScript there to scroll to a place.
  void OpenAtPlace(const std::string& FilePath, const std::string& PlaceScript);
  void ReportBrokenLink(TLinkTarget Target, const std::string& FilePath);
  // Keeps the opened document in the history and reads it in the notation its file takes.
  void DocumentOpened(const std::string& FilePath, bool IsAnotherFile);
  void actGoBackExecute();
  void actGoForwardExecute();
  // Moves along the history with Step and opens the document of the entry it gives at the place
  // the reader left it; Undo moves back when the document cannot be opened.
  void OpenHistoryEntry(const TDocumentHistory::TEntry* (TDocumentHistory::*Step)(),
                        const TDocumentHistory::TEntry* (TDocumentHistory::*Undo)());
  void UpdateNavigationActions();
  bool NavigationButtonPressed(GdkEventButton* Event);
  void ReadingPositionReceived(const TReadingPosition& Position);
  // Selects the line of the table of contents without scrolling the page to it.
  void MarkTocLine(int Index);
  // Scrolls the new page to the place asked for when it was opened.
  void ShowPendingPlace();
  void RememberNotation();

  TDocumentHistory FHistory;
  std::string FPendingPlaceScript;  // run in the page once it is shown
  std::map<std::string, TNotation> FFileNotations;  // the notation the reader chose per file
  TNotation FChosenNotation = TNotation::Markdown;   // the reader's last choice of any file
  Glib::RefPtr<Gio::SimpleAction> actGoBack, actGoForward;
  Gtk::ToolButton tlbBack, tlbForward;
  Gtk::SeparatorMenuItem mniViewGoSeparator;
  Gtk::MenuItem mniViewBack, mniViewForward;

  // What the window delegates to; made after the browser, destroyed before it.
  std::unique_ptr<TDocumentSession> FSession;
  std::unique_ptr<TBrowserPolicy> FBrowserPolicy;
  std::unique_ptr<TPageExporter> FExporter;

  // Find in the page and the page's zoom (MainFindZoom.cpp); destroyed before the browser.
  void CreateFindZoomActions();
  void AppendFindZoomMenu();
  // The find bar's and the zoom's texts in the current language.
  void ShowFindZoomCaptions();
  // The find bar above Page and the zoom's level over it.
  Gtk::Widget& CreatePageArea(Gtk::Widget& Page);
  void RestoreZoom();
  Gtk::SeparatorMenuItem mniViewSeparator, mniViewSeparator2;
  Gtk::MenuItem mniViewFind, mniViewFindNext, mniViewFindPrevious;
  Gtk::MenuItem mniViewZoomIn, mniViewZoomOut, mniViewZoomReset;
  Gtk::Box pnlPage{Gtk::ORIENTATION_VERTICAL};
  Gtk::Overlay ovlPage;
  Glib::RefPtr<Gio::SimpleAction> actFind, actFindNext, actFindPrevious, actFindClose;
  Glib::RefPtr<Gio::SimpleAction> actZoomIn, actZoomOut, actZoomReset;
  std::unique_ptr<TFindBar> FFindBar;
  std::unique_ptr<TPageZoom> FZoom;
  // Reload by patch and big pages in patches (MainPageProgress.cpp): the blocks the page was last
  // sent, the patches it has yet to fetch, a bar while a big page streams in, and what waits for
  // the page to be complete.
 public:
  // Whether a big page is still streaming in (its bar shows).
  bool IsPageLoading() const;
  // The serial of the page last built, which that page's requests carry.
  long PageSerial() const { return FPagePatches.Serial(); }

 private:
  void CreatePageProgress();
  std::string AnswerPage(const std::string& Json);
  void ShowPageProgress();
  // Runs Step once the page holds the whole document (at once when it does).
  void WhenPageComplete(std::function<void()> Step);
  // Runs Step once the page holds the whole document, has drawn its diagrams and its links to
  // headings name the headings' ids.
  void WhenPageDrawn(std::function<void()> Step);
  void RunWhenPageComplete();
  TPagePatches FPagePatches;
  Gtk::ProgressBar prgPage;
  std::vector<std::function<void()>> FPageCompleteSteps;
};

// The visual styles offered.
inline constexpr const char* DarkStyle = "Windows11 Modern Dark";
inline constexpr const char* LightStyle = "Windows11 Modern Light";

// The host names of the mapped folders.
inline constexpr const char* AppFolderHost = "app";
inline constexpr const char* DocumentFolderHost = "document";
// The viewer's own scripts in the page, relative to the application folder, in the order they run.
inline constexpr std::array<const char*, 7> ViewerScriptFiles = {
    "script/viewer.js", "script/libraries.js", "script/page-patch.js", "script/reading-position.js",
    "script/find.js", "script/heading-links.js", "script/print-marks.js"};

}  // namespace pevrana
