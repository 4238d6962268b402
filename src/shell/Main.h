// The main window: tool bar, table of contents, splitter and the embedded browser; it owns every
// object of the viewer and runs the road from document file to shown page.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/PluginTable.h"
#include "settings/Notation.h"
#include "shell/CustomBrowser.h"

namespace pevrana {

class TAppSettings;
class TBlockedNotice;
class TFileChangeNotification;
class TLanguage;
class TRecentFile;
class TResourceFolder;
class TWikiConverter;

class TfrmMain : public Gtk::ApplicationWindow {
 public:
  // Where the viewer finds its installation data, its settings and what it reports.
  struct TStartOptions {
    std::string AppFolder;               // with a trailing separator
    std::vector<std::string> Arguments;  // the command-line arguments after the program name
    // Opens a web address with the system's default handler; gives 0 on success, else an error
    // number for the message. Replaceable so that a test can record the calls.
    std::function<int(const std::string& Uri)> OpenUri;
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
  std::string BuildPage();
  bool IsGeneratedPageShown() const;
  TNotation GetSelectedNotation() const;
  void SelectNotation(TNotation Value);

  // What the window shows, for those who drive it from outside (tests, export).
  const std::string& CurrentFile() const { return FCurrentFile; }
  std::vector<std::string> TocLines() const;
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
  // Opens the first local file of the dropped addresses (after the drop has finished).
  void OpenDroppedFiles(const std::vector<Glib::ustring>& Uris);
  // The main menu and the Open button's drop-down list of recent files.
  Gtk::MenuBar& MainMenu() { return mnuMain; }
  Gtk::Menu& OpenButtonMenu() { return ppmFiles; }
  // The current text of a caption that follows the language (its language key), such as the
  // filter of a file dialog: "Text|pattern|Text|pattern".
  std::string CaptionText(const std::string& Key) const;

 protected:
  bool on_delete_event(GdkEventAny* Event) override;
  void on_map() override;

 private:
  // Start-up and closing.
  void FormCreate();
  void FormActivate();
  void FormClose();
  void CreateControls();
  void CreateActions();
  void CreateMenus();
  void OpenSettings();
  void ApplyShowToc();
  void ApplyStyle();
  void OnDropFiles(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y,
                   const Gtk::SelectionData& Data, guint Info, guint Time);
  void mniFileExitClick() { close(); }

  // Messages.
  void ShowError(const std::string& Text);
  void ShowInfo(const std::string& Text);
  // Opens a file and shows any error in the error box, leaving the shown document as it was.
  void TryOpenFile(const std::string& FilePath, bool SkipRecent);

  // Pipeline.
  std::u16string ReadDocument(const std::string& FilePath);
  void PrepareConverter();
  // Converts FContent with FConverter. A long document is converted on a thread of its own while
  // the window goes on drawing itself; meanwhile FBusy is set.
  std::u16string ConvertContent();
  // While a conversion runs, puts Call off until it has finished and gives true.
  bool DeferWhileBusy(std::function<void()> Call);
  void FillToc();
  void LoadPlugins();
  void OpenReadme();
  void AddRecentFile(const std::string& FilePath);
  void StartWatcher();
  void StopWatcher();
  std::string pgpMainHTMLTag(const std::string& TagName);
  void cmbNotationChange();
  void lsbTocClick();

  // Menus and captions.
  void ApplyCaptions();
  void ShowCaptions();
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
  void actReOpenExecute() { TryOpenFile(FCurrentFile, false); }
  void actToggleShowTocExecute();
  void actSettingsExecute();
  int RunDialog(Gtk::Dialog& Dialog);

  // Browser events.
  void brwMainNavigationStarting(TNavigationStartingArgs& Args);
  void brwMainNavigationCompleted();
  void brwMainNewWindowRequested(TNewWindowRequestedArgs& Args);
  void brwMainWebMessageReceived(const std::string& Json);
  void BrowserContextMenuRequested(WebKitContextMenu* Menu);
  void ApplyBrowserColors();
  void OpenWebAddress(const std::string& Uri);

  Glib::RefPtr<Gtk::Application> FApplication;
  TStartOptions FOptions;

