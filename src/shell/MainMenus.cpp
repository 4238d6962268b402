// The main window's actions and menus: captions from the language file, the state of the file
// actions, the keyboard shortcuts, the window caption and the recent-file menus.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "document/WikiConverter.h"
#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "shell/DocumentSession.h"
#include "shell/Main.h"
#include "shell/TextFormat.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The captions that follow the language: key and the form's own text, in the order applied.
struct TCaptionRow {
  // Serves both as the language file's key and as the index into FCaptionTexts, so it must match
  // the key used in ShowCaptions letter for letter.
  const char* Key;
  // Shown until ApplyCaptions has run, and kept when the language lacks the key. An "&" stands
  // before the letter of the access key.
  const char* FormText;
};

// A key that ShowCaptions uses but that has no row here gives an empty label, not an error. The
// filter rows hold pairs of a name and its patterns split by "|", with several patterns of one
// pair split by ";".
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
    {"Main.Menu.File.SaveAsHTML", "&HTMLとして保存..."},
    {"Main.Menu.File.SaveAsHTML.Hint", "HTMLとして保存"},
    {"Main.Menu.File.Print", "印刷(&P)..."},
    {"Main.Menu.File.Exit", "終了(&E)"},
    {"Main.Menu.View", "表示(&V)"},
    {"Main.Menu.View.Toc", "目次(&T)"},
    {"Main.Menu.View.Back", "戻る(&B)"},
    {"Main.Menu.View.Back.Hint", "前の文書に戻る"},
    {"Main.Menu.View.Forward", "進む(&F)"},
    {"Main.Menu.View.Forward.Hint", "次の文書に進む"},
    {"Main.Menu.Settings", "設定(&S)"},
    {"Main.Menu.Settings.Style", "スタイル(&S)"},
    {"Main.Menu.Settings.Design", "デザイン(&D)"},
    {"Main.Menu.Settings.Template", "テンプレート(&T)"},
    {"Main.Menu.Settings.Language", "言語(&L)"},
    {"Main.Menu.Settings.App", "Pevranaの設定(&S)..."},
    {"Notation.Markdown", "Markdown風"},
    {"Notation.Pukiwiki", "PukiWiki風"},
    {"Dialog.Open.Filter", "Markdownファイル|*.md;*.markdown;*.mkd;*.mdown|PukiWikiファイル|*.pukiwiki;*.pwiki|"
                           "テキストファイル|*.txt|すべてのファイル|*.*"},
    {"Dialog.SavePDF.Filter", "PDFファイル|*.pdf"},
    {"Dialog.SavePNG.Filter", "PNGファイル|*.png"},
    {"Dialog.SaveHTML.Filter", "HTMLファイル|*.html;*.htm"},
    // Find in the page and zoom.
    {"Main.Menu.View.Find", "ページ内を検索(&F)..."},
    {"Main.Menu.View.FindNext", "次を検索(&N)"},
    {"Main.Menu.View.FindPrevious", "前を検索(&V)"},
    {"Main.Menu.View.ZoomIn", "拡大(&I)"},
    {"Main.Menu.View.ZoomOut", "縮小(&O)"},
    {"Main.Menu.View.ZoomReset", "実際のサイズ(&A)"},
    // Folders.
    {"Main.Menu.File.OpenFolder", "フォルダーを開く(&F)..."},
    {"Main.Menu.File.OpenRecentFolder", "最近使ったフォルダー(&D)"},
    {"Main.Menu.View.Encoding", "文字コード(&E)"},
};

// The keyboard shortcuts of the actions; the menus show the first of each.
struct TShortcutRow {
  // The full name with "win.": the window registers "open", and menus and shortcuts address it as
  // "win.open". ApplyShortcuts compares it as text with the name set on the menu item.
  const char* Action;
  // Must not be empty, as ApplyShortcuts reads the first one without a test. The others work as
  // well but are not shown.
  std::vector<Glib::ustring> Keys;
};

