// The window's actions and menus, captions from the language file, the state of the file
// actions, the window caption, the run-time menus (recent files, styles, designs, templates,
// languages), the open dialog and the settings dialog.
#include <algorithm>
#include <memory>

#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "shell/Main.h"
#include "shell/SettingsDialog.h"

namespace pevrana {

namespace {

// The captions that follow the language: key and the form's own text, in the order applied.
struct TCaptionRow {
  const char* Key;
  const char* FormText;
};

constexpr TCaptionRow CaptionRows[] = {
    {"Main.Menu.File", "ファイル(&F)"},
    {"Main.Menu.File.Open", "開く(&O)..."},
    {"Main.Menu.File.Open.Hint", "開く"},
    {"Main.Menu.File.OpenRecent", "最近使ったファイル(&N)"},
    {"Main.Menu.File.Reload", "再読み込み(&R)"},
    {"Main.Menu.File.Reload.Hint", "再読み込み"},
    {"Main.Menu.File.RevealInExplorer", "エクスプローラーで表示(&E)"},
    {"Main.Menu.File.SaveAsPDF", "&PDFとして保存"},
    {"Main.Menu.File.SaveAsPDF.Hint", "PDFとして保存"},
    {"Main.Menu.File.SaveAsPNG", "&PNGとして保存..."},
    {"Main.Menu.File.SaveAsPNG.Hint", "PNGとして保存"},
    {"Main.Menu.File.Print", "印刷(&P)..."},
    {"Main.Menu.File.Exit", "終了(&E)"},
    {"Main.Menu.View", "表示(&V)"},
    {"Main.Menu.View.Toc", "目次(&T)"},
    {"Main.Menu.Settings", "設定(&S)"},
    {"Main.Menu.Settings.Style", "スタイル(&S)"},
    {"Main.Menu.Settings.Design", "デザイン(&D)"},
    {"Main.Menu.Settings.Template", "テンプレート(&T)"},
    {"Main.Menu.Settings.Language", "言語(&L)"},
    {"Main.Menu.Settings.App", "Pevranaの設定(&S)..."},
    {"Notation.Markdown", "Markdown風"},
    {"Notation.Pukiwiki", "PukiWiki風"},
    {"Dialog.Open.Filter", "Markdownファイル|*.md|テキストファイル|*.txt|すべてのファイル|*.*"},
    {"Dialog.SavePDF.Filter", "PDFファイル|*.pdf"},
    {"Dialog.SavePNG.Filter", "PNGファイル|*.png"},
};

// Ties a menu item to an action of the window.
void SetActionName(Gtk::Widget& Widget, const char* ActionName) {
  gtk_actionable_set_action_name(GTK_ACTIONABLE(Widget.gobj()), ActionName);
}

// Adds the filters of a "Text|pattern|Text|pattern" list to a file dialog.
void AddFilters(Gtk::FileChooserDialog& Dialog, const std::string& Filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = Filter.find('|', start);
    parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(parts[i]);
    size_t from = 0;
    for (;;) {
      const size_t semicolon = parts[i + 1].find(';', from);
      std::string pattern =
          parts[i + 1].substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
      filter->add_pattern(pattern == "*.*" ? "*" : pattern);  // "*.*" means every file
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    Dialog.add_filter(filter);
  }
}

}  // namespace

void TfrmMain::CreateActions() {
  actOpen = add_action("open", sigc::mem_fun(*this, &TfrmMain::actOpenExecute));
  actReOpen = add_action("reload", sigc::mem_fun(*this, &TfrmMain::actReOpenExecute));
  actToggleShowToc = add_action_bool(
      "toggle-toc", sigc::mem_fun(*this, &TfrmMain::actToggleShowTocExecute), true);
  actSettings = add_action("settings", sigc::mem_fun(*this, &TfrmMain::actSettingsExecute));
  actSavePDF = add_action("save-pdf", sigc::mem_fun(*this, &TfrmMain::actSavePDFExecute));
  actSavePng = add_action("save-png", sigc::mem_fun(*this, &TfrmMain::actSavePngExecute));
  actPrint = add_action("print", sigc::mem_fun(*this, &TfrmMain::actPrintExecute));
  actRevealInExplorer =
      add_action("reveal-in-explorer", sigc::mem_fun(*this, &TfrmMain::actRevealInExplorerExecute));
}

void TfrmMain::CreateMenus() {
  for (const auto& row : CaptionRows) {
    FCaptionTexts[row.Key] = row.FormText;
  }
  const auto item = [](Gtk::MenuItem& Item, const char* Action) {
    Item.set_use_underline(true);
    if (Action != nullptr) SetActionName(Item, Action);
  };

  // File.
  item(mniFile, nullptr);
  item(mniFileOpen, "win.open");
  item(mniFileOpenRecent, nullptr);
  mniFileOpenRecent.set_submenu(mnuFileOpenRecent);
  item(mniFileReOpen, "win.reload");
  item(mniFileSavePDF, "win.save-pdf");
  item(mniFileSavePng, "win.save-png");
  item(mniFilePrint, "win.print");
  item(mniFileRevealInExplorer, "win.reveal-in-explorer");
  item(mniFileExit, nullptr);
  mniFileExit.signal_activate().connect(sigc::mem_fun(*this, &TfrmMain::mniFileExitClick));
  for (Gtk::MenuItem* entry :
       {&mniFileOpen, &mniFileOpenRecent, &mniFileReOpen, static_cast<Gtk::MenuItem*>(&mniFileSeparator),
        &mniFileSavePDF, &mniFileSavePng, &mniFilePrint,
        static_cast<Gtk::MenuItem*>(&mniFileSeparator2), &mniFileRevealInExplorer, &mniFileExit}) {
    mnuFile.append(*entry);
  }
  mniFile.set_submenu(mnuFile);

  // View.
  item(mniView, nullptr);
  item(mniViewToc, "win.toggle-toc");
  mnuView.append(mniViewToc);
  mniView.set_submenu(mnuView);

  // Settings: four run-time sub-menus and the settings dialog.
  item(mniSettings, nullptr);
  item(mniSettingsStyle, nullptr);
  mniSettingsStyle.set_submenu(mnuSettingsStyle);
  item(mniSettingsDesign, nullptr);
  mniSettingsDesign.set_submenu(mnuSettingsDesign);
  item(mniSettingsTemplate, nullptr);
  mniSettingsTemplate.set_submenu(mnuSettingsTemplate);
  item(mniSettingsLanguage, nullptr);
  mniSettingsLanguage.set_submenu(mnuSettingsLanguage);
  item(mniSettingsApp, "win.settings");
  for (Gtk::MenuItem* entry : {&mniSettingsStyle, &mniSettingsDesign, &mniSettingsTemplate,
                               &mniSettingsLanguage, &mniSettingsApp}) {
    mnuSettings.append(*entry);
  }
  mniSettings.set_submenu(mnuSettings);

  mnuMain.append(mniFile);
  mnuMain.append(mniView);
  mnuMain.append(mniSettings);
  ShowCaptions();
}

std::string TfrmMain::CaptionText(const std::string& Key) const {
  const auto found = FCaptionTexts.find(Key);
  return found == FCaptionTexts.end() ? std::string() : found->second;
}

void TfrmMain::ApplyCaptions() {
  for (const auto& row : CaptionRows) {
    std::string& text = FCaptionTexts[row.Key];
    text = GetCaption(row.Key, text);
  }
  ShowCaptions();

  // The notation keeps its selected index across the change of its items.
  const int index = cmbNotation.get_active_row_number();
  FNotationConnection.block();
  cmbNotation.remove_all();
  cmbNotation.append(CaptionText("Notation.Markdown"));
  cmbNotation.append(CaptionText("Notation.Pukiwiki"));
  cmbNotation.set_active(index);
  FNotationConnection.unblock();
  BuildRecentFilesMenu();
}

void TfrmMain::ShowCaptions() {
  const auto label = [this](Gtk::MenuItem& Item, const char* Key) {
    Item.set_label(MnemonicOf(CaptionText(Key)));
  };
  label(mniFile, "Main.Menu.File");
  label(mniFileOpen, "Main.Menu.File.Open");
  label(mniFileOpenRecent, "Main.Menu.File.OpenRecent");
  label(mniFileReOpen, "Main.Menu.File.Reload");
  label(mniFileRevealInExplorer, "Main.Menu.File.RevealInExplorer");
  label(mniFileSavePDF, "Main.Menu.File.SaveAsPDF");
  label(mniFileSavePng, "Main.Menu.File.SaveAsPNG");
  label(mniFilePrint, "Main.Menu.File.Print");
  label(mniFileExit, "Main.Menu.File.Exit");
  label(mniView, "Main.Menu.View");
  label(mniViewToc, "Main.Menu.View.Toc");
  label(mniSettings, "Main.Menu.Settings");
  label(mniSettingsStyle, "Main.Menu.Settings.Style");
  label(mniSettingsDesign, "Main.Menu.Settings.Design");
  label(mniSettingsTemplate, "Main.Menu.Settings.Template");
  label(mniSettingsLanguage, "Main.Menu.Settings.Language");
  label(mniSettingsApp, "Main.Menu.Settings.App");
  // The tool buttons show their actions' hints.
  tlbOpen.set_tooltip_text(CaptionText("Main.Menu.File.Open.Hint"));
  tlbReOpen.set_tooltip_text(CaptionText("Main.Menu.File.Reload.Hint"));
  tlbSavePDF.set_tooltip_text(CaptionText("Main.Menu.File.SaveAsPDF.Hint"));
}

void TfrmMain::UpdateFileActions() {
  actReOpen->set_enabled(!FCurrentFile.empty());
  actRevealInExplorer->set_enabled(!FCurrentFile.empty());
}

void TfrmMain::UpdateTitle() {
  if (FCurrentFile.empty()) {
    set_title("Pevrana");
  } else {
    const size_t slash = FCurrentFile.rfind('/');
    set_title(FCurrentFile.substr(slash == std::string::npos ? 0 : slash + 1) + " - Pevrana");
  }
}

int TfrmMain::RunDialog(Gtk::Dialog& Dialog) {
  return FOptions.RunDialog ? FOptions.RunDialog(Dialog) : Dialog.run();
}

// ---------------------------------------------------------------------------------------------
// Recent files

void TfrmMain::BuildRecentFilesMenu() {
  for (auto* child : ppmFiles.get_children()) ppmFiles.remove(*child);
  for (auto* child : mnuFileOpenRecent.get_children()) mnuFileOpenRecent.remove(*child);
  FRecentItems.clear();
  if (FRecentFiles) {
    const auto& files = FRecentFiles->Files();
    for (size_t i = 0; i < files.size(); ++i) {
      for (Gtk::Menu* menu : {&ppmFiles, &mnuFileOpenRecent}) {
        // The label is taken as it stands: an "&" or a "_" of a path forms no access key.
        auto entry = std::make_unique<Gtk::MenuItem>(files[i], false);
        entry->set_name((menu == &ppmFiles ? "mniOpenRecent" : "mniFileOpenRecent") + std::to_string(i));
        entry->signal_activate().connect([this, i] { RecentFileClick(i); });
        menu->append(*entry);
        FRecentItems.push_back(std::move(entry));
      }
    }
  }
  auto separator = std::make_unique<Gtk::SeparatorMenuItem>();
  mnuFileOpenRecent.append(*separator);
  FRecentItems.push_back(std::move(separator));
  auto clear = std::make_unique<Gtk::MenuItem>(
      MnemonicOf(GetCaption("Main.Menu.File.ClearOpenRecent", "最近使ったファイルのクリア(&C)...")), true);
  // Run once the menu has closed: clearing rebuilds the menu that holds this item.
  clear->signal_activate().connect(
      [this] { Glib::signal_idle().connect_once([this] { ClearRecentFilesClick(); }); });
  mnuFileOpenRecent.append(*clear);
  FRecentItems.push_back(std::move(clear));
  ppmFiles.show_all();
  mnuFileOpenRecent.show_all();
}

void TfrmMain::RecentFileClick(size_t Tag) {
  if (!FRecentFiles || Tag >= FRecentFiles->Files().size()) return;
  // Opened once the menu has closed: opening rebuilds the menu that holds the item.
  const std::string path = FRecentFiles->Files()[Tag];
  Glib::signal_idle().connect_once([this, path] { TryOpenFile(path, false); });
}

void TfrmMain::ClearRecentFilesClick() {
  Gtk::MessageDialog dialog(*this, GetCaption("Main.Message.ClearOpenRecent", "最近使ったファイルをクリアします。"),
                            false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_OK_CANCEL, true);
  dialog.set_title("Pevrana");
  dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  if (RunDialog(dialog) == Gtk::RESPONSE_OK && FRecentFiles) {
    FRecentFiles->Clear();
    BuildRecentFilesMenu();
  }
}

// ---------------------------------------------------------------------------------------------
// Styles, designs, templates and languages

namespace {

// One radio sub-menu: its items in Tag order and which Tag is checked (npos: none).
struct TRadioGroup {
  Gtk::RadioMenuItem::Group Group;
  size_t Checked = std::string::npos;
};

}  // namespace

// Fills Menu with radio items of Captions; OnClick runs for an item that was not checked.
void TfrmMain::BuildRadioMenu(Gtk::Menu& Menu, const std::vector<std::string>& Captions,
                              size_t CheckedTag,
                              void (TfrmMain::*OnClick)(Gtk::RadioMenuItem& Item, size_t Tag)) {
  for (auto* child : Menu.get_children()) Menu.remove(*child);
  auto group = std::make_shared<TRadioGroup>();
  group->Checked = CheckedTag;
  // A GTK radio group always has one active item; this one, never shown, holds the check when
  // no item is checked (a stored name that is not offered).
  auto none = std::make_unique<Gtk::RadioMenuItem>(group->Group, "", false);
  none->set_active(true);
  FSettingsItems.push_back(std::move(none));
  for (size_t i = 0; i < Captions.size(); ++i) {
    auto entry = std::make_unique<Gtk::RadioMenuItem>(group->Group, Captions[i], false);
    entry->set_active(i == CheckedTag);
    Gtk::RadioMenuItem* raw = entry.get();
    entry->signal_activate().connect([this, group, raw, i, OnClick] {
      // GTK has checked the chosen item already and activates the one it unchecks as well;
      // choosing the checked item leaves it checked and changes nothing.
      if (!raw->get_active() || group->Checked == i) return;
      group->Checked = i;
      (this->*OnClick)(*raw, i);
    });
    Menu.append(*entry);
    FSettingsItems.push_back(std::move(entry));
  }
  Menu.show_all();
}

void TfrmMain::BuildStyleMenu() {
  std::vector<std::string> styles;
  for (const auto& name : FStyles) {
    if (name != "Windows") styles.push_back(name);  // the system's plain look is not offered
  }
  std::sort(styles.begin(), styles.end());
  FStyles = styles;
  const std::string current = FSettings->GetStyle();
  size_t checked = std::string::npos;
  for (size_t i = 0; i < FStyles.size(); ++i) {
    if (FStyles[i] == current) checked = i;
  }
  BuildRadioMenu(mnuSettingsStyle, FStyles, checked, &TfrmMain::StyleMenuClick);
}

void TfrmMain::StyleMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  try {
    FSettings->SetStyle(FStyles.at(Tag));
  } catch (const std::exception& error) {
    ShowError(error.what());
    return;
  }
  ShowInfo(GetCaption("Main.Message.EffectiveFromNextTime", "設定は次回起動時から有効になります。"));
}

