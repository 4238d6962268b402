// The main window: lays out the tool bar, the table of contents and the browser, and hands the
// document to the session, links to the browser policy and exports to the page exporter.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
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
#include "shell/LinkStatus.h"
#include "shell/PageExporter.h"
#include "shell/PageZoom.h"
#include "shell/PagePatch.h"

namespace pevrana {

class TAppSettings;
class TBlockedNotice;
class TBrowserPolicy;
class TDocumentSession;
class TFilesSidebar;
class TSearchSidebar;
class TFolderBook;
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
  TDocumentInfoBar& InfoBar() { return FInfoBar; }
  // The bar that offers the remote images a document has, and the line that shows the address of
  // the link under the pointer (MainPageBars.cpp).
  TDocumentInfoBar& RemoteImagesBar() { return FRemoteImagesBar; }
  const TLinkStatus& LinkStatus() const { return FLinkStatus; }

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
  // Tab past the page's last element goes on to the tool bar (MainAccessibility.cpp).
  bool on_focus(Gtk::DirectionType Direction) override;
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
  // Takes the page's word of a link out of the folder or of an image it could not show
  // (MainPageNotes.cpp); false for other messages.
  bool PageNoteReceived(const std::string& Json);
  std::string FImageNotedFor;  // the document whose failed image the bar has named
  // Counts what the page's policy blocked, by kind, and says so calmly in the blocked-content bar.
  void BlockedItemReceived(const std::string& Json);
  std::map<int, int> FBlockedCounts;       // per kind, for the page of FBlockedSerial
  std::vector<std::string> FBlockedList;   // the addresses, for the bar's details
  long FBlockedSerial = -1;
  // Asks the reader, once the navigation is settled, whether FilePath may open in Program, and
  // runs Open on yes; without a program the reader is told so in the bar.
  void ConfirmOpenFile(const std::string& FilePath, const std::string& Program, std::function<void()> Open);
  void ReportRunnableFile(const std::string& FilePath);
  // Tells the reader in the bar that the view refused a download.
  void ReportRefusedDownload();
  // Keeps the opened document in the history and reads it in the notation its file takes.
  void DocumentOpened(const std::string& FilePath, bool IsAnotherFile);
  // Whether FilePath is one of the Readme files of the application folder.
  bool IsBuiltInReadme(const std::string& FilePath) const;
  void actGoBackExecute();
  void actGoForwardExecute();
  // Moves along the history with Step and opens the document of the entry it gives at the place
  // the reader left it; Undo moves back when the document cannot be opened.
  void OpenHistoryEntry(const TDocumentHistory::TEntry* (TDocumentHistory::*Step)(),
                        const TDocumentHistory::TEntry* (TDocumentHistory::*Undo)());
  void UpdateNavigationActions();
  bool NavigationButtonPressed(GdkEventButton* Event);
  // Chooses the place a document opens at, unless one was asked for: the reader's place in the
  // page shown anew, or where the reader left a document read before.
  void PlanPlace(const std::string& FilePath, bool IsAnotherFile);
  void ReadingPositionReceived(const TReadingPosition& Position);
  // Selects the line of the table of contents without scrolling the page to it.
  void MarkTocLine(int Index);
  // Scrolls the new page to the place asked for when it was opened.
  void ShowPendingPlace();
  void RememberNotation();

  // What assistive technology reads of the window, F6 between its regions, the reading point
  // that the contents moves and caret browsing (MainAccessibility.cpp).
  void CreateAccessibility();
  void ShowAccessibleNames();
  void ShowPageName();
  void FocusNextRegion(bool Forward);
  void FocusTocHeading(int Index);
  // Whether the page's report of where the reader is (its scroll position Top) leaves the entry
  // the reader chose marked: the report of the scroll to it does.
  // Whether the entry the reader chose stays marked although the page reports Line (the end of
  // the page keeps its heading below the top of the view, so a later heading counts as read).
  bool KeepsChosenTocLine(double Top, int Line);
  void ApplyCaretBrowsing();
  // Tab into the page goes straight to its first (Shift+Tab its last) element.
  void CreatePageFocus();
  // Whether Json is the page's word that Tab left it, which moves the focus on.
  bool LeavePage(const std::string& Json);
  Glib::RefPtr<Gio::SimpleAction> actNextRegion, actPreviousRegion, actCaretBrowsing;
  int FTocChosenLine = -1;
  std::optional<double> FTocChosenTop;

  TDocumentHistory FHistory;
  std::string FPendingPlaceScript;  // run in the page once it is shown
  std::shared_ptr<bool> FPlaceToken = std::make_shared<bool>(true);  // gone with the window
  std::map<std::string, TNotation> FFileNotations;  // the notation the reader chose per file
  TNotation FChosenNotation = TNotation::Markdown;   // the reader's last choice of any file
  std::map<std::string, std::string> FFilePositions;  // the reader's place per file, as stored