// Built at the first call and kept for the run. Zooming in also takes the "equal" key because on
// many keyboards a plus needs Shift, and the number pad's keys have names of their own, so they
// are listed separately.
const std::vector<TShortcutRow>& ShortcutRows() {
  static const std::vector<TShortcutRow> rows = {
      {"win.open", {"<Primary>o"}},
      {"win.open-folder", {"<Primary><Shift>o"}},
      {"win.reload", {"<Primary>r", "F5", "<Primary><Shift>r"}},
      {"win.print", {"<Primary>p"}},
      {"win.close-window", {"<Primary>w"}},
      {"win.quit", {"<Primary>q"}},
      {"win.go-back", {"<Alt>Left"}},
      {"win.go-forward", {"<Alt>Right"}},
      // Find in the page and zoom.
      {"win.find", {"<Primary>f"}},
      {"win.search-folder", {"<Primary><Shift>f"}},
      {"win.find-next", {"F3", "<Primary>g"}},
      {"win.find-previous", {"<Shift>F3", "<Primary><Shift>g"}},
      {"win.find-close", {"Escape"}},
      {"win.zoom-in", {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}},
      {"win.zoom-out", {"<Primary>minus", "<Primary>KP_Subtract"}},
      {"win.zoom-reset", {"<Primary>0", "<Primary>KP_0"}},
      // The regions of the window, and caret browsing.
      {"win.next-region", {"F6"}},
      {"win.previous-region", {"<Shift>F6"}},
      {"win.caret-browsing", {"F7"}},
  };
  return rows;
}

// Shows Keys' first shortcut beside the menu item's label.
void ShowShortcut(Gtk::MenuItem& Item, const Glib::ustring& Keys) {
  // Text that cannot be parsed sets both to zero, and the label then shows no shortcut. This only
  // draws the keys; what makes them work is set_accels_for_action in ApplyShortcuts.
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(Keys.c_str(), &key, &modifiers);
  // An item without a child, such as a separator, gives null and is passed over.
  if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(Item.gobj())))) {
    gtk_accel_label_set_accel(label, key, modifiers);
  }
}

}  // namespace

// Actions that are enabled, disabled or changed later are kept in members. Each is registered by
// its bare name, to which GTK adds the window's "win." prefix.
void TfrmMain::CreateActions() {
  actOpen = add_action("open", sigc::mem_fun(*this, &TfrmMain::actOpenExecute));
  // One window to a run: closing it ends the run, and both store the settings as closing does.
  add_action("close-window", sigc::mem_fun(*this, &TfrmMain::mniFileExitClick));
  // Shares its handler with close-window, so both ways out take the same steps. The two names
  // exist so that each can have its own shortcut and the menu can refer to one of them.
  add_action("quit", sigc::mem_fun(*this, &TfrmMain::mniFileExitClick));
  actReOpen = add_action("reload", sigc::mem_fun(*this, &TfrmMain::actReOpenExecute));
  // An action with a state, which starts as true; a menu entry bound to it shows that state as its
  // check mark.
  actToggleShowToc = add_action_bool(
      "toggle-toc", sigc::mem_fun(*this, &TfrmMain::actToggleShowTocExecute), true);
  actSettings = add_action("settings", sigc::mem_fun(*this, &TfrmMain::actSettingsExecute));
  actSavePDF = add_action("save-pdf", sigc::mem_fun(*this, &TfrmMain::actSavePDFExecute));
  actSavePng = add_action("save-png", sigc::mem_fun(*this, &TfrmMain::actSavePngExecute));
  actSaveHtml = add_action("save-html", sigc::mem_fun(*this, &TfrmMain::actSaveHtmlExecute));
  actPrint = add_action("print", sigc::mem_fun(*this, &TfrmMain::actPrintExecute));
  actRevealInExplorer =
      add_action("reveal-in-explorer", sigc::mem_fun(*this, &TfrmMain::actRevealInExplorerExecute));
  actGoBack = add_action("go-back", sigc::mem_fun(*this, &TfrmMain::actGoBackExecute));
  actGoForward = add_action("go-forward", sigc::mem_fun(*this, &TfrmMain::actGoForwardExecute));
  CreateFindZoomActions();
  CreateFolderActions();
  CreateAccessibility();
}