namespace {

size_t IndexOfName(const std::vector<std::string>& Names, const std::string& Name) {
  for (size_t i = 0; i < Names.size(); ++i) {
    if (Names[i] == Name) return i;
  }
  return std::string::npos;
}

}  // namespace

void TfrmMain::BuildDesignMenu() {
  if (!FDesign) return;
  BuildRadioMenu(mnuSettingsDesign, FDesign->Folders(),
                 IndexOfName(FDesign->Folders(), FDesign->CurrentName()), &TfrmMain::DesignMenuClick);
}

void TfrmMain::DesignMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  FDesign->SetCurrentFolderName(FDesign->Folders().at(Tag));
  // A design folder that has gone since the start leaves the page without its style sheet.
  TryOpenFile(FCurrentFile, false);
}

void TfrmMain::BuildTemplateMenu() {
  if (!FTemplate) return;
  BuildRadioMenu(mnuSettingsTemplate, FTemplate->Folders(),
                 IndexOfName(FTemplate->Folders(), FTemplate->CurrentName()),
                 &TfrmMain::TemplateMenuClick);
}

void TfrmMain::TemplateMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  FTemplate->SetCurrentFolderName(FTemplate->Folders().at(Tag));
  // A template folder that has gone since the start is reported by the pipeline.
  TryOpenFile(FCurrentFile, false);
}

