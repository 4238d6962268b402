// The main window's creation, first activation and closing, the layout of its controls and the
// files dropped on it.
#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/BrowserPolicy.h"
#include "shell/BlockedNotice.h"
#include "shell/Common.h"
#include "shell/DocumentReader.h"
#include "shell/DocumentSession.h"
#include "shell/FilesSidebar.h"
#include "shell/SearchSidebar.h"
#include "shell/Main.h"
#include "shell/PageLibraries.h"
#include "shell/PageSecurity.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "shell/WebDataFolders.h"

namespace pevrana {

namespace {

constexpr int RecentFileLimit = 10;
constexpr int ControlMargin = 8;
constexpr int NotationWidth = 145;
// The table of contents takes at most this share of the window's width when the window opens.
constexpr int TocShareOfWindow = 2;

}  // namespace

// OpenUri gets its default before FormCreate runs, because FormCreate hands it to the exporter and
// the browser policy.
TfrmMain::TfrmMain(const Glib::RefPtr<Gtk::Application>& Application, TStartOptions Options)
    : FApplication(Application), FOptions(std::move(Options)) {
  if (!FOptions.OpenUri) FOptions.OpenUri = &LaunchWithSystem;
  FormCreate();
}

// Closes only when no other way out has done so: on_delete_event, SaveStateAtSignal and
// CloseWithoutSaving all leave FClosed set, and then nothing is saved or released here a second
// time.
TfrmMain::~TfrmMain() {
  if (!FClosed) {
    FormClose();
  }
}

// FLanguage is empty until FormCreate takes it from StartViewer, and again after ReleaseDocument,
// so CaptionOf can be handed a null pointer here.
std::string TfrmMain::GetCaption(const std::string& Key, const std::string& Default) const {
  return CaptionOf(FLanguage.get(), Key, Default);
}

// A ShowMessage hook takes the place of the dialog; its first argument is true for an error and
// false for the messages of ShowInfo. The window becomes the dialog's parent only while visible,
// since errors can already turn up in FormCreate, before it is shown.
void TfrmMain::ShowError(const std::string& Text) {
  if (FOptions.ShowMessage) {
    FOptions.ShowMessage(true, Text);
  } else {
    ShowErrorMessage(get_visible() ? this : nullptr, Text);
  }
}

void TfrmMain::ShowInfo(const std::string& Text) {
  if (FOptions.ShowMessage) {
    FOptions.ShowMessage(false, Text);
  } else {
    ShowInfoMessage(get_visible() ? this : nullptr, Text);
  }
}

// Runs Step at once and turns a std::exception into a message. What follows the throwing statement
// inside Step is skipped, while the caller goes on as if Step had returned.
void TfrmMain::Guarded(const std::function<void()>& Step) {
  try {
    Step();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

// The widgets come first and the settings after them, so FSettings, FTemplate, FDesign and
// FLanguage are not yet filled while CreateControls runs. Whatever depends on both, such as
// RestoreGeometry and the menus of styles, templates and designs, has to stay below StartViewer.
void TfrmMain::FormCreate() {
  FIsFirst = true;
  CreateControls();
  TViewerStart start =
      StartViewer(FOptions.AppFolder, [this](const std::string& Message) { ShowError(Message); });
  FAppFolder = start.AppFolder;
  FSettings = std::move(start.Settings);
  FTemplate = std::move(start.Template);
  FDesign = std::move(start.Design);
  FLanguage = std::move(start.Language);
  FSession = std::make_unique<TDocumentSession>(&PostToMainLoop);
  // The converter marks its code blocks with a value that no document can know, so that the page
  // tells them from pre elements the document writes itself.
  FCodeBlockMark = NewScriptNonce();
  // Session and browser must be given the same mark, as one side writes it and the other looks for
  // it.
  FSession->SetCodeBlockMark(FCodeBlockMark);
  brwMain->SetCodeBlockMark(FCodeBlockMark);
  // Both brwMain and FSettings are dereferenced here, so this cannot move above CreateControls or
  // StartViewer.
  FExporter = std::make_unique<TPageExporter>(*brwMain, *FSettings, FOptions.OpenUri);
  // The hooks capture the window and read its members when called, not now. A changed setting,
  // language or document therefore reaches the policy without building it anew.
  FBrowserPolicy = std::make_unique<TBrowserPolicy>(TBrowserPolicy::THooks{
      [this] { return FSettings->GetOpenLinkInBrowser(); }, FOptions.OpenUri,
      [this](const std::string& FilePath) { TryOpenFile(FilePath, false); },
      [this] { return GetCaption("Main.Message.LinkCanNotOpen", "リンクを開けません。%s [%d]"); },
      std::string(BrowserScheme) + "://" + DocumentFolderHost + "/",
      [this] { return DocumentBoundary(); },
      [this](const std::string& FilePath, const std::string& Fragment) { OpenLinkedDocument(FilePath, Fragment); },
      [this](TLinkTarget Target, const std::string& FilePath) { ReportBrokenLink(Target, FilePath); },
      [this](const std::string& FilePath, const std::string& Program, std::function<void()> Open) {
        ConfirmOpenFile(FilePath, Program, std::move(Open));
      },
      [this](const std::string& FilePath) { ReportRunnableFile(FilePath); },
      [this] { ReportRefusedDownload(); },
      [this] { return FFolderAddress; }, [this] { return FPagePath; },
      [this](const std::string& FilePath) { return IsSitePage(FilePath); }});

  RestoreGeometry();
  // A stored notation that cannot be read or selected is reported and replaced by Markdown, so
  // that the start goes on with a selection made.
  try {
    SelectNotation(FSettings->GetNotation());
  } catch (const std::exception& error) {
    ShowError(error.what());
    SelectNotation(TNotation::Markdown);
  }
  // SaveState writes this member, not what the combo box shows at closing.
  FChosenNotation = GetSelectedNotation();
  FStyles = {DarkStyle, LightStyle};
  BuildStyleMenu();
  ApplyStyle();
  BuildTemplateMenu();
  BuildDesignMenu();
  UpdateFileActions();
  UpdateTitle();

  // Files dropped from the desktop.
  drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
  signal_drag_data_received().connect(sigc::mem_fun(*this, &TfrmMain::OnDropFiles));

  brwMain->WaitUntilCreated();
  brwMain->SetContextMenuRequestedHandler(
      [this](WebKitContextMenu* Menu) { BrowserContextMenuRequested(Menu); });
  brwMain->SetVirtualHostNameToFolderMapping(AppFolderHost, FAppFolder, 1);
  for (const auto& [host, folder] : LibraryFolderMappings(FAppFolder)) {
    brwMain->SetVirtualHostNameToFolderMapping(host, folder, 1);
  }
  // If reading one script throws, SetViewerScripts is not called at all, and the start goes on
  // after the message. Folder and file name are joined as they are, so one of the two has to carry
  // the separator.
  try {
    // The libraries come first, so that the viewer's scripts find them in their world.
    std::vector<std::string> scripts;
    for (const char* file : ViewerScriptFiles) {
      scripts.push_back(ReadFileBytes(FAppFolder + file));
    }
    brwMain->SetViewerScripts(LibraryScriptSources(FAppFolder), scripts);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  ApplyBrowserColors();
  ApplyCaretBrowsing();
  CreatePageFocus();

  // Created outside the guarded step, because SaveState dereferences it even when the stored list
  // could not be read.
  FRecentFiles = std::make_unique<TRecentFile>(RecentFileLimit);
  // A throw in one of these reads skips those after it; the menu below is built in either case.
  Guarded([this] {
    FRecentFiles->SetFiles(FSettings->GetRecentFile());
    FFileNotations = FSettings->GetRecentFileNotations();
    FFilePositions = FSettings->GetRecentFilePositions();
    FFileEncodings = FSettings->GetRecentFileEncodings();
  });
  BuildRecentFilesMenu();
  RestoreFolderState();
}

void TfrmMain::RestoreGeometry() {
  const int height = FSettings->GetFormMainHeight();
  const int left = FSettings->GetFormMainLeft();
  const int top = FSettings->GetFormMainTop();
  const int width = FSettings->GetFormMainWidth();
  set_default_size(width, height);
  move(left, top);
  // The saved width is capped at half the window: with a window of 1000 and a saved width of 700,
  // the side bar gets 500.
  SetTocWidth(std::min(FSettings->GetSideBarWidth(), width / TocShareOfWindow));
  // The action's state is what IsTocShown reads; ApplyShowToc then carries it over to the widgets.
  actToggleShowToc->change_state(FSettings->GetShowToc());
  ApplyShowToc();
  RestoreZoom();
}

// Widgets are packed from top to bottom in the order of the calls, so a bar that belongs above the
// page must be packed before splToc, which takes the height left over.
void TfrmMain::CreateControls() {
  set_title("Pevrana");
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateTocAndBrowser();
  CreateNavigationControls();
  pnlMain.pack_start(mnuMain, Gtk::PACK_SHRINK);
  pnlMain.pack_start(tlbMain, Gtk::PACK_SHRINK);
  pnlMain.pack_start(FInfoBar.Widget(), Gtk::PACK_SHRINK);
  CreatePageBars();
  CreatePageProgress();
  pnlMain.pack_start(splToc, Gtk::PACK_EXPAND_WIDGET);
  add(pnlMain);
  // Shows the children but not the window itself. It also shows the side bar, so hiding that has
  // to come later, as RestoreGeometry does through ApplyShowToc.
  pnlMain.show_all();
}

void TfrmMain::CreateToolBar() {
  // Back and forward, open with the recent files, reload, PDF, notation.
  const bool glyphs = IsFontInstalled("Segoe Fluent Icons") || IsFontInstalled("Segoe MDL2 Assets");
  const auto setIcon = [glyphs](Gtk::ToolButton& Button, const char* Glyph, const char* IconName) {
    if (glyphs) {
      auto* label = Gtk::make_managed<Gtk::Label>();
      // Pango counts this size in 1024ths of a point, so 17000 is about 16.6 points.
      label->set_markup("<span font_family=\"" + GetIconFontName() + "\" size=\"17000\">" +
                        Glyph + "</span>");
      Button.set_label_widget(*label);
    } else {
      Button.set_icon_name(IconName);
    }
  };
  setIcon(tlbOpen, "\uE838", "document-open-symbolic");
  setIcon(tlbReOpen, "\uE72C", "view-refresh-symbolic");
  setIcon(tlbSavePDF, "\uEA90", "document-save-as-symbolic");
  setIcon(tlbBack, "\uE72B", "go-previous-symbolic");
  setIcon(tlbForward, "\uE72A", "go-next-symbolic");
  SetActionName(tlbBack, "win.go-back");
  SetActionName(tlbForward, "win.go-forward");
  SetActionName(tlbOpen, "win.open");
  tlbOpen.set_menu(ppmFiles);
  SetActionName(tlbReOpen, "win.reload");
  SetActionName(tlbSavePDF, "win.save-pdf");
  cmbNotation.append("Markdown風");
  cmbNotation.append("PukiWiki風");
  cmbNotation.set_size_request(NotationWidth, -1);
  cmbNotation.set_valign(Gtk::ALIGN_CENTER);
  tlbNotation.add(cmbNotation);
  // The loop needs one element type, hence the casts to ToolItem; tlbNotation is one already. The
  // order of the list is the order on the bar.
  for (Gtk::ToolItem* item :
       {static_cast<Gtk::ToolItem*>(&tlbBack), static_cast<Gtk::ToolItem*>(&tlbForward),
       static_cast<Gtk::ToolItem*>(&tlbOpen), static_cast<Gtk::ToolItem*>(&tlbReOpen),
        static_cast<Gtk::ToolItem*>(&tlbSeparator1), static_cast<Gtk::ToolItem*>(&tlbSavePDF),
        static_cast<Gtk::ToolItem*>(&tlbSeparator2), &tlbNotation}) {
    tlbMain.append(*item);
  }
  tlbMain.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  tlbMain.set_margin_left(ControlMargin);
  tlbMain.set_margin_right(ControlMargin);
  FNotationConnection =
      cmbNotation.signal_changed().connect(sigc::mem_fun(*this, &TfrmMain::cmbNotationChange));
}

void TfrmMain::CreateTocAndBrowser() {
  FTocColumns.add(FTocColumn);
  FTocColumns.add(FTocTipColumn);
  FTocStore = Gtk::ListStore::create(FTocColumns);
  lsbToc.set_model(FTocStore);
  // An entry wider than the side bar ends in an ellipsis; its tooltip shows the whole text.
  auto* cell = Gtk::make_managed<Gtk::CellRendererText>();
  cell->property_ellipsize() = Pango::ELLIPSIZE_END;
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>("", *cell);
  // The spaces of a line's level become an indent in pixels: a space of a Japanese font is wider
  // than one of a Latin font, and entries of one level line up whatever their script.
  column->set_cell_data_func(*cell, [this, cell](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& Row) {
    const Glib::ustring line = (*Row)[FTocColumn];
    Glib::ustring::size_type spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    // Three leading spaces make one level. A line with six is at level 2 and gets 2 + 14 * 2 = 30
    // pixels; one with five counts as level 1, as the division drops the remainder.
    constexpr int PixelsPerLevel = 14;
    constexpr int EdgePixels = 2;
    // All the leading spaces are cut off, including those that do not fill a level, so that the
    // padding alone makes the indent.
    cell->property_text() = line.substr(spaces);
    cell->property_xpad() = EdgePixels + PixelsPerLevel * static_cast<int>(spaces / 3);
  });
  column->set_expand(true);
  lsbToc.append_column(*column);
  // GTK reads a tooltip column as Pango markup, so text stored in FTocTipColumn must have its "&"
  // and "<" escaped.
  lsbToc.set_tooltip_column(FTocTipColumn.index());
  lsbToc.set_headers_visible(false);
  lsbToc.set_enable_search(false);
  FTocSelectionConnection = lsbToc.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &TfrmMain::lsbTocClick));
  pnlToc.add(lsbToc);
  // The list never scrolls sideways; long entries are shortened by the cell's ellipsis instead.
  pnlToc.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pnlToc.set_margin_left(FTocMarginLeft);
  pnlToc.set_margin_top(ControlMargin);
  pnlToc.set_margin_bottom(ControlMargin);
  pnlToc.set_shadow_type(Gtk::SHADOW_NONE);
  // Has to come before the notice below, which is built around the browser's widget.
  CreateBrowser();
  splToc.set_wide_handle(true);
  // The side bar neither grows with the window nor shrinks below its minimum; the page area,
  // packed with resize on, takes up a change of the window's width.
  splToc.pack1(CreateFilesSidebar(), false, false);
  FBlockedNotice = std::make_unique<TBlockedNotice>(brwMain->Widget());
  splToc.pack2(CreatePageArea(FBlockedNotice->Widget()), true, false);
}

void TfrmMain::CreateBrowser() {
  // std::getenv gives null for a variable that is not set, so FindWebDataFolders has to accept
  // null for the first two arguments.
  const TWebDataFolders folders =
      FindWebDataFolders(std::getenv("XDG_CACHE_HOME"), std::getenv("XDG_DATA_HOME"), Glib::get_home_dir());
  RemoveOldWebDataFolder(TSettings::GetSettingsDirectory("Zerah", "Pevrana"));
  brwMain = std::make_unique<TCustomBrowser>(folders.Data, folders.Cache, DocumentFolderHost);
  // The handlers are in place before StartWebProcess, so that no event of the browser finds one
  // missing.
  brwMain->OnNavigationStarting = [this](TNavigationStartingArgs& Args) {
    brwMainNavigationStarting(Args);
  };
  brwMain->OnNavigationCompleted = [this] { brwMainNavigationCompleted(); };
  brwMain->OnNewWindowRequested = [this](TNewWindowRequestedArgs& Args) {
    brwMainNewWindowRequested(Args);
  };
  brwMain->OnWebMessageReceived = [this](const std::string& Json) {
    brwMainWebMessageReceived(Json);
  };
  // Unlike OnWebMessageReceived, this handler gives back a value: what AnswerPage returns is the
  // reply to the page.
  brwMain->OnPageRequest = [this](const std::string& Json) { return AnswerPage(Json); };
  brwMain->OnDownloadRefused = [this](const std::string&) { ReportRefusedDownload(); };
  // The web process starts now, while the settings, the plug-ins and the document are read and
  // converted, rather than when the first page is shown.
  brwMain->StartWebProcess();
  Gtk::Widget& browser = brwMain->Widget();
  browser.set_margin_top(ControlMargin);
  browser.set_margin_right(ControlMargin);
  browser.set_margin_bottom(ControlMargin);
  browser.set_hexpand(true);
  browser.set_vexpand(true);
}

bool TfrmMain::IsTocShown() const {
  bool shown = true;
  actToggleShowToc->get_state(shown);
  return shown;
}

void TfrmMain::SetTocShown(bool Show) {
  actToggleShowToc->change_state(Show);
  ApplyShowToc();
}

// A hidden side bar has no width of its own to ask for, so the splitter's position stands in, less
// the margin: with a margin of 10, position 260 gives 250. SaveState stores the result for the
// next start.
int TfrmMain::TocWidth() const {
  return FFilesSidebar->Widget().get_visible() ? FFilesSidebar->Widget().get_allocated_width()
                                              : splToc.get_position() - FTocMarginLeft;
}

void TfrmMain::actToggleShowTocExecute() {
  actToggleShowToc->change_state(!IsTocShown());
  ApplyShowToc();
}

void TfrmMain::ApplyShowToc() {
  const bool show = IsTocShown();
  FFilesSidebar->Widget().set_visible(show);
  // With the side bar hidden, the browser stands at the window's edge and takes over the left
  // margin.
  brwMain->Widget().set_margin_left(show ? 0 : FTocMarginLeft);
}

// Reads the style from the settings, so a new choice must be stored there before this is called.
// An unknown name is reported and leaves the current theme as it is.
void TfrmMain::ApplyStyle() {
  const std::string style = FSettings->GetStyle();
  if (style != DarkStyle && style != LightStyle) {
    ShowError("The style \"" + style + "\" is not known.");
    return;
  }
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = (style == DarkStyle);
}

// Runs at each mapping, also when a hidden window is shown again; FIsFirst turns the later calls
// of FormActivate into nothing. The idle callback lets the mapping finish before plug-ins and
// document are loaded.
void TfrmMain::on_map() {
  Gtk::ApplicationWindow::on_map();
  // Without a window manager a window is never activated; the first mapping stands in for it.
  Glib::signal_idle().connect_once([this] { FormActivate(); });
}

void TfrmMain::FormActivate() {
  if (!FIsFirst) {
    return;
  }
  // Cleared before the work starts, so that another activation arriving meanwhile returns at once.
  FIsFirst = false;
  ApplyShortcuts();
  BuildLanguageMenu();
  ApplyCaptions();
  if (FFilesSidebar->Widget().get_visible()) {
    lsbToc.grab_focus();
  } else {
    brwMain->Widget().grab_focus();
  }
  // Plug-ins are loaded before a document is opened, because the converter refers to their table.
  LoadPlugins();
  // Only the first argument is opened; without arguments the readme is shown.
  if (!FOptions.Arguments.empty()) {
    TryOpenPath(FOptions.Arguments.front());
  } else {
    OpenReadme();
  }
}

bool TfrmMain::on_delete_event(GdkEventAny* Event) {
  // Returning true keeps the window open. The session calls close() later, which brings control
  // back here with the conversion done.
  if (FSession->DeferWhileBusy([this] { close(); })) {
    return true;  // closed once the conversion has finished
  }
  if (!FClosed) {
    FormClose();
  }
  return Gtk::ApplicationWindow::on_delete_event(Event);
}

// FClosed is set first, so that a failed save is not tried again by the destructor. Saving must
// come before ReleaseDocument, which empties the template, design and language whose names
// SaveState stores; a failure is shown and the release still happens.
void TfrmMain::FormClose() {
  FClosed = true;
  try {
    drag_dest_unset();
    SaveState();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  ReleaseDocument();
}

void TfrmMain::SaveState() {
  int width = 0, height = 0, left = 0, top = 0;
  get_size(width, height);
  get_position(left, top);
  FSettings->SetFormMainHeight(height);
  FSettings->SetFormMainLeft(left);
  FSettings->SetFormMainTop(top);
  FSettings->SetFormMainWidth(width);
  FSettings->SetSideBarWidth(TocWidth());
  FSettings->SetShowToc(IsTocShown());
  SaveFolderState();
  // Any of these three may be empty; the value already in the settings then stays.
  if (FTemplate) FSettings->SetTemplate(FTemplate->CurrentName());
  if (FDesign) FSettings->SetDesign(FDesign->CurrentName());
  if (FLanguage) FSettings->SetLanguage(FLanguage->CurrentId());
  FSettings->SetNotation(FChosenNotation);
  FSettings->SetRecentFile(FRecentFiles->Files());
  FSettings->SetRecentFileNotations(FRecentFiles->Files(), FFileNotations);
  FSettings->SetRecentFilePositions(FRecentFiles->Files(), FFilePositions);
  FSettings->SetRecentFileEncodings(FRecentFiles->Files(), FFileEncodings);
}

// Saves without releasing the document. As FClosed is set, a later close or the destructor neither
// saves again nor releases.
void TfrmMain::SaveStateAtSignal() {
  if (FClosed) return;
  FClosed = true;
  try {
    SaveState();
  } catch (const std::exception&) {
    // Nothing is shown: the program is ending.
  }
}

// Setting FClosed keeps on_delete_event and the destructor from calling FormClose, which would
// save after all.
void TfrmMain::CloseWithoutSaving() {
  FClosed = true;
  ReleaseDocument();
}

void TfrmMain::ReleaseDocument() {
  FSession->StopWatcher();
  FStyles.clear();
  FDesign.reset();
  FTemplate.reset();
  FLanguage.reset();
  // The plug-in table stays while a worker may still use it. This relies on FSession being
  // declared after FWikiPlugins, since members are destroyed in reverse order of declaration.
  if (FSession->Busy()) {
    return;  // the session waits for its worker when it goes, before the plug-in table goes
  }
  FSession->ReleaseConverter();  // it refers to the plug-in table
  FWikiPlugins.reset();
}

void TfrmMain::OnDropFiles(const Glib::RefPtr<Gdk::DragContext>& Context, int, int,
                           const Gtk::SelectionData& Data, guint, guint Time) {
  const std::vector<Glib::ustring> uris = Data.get_uris();
  // Reports success and, with false, tells the source not to delete the dragged files.
  Context->drag_finish(true, false, Time);
  OpenDroppedFiles(uris);
}

// Opens only the first entry that is a local file: a web link followed by a.md and b.md opens
// a.md. If none is local, nothing happens.
void TfrmMain::OpenDroppedFiles(const std::vector<Glib::ustring>& Uris) {
  for (const auto& uri : Uris) {
    std::string path;
    try {
      path = Glib::filename_from_uri(uri);
    } catch (const Glib::Error&) {
      continue;  // not a local file
    }
    if (!path.empty()) {
      // Opened after the drop has finished, so that an error box does not hold the drag.
      Glib::signal_idle().connect_once([this, path] { TryOpenPath(path); });
      break;
    }
  }
}

}  // namespace pevrana