// Fills the caption table first and calls ShowCaptions last, since the labels are read from that
// table. Until ApplyCaptions brings in a language, the menus show the form's own texts.
void TfrmMain::CreateMenus() {
  for (const auto& row : CaptionRows) {
    FCaptionTexts[row.Key] = row.FormText;
  }
  // The underline must be on for the "_" in a label to mark an access key. Entries that only open
  // a submenu pass null and so have no action.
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
  item(mniFileSaveHtml, "win.save-html");
  item(mniFilePrint, "win.print");
  item(mniFileRevealInExplorer, "win.reveal-in-explorer");
  item(mniFileExit, "win.quit");
  // This list is the order on the screen. The two folder entries were readied by
  // CreateFolderActions and only find their place here. The casts give the whole list one pointer
  // type, which the loop needs, as separators are a class of their own.
  for (Gtk::MenuItem* entry :
       {&mniFileOpen, &mniFileOpenFolder, &mniFileOpenRecent, &mniFileOpenRecentFolder, &mniFileReOpen, static_cast<Gtk::MenuItem*>(&mniFileSeparator),
        &mniFileSavePDF, &mniFileSavePng, &mniFileSaveHtml, &mniFilePrint,
        static_cast<Gtk::MenuItem*>(&mniFileSeparator2), &mniFileRevealInExplorer, &mniFileExit}) {
    mnuFile.append(*entry);
  }
  mniFile.set_submenu(mnuFile);

  // View.
  item(mniView, nullptr);
  item(mniViewToc, "win.toggle-toc");
  mnuView.append(mniViewToc);
  item(mniViewBack, "win.go-back");
  item(mniViewForward, "win.go-forward");
  for (Gtk::MenuItem* entry : {static_cast<Gtk::MenuItem*>(&mniViewGoSeparator), &mniViewBack, &mniViewForward}) {
    mnuView.append(*entry);
  }
  // Appends to the end of the View menu, so these two calls must stay after the entries above and
  // in this order.
  AppendFindZoomMenu();
  CreateEncodingMenu();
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

// Must run after CreateMenus, because it finds the entries by walking the finished menus. Only
// their direct children are visited, not the items inside submenus.
void TfrmMain::ApplyShortcuts() {
  std::vector<Gtk::MenuItem*> items;
  for (Gtk::Menu* menu : {&mnuFile, &mnuView, &mnuSettings}) {
    for (Gtk::Widget* child : menu->get_children()) {
      if (auto* entry = dynamic_cast<Gtk::MenuItem*>(child)) items.push_back(entry);
    }
  }
  for (const TShortcutRow& row : ShortcutRows()) {
    // Without an application the shortcuts are still drawn beside the entries, but no key is
    // bound.
    if (FApplication) FApplication->set_accels_for_action(row.Action, row.Keys);
    for (Gtk::MenuItem* entry : items) {
      const gchar* action = gtk_actionable_get_action_name(GTK_ACTIONABLE(entry->gobj()));
      // Separators and entries that only open a submenu have no action name, and a string_view
      // must not be made from null. It also makes the comparison one of text, not of pointers. An
      // action without an entry, such as win.find-close, matches nothing and is only bound to its
      // key.
      if (action != nullptr && std::string_view(action) == row.Action) ShowShortcut(*entry, row.Keys.front());
    }
  }
}

std::string TfrmMain::CaptionText(const std::string& Key) const {
  const auto found = FCaptionTexts.find(Key);
  // An unknown key gives an empty string and adds nothing to the table, which the [] operator
  // would do.
  return found == FCaptionTexts.end() ? std::string() : found->second;
}

// Takes the captions of the language now in force, shows them and rebuilds the menus whose entries
// are made at run time. It can be called again at each change of language.
void TfrmMain::ApplyCaptions() {
  for (const auto& row : CaptionRows) {
    std::string& text = FCaptionTexts[row.Key];
    // The text held so far is the default, so the table always has something to show. The
    // reference points into the table, so the new text is stored in place.
    text = GetCaption(row.Key, text);
  }
  ShowCaptions();

  // The notation keeps its selected index across the change of its items.
  const int index = cmbNotation.get_active_row_number();
  // Emptying the list and setting the active row both signal a change. Blocked, the refill is not
  // taken for a choice of notation by the user.
  FNotationConnection.block();
  cmbNotation.remove_all();
  // The two must stay in this order, since the saved index is a position: 0 for Markdown, 1 for
  // PukiWiki.
  cmbNotation.append(CaptionText("Notation.Markdown"));
  cmbNotation.append(CaptionText("Notation.Pukiwiki"));
  cmbNotation.set_active(index);
  FNotationConnection.unblock();
  // Needed here as well as after a change of the list, because the entry for clearing takes its
  // caption when it is built.
  BuildRecentFilesMenu();
  BuildRecentFoldersMenu();
  BuildDesignMenu();
  BuildTemplateMenu();
}

// Runs from CreateMenus as well as ApplyCaptions, thus possibly before the rest of the window
// exists. ShowFolderCaptions and ShowFindZoomCaptions therefore test their parts for null, and
// additions here have to do likewise.
void TfrmMain::ShowCaptions() {
  const auto label = [this](Gtk::MenuItem& Item, const char* Key) {
    // Turns the table's "&" into the "_" that GTK reads as the mark of the access key: "開く(&O)..."
    // is shown with an underlined O.
    Item.set_label(MnemonicOf(CaptionText(Key)));
  };
  label(mniFile, "Main.Menu.File");
  label(mniFileOpen, "Main.Menu.File.Open");
  label(mniFileOpenRecent, "Main.Menu.File.OpenRecent");
  label(mniFileOpenFolder, "Main.Menu.File.OpenFolder");
  label(mniFileOpenRecentFolder, "Main.Menu.File.OpenRecentFolder");
  // Fetches its captions through GetCaption itself, so they need no row in CaptionRows.
  ShowFolderCaptions();
  label(mniFileReOpen, "Main.Menu.File.Reload");
  label(mniFileRevealInExplorer, "Main.Menu.File.RevealInExplorer");
  label(mniFileSavePDF, "Main.Menu.File.SaveAsPDF");
  label(mniFileSavePng, "Main.Menu.File.SaveAsPNG");
  label(mniFileSaveHtml, "Main.Menu.File.SaveAsHTML");
  label(mniFilePrint, "Main.Menu.File.Print");
  label(mniFileExit, "Main.Menu.File.Exit");
  label(mniView, "Main.Menu.View");
  label(mniViewToc, "Main.Menu.View.Toc");
  label(mniViewBack, "Main.Menu.View.Back");
  label(mniViewForward, "Main.Menu.View.Forward");
  label(mniViewFind, "Main.Menu.View.Find");
  label(mniViewFindNext, "Main.Menu.View.FindNext");
  label(mniViewFindPrevious, "Main.Menu.View.FindPrevious");
  label(mniViewZoomIn, "Main.Menu.View.ZoomIn");
  label(mniViewZoomOut, "Main.Menu.View.ZoomOut");
  label(mniViewZoomReset, "Main.Menu.View.ZoomReset");
  label(mniViewEncoding, "Main.Menu.View.Encoding");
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
  tlbBack.set_tooltip_text(CaptionText("Main.Menu.View.Back.Hint"));
  tlbForward.set_tooltip_text(CaptionText("Main.Menu.View.Forward.Hint"));
  ShowFindZoomCaptions();
  ShowAccessibleNames();
}

void TfrmMain::UpdateFileActions() {
  // Every command that works on the document is offered only while there is one.
  const bool open = !CurrentFile().empty();
  // Disabling an action greys its menu entries and tool buttons and stops its shortcuts at once,
  // so none of them needs handling of its own. Opening, the settings and the exit are left out
  // because they work without a document.
  for (const auto& action : {actReOpen, actRevealInExplorer, actSavePDF, actSavePng, actSaveHtml, actPrint}) {
    action->set_enabled(open);
  }
}

void TfrmMain::UpdateTitle() {
  if (CurrentFile().empty()) {
    set_title("Pevrana");
  } else {
    const std::string title = DocumentTitle();
    // The name is the second choice after the document's own title, and a site's page name comes
    // before the file name, which may be an encoded form of it. An untitled "notes.md" outside a
    // site is shown as "notes.md".
    const std::string name = FSitePageName.empty() ? FileNameOf(CurrentFile()) : FSitePageName;
    set_title((title.empty() ? name : title) + " - Pevrana");
  }
  ShowPageName();
}

std::string TfrmMain::DocumentTitle() const {
  const TWikiConverter* converter = FSession->Converter();
  // Tests for an open document too, so with none the title is empty even if the session still has
  // a converter.
  return converter != nullptr && !CurrentFile().empty() ? Utf16ToUtf8(converter->DocumentTitle()) : std::string();
}

int TfrmMain::RunDialog(Gtk::Dialog& Dialog) {
  // A function in the options can answer in place of the user. It must return a GTK response, as
  // callers compare the result with RESPONSE_ACCEPT or RESPONSE_OK.
  return FOptions.RunDialog ? FOptions.RunDialog(Dialog) : Dialog.run();
}

// ---------------------------------------------------------------------------------------------
// Recent files

void TfrmMain::BuildRecentFilesMenu() {
  // Both menus are emptied before FRecentItems is cleared, which destroys the entries they showed.
  for (auto* child : ppmFiles.get_children()) ppmFiles.remove(*child);
  for (auto* child : mnuFileOpenRecent.get_children()) mnuFileOpenRecent.remove(*child);
  FRecentItems.clear();
  if (FRecentFiles) {
    const auto& files = FRecentFiles->Files();
    for (size_t i = 0; i < files.size(); ++i) {
      // A widget can have only one parent, so each file gets an entry for each menu. Five files
      // make ten entries, and the separator and the clearing entry bring FRecentItems to twelve.
      for (Gtk::Menu* menu : {&ppmFiles, &mnuFileOpenRecent}) {
        // The label is taken as it stands: an "&" or a "_" of a path forms no access key.
        auto entry = std::make_unique<Gtk::MenuItem>(files[i], false);
        entry->set_name((menu == &ppmFiles ? "mniOpenRecent" : "mniFileOpenRecent") + std::to_string(i));
        // Holds the position and not the path, so the menu must be rebuilt whenever the list
        // changes; otherwise an entry would open a different file from the one it names.
        entry->signal_activate().connect([this, i] { RecentFileClick(i); });
        menu->append(*entry);
        FRecentItems.push_back(std::move(entry));
      }
    }
  }
  // The separator and the clearing entry go only into the File menu's list, and are there even
  // when no file is.
  auto separator = std::make_unique<Gtk::SeparatorMenuItem>();
  mnuFileOpenRecent.append(*separator);
  FRecentItems.push_back(std::move(separator));
  auto clear = std::make_unique<Gtk::MenuItem>(
      MnemonicOf(GetCaption("Main.Menu.File.ClearOpenRecent", "最近使ったファイルのクリア(&C)...")), true);
  // Run once the menu has closed: clearing rebuilds the menu that holds this item.
  clear->signal_activate().connect(
      [this] { Glib::signal_idle().connect_once([this] { ClearRecentFilesClick(); }); });
  mnuFileOpenRecent.append(*clear);
  // Kept until the next rebuild, like the file entries: the menu does not own them.
  FRecentItems.push_back(std::move(clear));
  ppmFiles.show_all();
  mnuFileOpenRecent.show_all();
}

void TfrmMain::RecentFileClick(size_t Tag) {
  // Covers an index that no longer fits the list, for example from an entry built before the list
  // was cleared.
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
  // Any answer but OK, including closing the dialog, leaves the list as it is. After clearing, the
  // rebuild follows at once, so that no entry keeps a position in the emptied list.
  if (RunDialog(dialog) == Gtk::RESPONSE_OK && FRecentFiles) {
    FRecentFiles->Clear();
    BuildRecentFilesMenu();
  }
}

}  // namespace pevrana