void TfrmMain::BuildLanguageMenu() {
  if (!FLanguage) return;
  std::vector<std::string> captions;
  size_t checked = std::string::npos;
  for (const auto& file : FLanguage->Files()) {
    if (file->Id() == FLanguage->CurrentId()) checked = captions.size();
    captions.push_back(file->Caption() + " [" + file->Id() + "]");
  }
  BuildRadioMenu(mnuSettingsLanguage, captions, checked, &TfrmMain::LanguageMenuClick);
}

void TfrmMain::LanguageMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  try {
    FLanguage->Load(FLanguage->Files().at(Tag)->Id());
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  ApplyCaptions();
  TryOpenFile(FCurrentFile, false);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void TfrmMain::actOpenExecute() {
  Gtk::FileChooserDialog dlgOpen(*this, MnemonicOf(CaptionText("Main.Menu.File.Open")),
                                 Gtk::FILE_CHOOSER_ACTION_OPEN);
  dlgOpen.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dlgOpen.add_button("_Open", Gtk::RESPONSE_ACCEPT);
  AddFilters(dlgOpen, CaptionText("Dialog.Open.Filter"));
  if (!FCurrentFile.empty()) {
    dlgOpen.set_current_folder(Glib::path_get_dirname(FCurrentFile));
  }
  if (RunDialog(dlgOpen) == Gtk::RESPONSE_ACCEPT) {
    const std::string path = dlgOpen.get_filename();
    dlgOpen.hide();
    TryOpenFile(path, false);
  }
}

void TfrmMain::actSettingsExecute() {
  TfrmSettings frmSettings(*this);
  try {
    frmSettings.ckbOpenLinkInBrowser.set_active(FSettings->GetOpenLinkInBrowser());
    frmSettings.ckbLoadRemoteImages.set_active(FSettings->GetLoadRemoteImages());
    frmSettings.ckbPDFPrintHeaderFooter.set_active(FSettings->GetPrintPDFHeaderFooter());
    (FSettings->GetPDFHeaderType() != 0 ? frmSettings.rdbHeaderString : frmSettings.rdbHeaderFileName)
        .set_active(true);
    frmSettings.edtHeaderString.set_text(FSettings->GetPDFHeaderString());
    (FSettings->GetPDFFooterType() != 0 ? frmSettings.rdbFooterString : frmSettings.rdbFooterFileName)
        .set_active(true);
    frmSettings.edtFooterString.set_text(FSettings->GetPDFFooterString());
    (FSettings->GetPDFOrientation() != 0 ? frmSettings.rdbLandscape : frmSettings.rdbPortrait)
        .set_active(true);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return;
  }
  frmSettings.SetCaptions();
  if (RunDialog(frmSettings) != Gtk::RESPONSE_OK) {
    return;  // nothing is stored
  }
  frmSettings.hide();
  try {
    FSettings->SetOpenLinkInBrowser(frmSettings.ckbOpenLinkInBrowser.get_active());
    FSettings->SetLoadRemoteImages(frmSettings.ckbLoadRemoteImages.get_active());
    FSettings->SetPrintPDFHeaderFooter(frmSettings.ckbPDFPrintHeaderFooter.get_active());
    FSettings->SetPDFHeaderType(frmSettings.rdbHeaderFileName.get_active() ? 0 : 1);
    FSettings->SetPDFHeaderString(frmSettings.edtHeaderString.get_text());
    FSettings->SetPDFFooterType(frmSettings.rdbFooterFileName.get_active() ? 0 : 1);
    FSettings->SetPDFFooterString(frmSettings.edtFooterString.get_text());
    FSettings->SetPDFOrientation(frmSettings.rdbPortrait.get_active() ? 0 : 1);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

}  // namespace pevrana