  std::string FAppFolder;
  std::u16string FContent;
  std::unique_ptr<TWikiConverter> FConverter;
  TNotation FConverterType = TNotation::Markdown;
  std::string FCurrentFile;
  std::unique_ptr<TResourceFolder> FDesign;
  std::unique_ptr<TFileChangeNotification> FFileChangeNotification;
  bool FIsFirst = true;
  std::unique_ptr<TLanguage> FLanguage;
  bool FNeedRewriteContent = false;
  std::unique_ptr<TRecentFile> FRecentFiles;
  std::vector<std::string> FStyles;
  std::unique_ptr<TResourceFolder> FTemplate;
  std::unique_ptr<TWikiPluginTable> FWikiPlugins;
  std::unique_ptr<TAppSettings> FSettings;
  bool FClosed = false;
  bool FBusy = false;
  int FTocMarginLeft = 8;

  // Controls.
  Gtk::Box pnlMain{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar mnuMain;
  Gtk::MenuItem mniFile, mniFileOpen, mniFileOpenRecent, mniFileReOpen, mniFileExit;
  Gtk::MenuItem mniFileSavePDF, mniFileSavePng, mniFilePrint, mniFileRevealInExplorer;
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
  Gtk::Paned splToc{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow pnlToc;
  Gtk::TreeView lsbToc;
  Glib::RefPtr<Gtk::ListStore> FTocStore;
  Gtk::TreeModelColumn<Glib::ustring> FTocColumn;
  Gtk::TreeModelColumnRecord FTocColumns;
  std::unique_ptr<TCustomBrowser> brwMain;
  std::unique_ptr<TBlockedNotice> FBlockedNotice;
  sigc::connection FTocSelectionConnection;
  sigc::connection FNotationConnection;
  std::vector<std::unique_ptr<Gtk::MenuItem>> FRecentItems;
  std::vector<std::unique_ptr<Gtk::MenuItem>> FSettingsItems;  // style, design, template, language
  std::map<std::string, std::string> FCaptionTexts;  // language key to the text shown now
  Glib::RefPtr<Gio::SimpleAction> actOpen, actReOpen, actSavePDF, actToggleShowToc;
  Glib::RefPtr<Gio::SimpleAction> actSavePng, actPrint, actRevealInExplorer, actSettings;

  // --- Export and print (MainExport.cpp) ---
 public:
  // Called when an export has ended: the empty text on success, else the message for the user.
  using TExportDone = std::function<void(const std::string& Error)>;
  // Saves the shown page as PDF to Target with the header, footer and orientation of the
  // settings; Done is called once the file is written or has failed.
  void SavePdf(const std::string& Target, TExportDone Done);
  // Captures the whole shown page, however long, as one PNG image to Target.
  void SavePng(const std::string& Target, TExportDone Done);
  // The export without a window on the screen: opens FilePath (the Readme when empty) with the
  // stored settings in a window that is never shown, saves it as PDF (AsPdf) or PNG to OutPath,
  // and gives 0, or writes the message to Errors and gives 1.
  static int ExportWithoutWindow(const Glib::RefPtr<Gtk::Application>& Application,
                                 const std::string& AppFolder, bool AsPdf,
                                 const std::string& OutPath, const std::string& FilePath,
                                 std::ostream& Errors);
  // A PNG capture in progress.
  struct PngJob;

 private:
  void actSavePDFExecute();
  void actSavePngExecute();
  void actPrintExecute();
  void actRevealInExplorerExecute();
  void SaveCapturedPng(std::shared_ptr<PngJob> Job, const std::string& Error);
  void CaptureWholePage(std::shared_ptr<PngJob> Job);
  void CapturePageTiles(std::shared_ptr<PngJob> Job);
  void CaptureNextTile(std::shared_ptr<PngJob> Job);
  void OpenContainingFolder(const std::string& FilePath);
  std::string ChooseExportFile(Gtk::FileChooserDialog& Dialog, const std::string& Extension,
                               const std::string& Filter);
  std::string FPngPath;
  // Exports still running when the window is destroyed hold only a weak reference to this.
  std::shared_ptr<int> FExportAlive = std::make_shared<int>(0);
  // --- end of export and print ---
};

// The host names of the mapped folders.
inline constexpr const char* AppFolderHost = "app";
inline constexpr const char* DocumentFolderHost = "document";
// The viewer's own script in the page, relative to the application folder.
inline constexpr const char* ViewerScriptFile = "script/viewer.js";

}  // namespace pevrana
