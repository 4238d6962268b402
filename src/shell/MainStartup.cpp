// The main window's creation, first activation and closing, and the files dropped on it.
#include <filesystem>

#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/Common.h"
#include "shell/DocumentReader.h"
#include "shell/FileChangeNotification.h"
#include "shell/Locale.h"
#include "shell/Main.h"

namespace pevrana {

namespace {

constexpr const char* DarkStyle = "Windows11 Modern Dark";
constexpr const char* LightStyle = "Windows11 Modern Light";

// Ties a menu item or tool button to an action of the window.
void SetActionName(Gtk::Widget& Widget, const char* ActionName) {
  gtk_actionable_set_action_name(GTK_ACTIONABLE(Widget.gobj()), ActionName);
}

}  // namespace

TfrmMain::TfrmMain(const Glib::RefPtr<Gtk::Application>& Application, TStartOptions Options)
    : FApplication(Application), FOptions(std::move(Options)) {
  FormCreate();
}

TfrmMain::~TfrmMain() {
  if (!FClosed) {
    FormClose();
  }
}

std::string TfrmMain::GetCaption(const std::string& Key, const std::string& Default) const {
  if (FLanguage) {
    std::string text = (*FLanguage)[Key];
    if (!text.empty()) {
      return text;
    }
  }
  return Default;
}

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

void TfrmMain::OpenSettings() {
  const std::string folder = TSettings::GetSettingsDirectory("Zerah", "Pevrana");
  const std::string database = folder + "/settings.db";
  try {
    FSettings = std::make_unique<TAppSettings>(database);
  } catch (const std::exception& error) {
    // A damaged or unreadable database is left as it is; this run keeps its settings in memory.
    ShowError(error.what());
    FSettings = std::make_unique<TAppSettings>(":memory:");
  }
}

void TfrmMain::FormCreate() {
  FIsFirst = true;
  FAppFolder = FOptions.AppFolder;
  if (!FAppFolder.empty() && FAppFolder.back() != '/') {
    FAppFolder += '/';
  }
  CreateControls();
  OpenSettings();

  // Window geometry and the table of contents.
  const int height = FSettings->GetFormMainHeight();
  const int left = FSettings->GetFormMainLeft();
  const int top = FSettings->GetFormMainTop();
  const int width = FSettings->GetFormMainWidth();
  set_default_size(width > 0 ? width : 800, height > 0 ? height : 600);
  move(left, top);
  splToc.set_position(FSettings->GetSideBarWidth() + FTocMarginLeft);
  actToggleShowToc->change_state(FSettings->GetShowToc());
  ApplyShowToc();
  try {
    SelectNotation(FSettings->GetNotation());
  } catch (const std::exception& error) {
    ShowError(error.what());
    SelectNotation(TNotation::Markdown);
  }

  FStyles = {DarkStyle, LightStyle};
  BuildStyleMenu();
  ApplyStyle();

  try {
    FTemplate = std::make_unique<TResourceFolder>(FAppFolder, "template", "normal");
    FTemplate->SetCurrentFolderName(FSettings->GetTemplate());
    BuildTemplateMenu();
  } catch (const std::exception& error) {
    FTemplate.reset();
    ShowError(error.what());
  }
  try {
    FDesign = std::make_unique<TResourceFolder>(FAppFolder, "css", "light");
    FDesign->SetCurrentFolderName(FSettings->GetDesign());
    BuildDesignMenu();
  } catch (const std::exception& error) {
    FDesign.reset();
    ShowError(error.what());
  }
  try {
    FLanguage = std::make_unique<TLanguage>(FAppFolder + "language");
    std::string id = FSettings->GetLanguage();
    if (id.empty()) {
      id = GetUserLocaleName();
    }
    FLanguage->Load(id);
    if (FLanguage->CurrentId().empty()) {
      FLanguage->Load("en");
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }

  UpdateFileActions();
  UpdateTitle();

  // Files dropped from the desktop.
  drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
  signal_drag_data_received().connect(sigc::mem_fun(*this, &TfrmMain::OnDropFiles));

  brwMain->WaitUntilCreated();
  brwMain->SetContextMenuRequestedHandler(
      [this](WebKitContextMenu* Menu) { BrowserContextMenuRequested(Menu); });
  brwMain->SetVirtualHostNameToFolderMapping(AppFolderHost, FAppFolder, 1);
  try {
    brwMain->SetViewerScript(ReadFileBytes(FAppFolder + ViewerScriptFile));
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  ApplyBrowserColors();

  FRecentFiles = std::make_unique<TRecentFile>(10);
  try {
    FRecentFiles->SetFiles(FSettings->GetRecentFile());
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  BuildRecentFilesMenu();
}

void TfrmMain::CreateControls() {
  set_title("Pevrana");
  CreateActions();

  CreateMenus();

  // Tool bar: open with the recent files, reload, PDF, notation.
  const bool glyphs = IsFontInstalled("Segoe Fluent Icons") || IsFontInstalled("Segoe MDL2 Assets");
  const auto setIcon = [glyphs](Gtk::ToolButton& Button, const char* Glyph, const char* IconName) {
    if (glyphs) {
      auto* label = Gtk::make_managed<Gtk::Label>();
      label->set_markup("<span font_family=\"" + GetIconFontName() + "\" size=\"17000\">" +
                        Glyph + "</span>");
      Button.set_label_widget(*label);
    } else {
      Button.set_icon_name(IconName);
    }
  };
  setIcon(tlbOpen, "\uE838", "document-open");
  setIcon(tlbReOpen, "\uE72C", "view-refresh");
  setIcon(tlbSavePDF, "\uEA90", "document-save-as");
  SetActionName(tlbOpen, "win.open");
  tlbOpen.set_menu(ppmFiles);
  SetActionName(tlbReOpen, "win.reload");
  SetActionName(tlbSavePDF, "win.save-pdf");
  cmbNotation.append("Markdown風");
  cmbNotation.append("PukiWiki風");
  cmbNotation.set_size_request(145, -1);
  cmbNotation.set_valign(Gtk::ALIGN_CENTER);
  tlbNotation.add(cmbNotation);
  tlbMain.append(tlbOpen);
  tlbMain.append(tlbReOpen);
  tlbMain.append(tlbSeparator1);
  tlbMain.append(tlbSavePDF);
  tlbMain.append(tlbSeparator2);
  tlbMain.append(tlbNotation);
  tlbMain.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  tlbMain.set_margin_left(8);
  tlbMain.set_margin_right(8);
  FNotationConnection =
      cmbNotation.signal_changed().connect(sigc::mem_fun(*this, &TfrmMain::cmbNotationChange));

  // Table of contents, splitter and browser.
  FTocColumns.add(FTocColumn);
  FTocStore = Gtk::ListStore::create(FTocColumns);
  lsbToc.set_model(FTocStore);
  lsbToc.append_column("", FTocColumn);
  lsbToc.set_headers_visible(false);
  lsbToc.set_enable_search(false);
  FTocSelectionConnection = lsbToc.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &TfrmMain::lsbTocClick));
  pnlToc.add(lsbToc);
  pnlToc.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  pnlToc.set_margin_left(FTocMarginLeft);
  pnlToc.set_margin_top(8);
  pnlToc.set_margin_bottom(8);
  pnlToc.set_shadow_type(Gtk::SHADOW_NONE);

  const std::string settingsFolder = TSettings::GetSettingsDirectory("Zerah", "Pevrana");
  brwMain = std::make_unique<TCustomBrowser>(settingsFolder + "/WebKit", DocumentFolderHost);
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
  Gtk::Widget& browser = brwMain->Widget();
  browser.set_margin_top(8);
  browser.set_margin_right(8);
  browser.set_margin_bottom(8);
  browser.set_hexpand(true);
  browser.set_vexpand(true);
  splToc.set_wide_handle(true);
  splToc.pack1(pnlToc, false, false);
  FBlockedNotice = std::make_unique<TBlockedNotice>(browser);
  splToc.pack2(FBlockedNotice->Widget(), true, false);

  pnlMain.pack_start(mnuMain, Gtk::PACK_SHRINK);
  pnlMain.pack_start(tlbMain, Gtk::PACK_SHRINK);
  pnlMain.pack_start(splToc, Gtk::PACK_EXPAND_WIDGET);
  add(pnlMain);
  pnlMain.show_all();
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

int TfrmMain::TocWidth() const {
  return pnlToc.get_visible() ? pnlToc.get_allocated_width()
                              : splToc.get_position() - FTocMarginLeft;
}

void TfrmMain::actToggleShowTocExecute() {
  actToggleShowToc->change_state(!IsTocShown());
  ApplyShowToc();
}

void TfrmMain::ApplyShowToc() {
  const bool show = IsTocShown();
  pnlToc.set_visible(show);
  brwMain->Widget().set_margin_left(show ? 0 : FTocMarginLeft);
}

void TfrmMain::ApplyStyle() {
  const std::string style = FSettings->GetStyle();
  if (style != DarkStyle && style != LightStyle) {
    ShowError("The style \"" + style + "\" is not known.");
    return;
  }
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = (style == DarkStyle);
}

void TfrmMain::on_map() {
  Gtk::ApplicationWindow::on_map();
  // Without a window manager a window is never activated; the first mapping stands in for it.
  Glib::signal_idle().connect_once([this] { FormActivate(); });
}

void TfrmMain::FormActivate() {
  if (!FIsFirst) {
    return;
  }
  FIsFirst = false;
  if (FApplication) {
    FApplication->set_accel_for_action("win.open", "<Primary>o");
    FApplication->set_accels_for_action("win.reload", {"<Primary>r", "F5", "<Primary><Shift>r"});
  }
  BuildLanguageMenu();
  ApplyCaptions();
  if (pnlToc.get_visible()) {
    lsbToc.grab_focus();
  } else {
    brwMain->Widget().grab_focus();
  }
  LoadPlugins();
  if (!FOptions.Arguments.empty()) {
    TryOpenFile(FOptions.Arguments.front(), false);
  } else {
    OpenReadme();
  }
}

bool TfrmMain::on_delete_event(GdkEventAny* Event) {
  if (DeferWhileBusy([this] { close(); })) {
    return true;  // closed once the conversion has finished
  }
  if (!FClosed) {
    FormClose();
  }
  return Gtk::ApplicationWindow::on_delete_event(Event);
}

void TfrmMain::FormClose() {
  FClosed = true;
  try {
    drag_dest_unset();
    int width = 0, height = 0, left = 0, top = 0;
    get_size(width, height);
    get_position(left, top);
    FSettings->SetFormMainHeight(height);
    FSettings->SetFormMainLeft(left);
    FSettings->SetFormMainTop(top);
    FSettings->SetFormMainWidth(width);
    FSettings->SetSideBarWidth(TocWidth());
    FSettings->SetShowToc(IsTocShown());
    if (FTemplate) FSettings->SetTemplate(FTemplate->CurrentName());
    if (FDesign) FSettings->SetDesign(FDesign->CurrentName());
    if (FLanguage) FSettings->SetLanguage(FLanguage->CurrentId());
    FSettings->SetNotation(GetSelectedNotation());
    FSettings->SetRecentFile(FRecentFiles->Files());

    StopWatcher();
    FStyles.clear();
    FDesign.reset();
    FTemplate.reset();
    FLanguage.reset();
    FConverter.reset();  // refers to the plug-in table
    FWikiPlugins.reset();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::OnDropFiles(const Glib::RefPtr<Gdk::DragContext>& Context, int, int,
                           const Gtk::SelectionData& Data, guint, guint Time) {
  const std::vector<Glib::ustring> uris = Data.get_uris();
  Context->drag_finish(true, false, Time);
  OpenDroppedFiles(uris);
}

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
      Glib::signal_idle().connect_once([this, path] { TryOpenFile(path, false); });
      break;
    }
  }
}

}  // namespace pevrana