  // View > Encoding (MainEncoding.cpp): the encoding the reader chose per file.
  void CreateEncodingMenu();
  void ShowEncodingCaptions();
  // The menu with the encoding chosen for FilePath checked (Automatic when none is).
  void BuildEncodingMenu(const std::string& FilePath);
  void ChooseEncoding(const std::string& Encoding);
  // Has the session read FilePath in the encoding chosen for it, or detect it.
  void ApplyFileEncoding(const std::string& FilePath);
  std::map<std::string, std::string> FFileEncodings;
  Gtk::SeparatorMenuItem mniViewEncodingSeparator;
  Gtk::MenuItem mniViewEncoding;
  Gtk::Menu mnuViewEncoding;
  std::vector<std::unique_ptr<Gtk::RadioMenuItem>> FEncodingItems;
  Glib::RefPtr<Gio::SimpleAction> actGoBack, actGoForward;
  Gtk::ToolButton tlbBack, tlbForward;
  Gtk::SeparatorMenuItem mniViewGoSeparator;
  Gtk::MenuItem mniViewBack, mniViewForward;

  // What the window delegates to; made after the browser, destroyed before it.
  std::unique_ptr<TDocumentSession> FSession;
  std::string FCodeBlockMark;  // of the converter's code blocks (see TWikiConverter)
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

  // What the page shows of itself beyond the document (MainPageBars.cpp): remote images at the
  // reader's choice, the address of the link under the pointer, and word of a page whose web
  // process ended.
  void CreatePageBars();
  // Whether the shown document's remote images load: the setting, or the reader's choice for it.
  bool RemoteImagesAllowed() const;
  void RemoteImagesBlocked();
  void ShowRemoteImages();
  void LinkHovered(const std::string& Uri);
  void WebProcessTerminated(bool OutOfMemory);
  TDocumentInfoBar FRemoteImagesBar;
  TLinkStatus FLinkStatus;
  bool FPageRemoteImages = false;  // the page shown was made with remote images allowed
  std::vector<std::string> FRemoteImageChoices;  // this run's choices, also when they cannot be stored

  // The folder read as one book and the side bar's Files tab (MainFolder.cpp): the folder the
  // reader opened, else the shown document's own, bounds where links lead and answers the
  // converter's questions about other pages.
 public:
  // Opens Folder: its tree in the Files tab and its first document (README.md, index.md, a site's
  // FrontPage, else the first listed), or a hint in the page when it holds none.
  void OpenFolder(const std::string& Folder, bool SkipRecent);
  TFilesSidebar& FilesSidebar() { return *FFilesSidebar; }
  const std::vector<std::string>& RecentFolders() const;
  // The root of the book of the shown document, with a trailing separator; empty when none.
  std::string DocumentBoundary() const;

 private:
  Gtk::Widget& CreateFilesSidebar();
  // Opens a folder, or else a document, and shows an error in the error box.
  void TryOpenPath(const std::string& Path);
  void CreateFolderActions();
  void ShowFolderCaptions();
  void BuildRecentFoldersMenu();
  void RestoreFolderState();
  void SaveFolderState();
  void actOpenFolderExecute();
  // Makes the book of FilePath current: the folder opened when it holds the file, else the file's
  // own folder; maps it for the page, marks the file in the tree and lends the converter its pages.
  void ShowDocumentFolder(const std::string& FilePath);
  bool IsSitePage(const std::string& FilePath) const;
  void ShowFolderHint();

  std::unique_ptr<TFilesSidebar> FFilesSidebar;
  // The side bar's Search tab (MainSearch.cpp); goes before the side bar that holds it.
 public:
  TSearchSidebar& SearchSidebar() { return *FSearchSidebar; }

 private:
  void CreateSearchSidebar();
  void ShowSearchCaptions();
  // The shown document FilePath was saved: the folder's index reads it again.
  void SearchDocumentChanged(const std::string& FilePath);
  void OpenSearchMatch(const std::string& File, int Line, const std::u16string& Words);
  std::unique_ptr<TSearchSidebar> FSearchSidebar;
  Gtk::Label FSearchTabLabel;
  Glib::RefPtr<Gio::SimpleAction> actSearchFolder;
  std::shared_ptr<const TFolderBook> FBook;
  std::shared_ptr<const TFolderBook> FDecoderBook;  // the book the session's decoder reads pages of
  std::string FOpenedFolder;  // the folder the reader opened; empty when none
  std::string FPagePath;      // the shown page's path below the document host ("~folder/docs/")
  std::string FFolderAddress;  // where the opened folder is served; empty when at the host's root
  // Maps the document host for the book's root, with the shown document in the folder Below.
  void MapBook(const std::string& Below);
  std::string FSitePageName;  // the shown site page's name; empty for other documents
  std::unique_ptr<TRecentFile> FRecentFolders;
  Gtk::MenuItem mniFileOpenFolder, mniFileOpenRecentFolder;
  Gtk::Menu mnuFileOpenRecentFolder;
  std::vector<std::unique_ptr<Gtk::MenuItem>> FRecentFolderItems;
  Glib::RefPtr<Gio::SimpleAction> actOpenFolder;
};

// The visual styles offered.
inline constexpr const char* DarkStyle = "Windows11 Modern Dark";
inline constexpr const char* LightStyle = "Windows11 Modern Light";

// The host names of the mapped folders.
inline constexpr const char* AppFolderHost = "app";
inline constexpr const char* DocumentFolderHost = "document";
// The viewer's own scripts in the page, relative to the application folder, in the order they run.
inline constexpr std::array<const char*, 10> ViewerScriptFiles = {
    "script/dom.js",  "script/viewer.js", "script/libraries.js",     "script/page-patch.js",
    "script/reading-position.js", "script/find.js",   "script/copy-selection.js", "script/heading-links.js",
    "script/page-notes.js", "script/print-marks.js"};

}  // namespace pevrana
