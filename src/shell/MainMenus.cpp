// Captions from the language file, the state of the file actions, the window caption, the recent
// files and the open dialog.
#include "resources/RecentFile.h"
#include "shell/Common.h"
#include "shell/Main.h"

namespace pevrana {

namespace {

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

void TfrmMain::ApplyCaptions() {
  const auto apply = [this](Gtk::MenuItem& Item, const char* Key, const char* Default) {
    Item.set_label(MnemonicOf(GetCaption(Key, Default)));
  };
  apply(mniFile, "Main.Menu.File", "ファイル(&F)");
  apply(mniFileOpen, "Main.Menu.File.Open", "開く(&O)...");
  apply(mniFileOpenRecent, "Main.Menu.File.OpenRecent", "最近使ったファイル(&N)");
  apply(mniFileReOpen, "Main.Menu.File.Reload", "再読み込み(&R)");
  apply(mniFileExit, "Main.Menu.File.Exit", "終了(&E)");
  apply(mniView, "Main.Menu.View", "表示(&V)");
  apply(mniViewToc, "Main.Menu.View.Toc", "目次(&T)");
  tlbOpen.set_tooltip_text(GetCaption("Main.Menu.File.Open.Hint", "開く"));
  tlbReOpen.set_tooltip_text(GetCaption("Main.Menu.File.Reload.Hint", "再読み込み"));
  tlbSavePDF.set_tooltip_text(GetCaption("Main.Menu.File.SaveAsPDF.Hint", "PDFとして保存"));

  const int index = cmbNotation.get_active_row_number();
  FNotationConnection.block();
  cmbNotation.remove_all();
  cmbNotation.append(GetCaption("Notation.Markdown", "Markdown風"));
  cmbNotation.append(GetCaption("Notation.Pukiwiki", "PukiWiki風"));
  cmbNotation.set_active(index);
  FNotationConnection.unblock();
  BuildRecentFilesMenu();
}

void TfrmMain::UpdateFileActions() { actReOpen->set_enabled(!FCurrentFile.empty()); }

void TfrmMain::UpdateTitle() {
  if (FCurrentFile.empty()) {
    set_title("Pevrana");
  } else {
    const size_t slash = FCurrentFile.rfind('/');
    set_title(FCurrentFile.substr(slash == std::string::npos ? 0 : slash + 1) + " - Pevrana");
  }
}

void TfrmMain::BuildRecentFilesMenu() {
  for (auto* child : ppmFiles.get_children()) ppmFiles.remove(*child);
  for (auto* child : mnuFileOpenRecent.get_children()) mnuFileOpenRecent.remove(*child);
  FRecentItems.clear();
  if (!FRecentFiles) return;
  const auto& files = FRecentFiles->Files();
  for (size_t i = 0; i < files.size(); ++i) {
    for (Gtk::Menu* menu : {&ppmFiles, &mnuFileOpenRecent}) {
      auto item = std::make_unique<Gtk::MenuItem>(files[i], false);  // no access keys
      item->signal_activate().connect([this, i] {
        if (i < FRecentFiles->Files().size()) {
          // Opened once the menu has closed: opening rebuilds the menu that holds this item.
          const std::string path = FRecentFiles->Files()[i];
          Glib::signal_idle().connect_once([this, path] { TryOpenFile(path, false); });
        }
      });
      menu->append(*item);
      FRecentItems.push_back(std::move(item));
    }
  }
  auto separator = std::make_unique<Gtk::SeparatorMenuItem>();
  mnuFileOpenRecent.append(*separator);
  FRecentItems.push_back(std::move(separator));
  auto clear = std::make_unique<Gtk::MenuItem>(
      MnemonicOf(GetCaption("Main.Menu.File.ClearOpenRecent", "最近使ったファイルのクリア(&C)...")),
      true);
  clear->signal_activate().connect([this] {
    Gtk::MessageDialog dialog(*this,
                              GetCaption("Main.Message.ClearOpenRecent", "最近使ったファイルをクリアします。"),
                              false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_OK_CANCEL, true);
    dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    if (dialog.run() == Gtk::RESPONSE_OK) {
      FRecentFiles->Clear();
      // Rebuilt once the menu that holds this item has closed.
      Glib::signal_idle().connect_once([this] { BuildRecentFilesMenu(); });
    }
  });
  mnuFileOpenRecent.append(*clear);
  FRecentItems.push_back(std::move(clear));
  ppmFiles.show_all();
  mnuFileOpenRecent.show_all();
}

void TfrmMain::actOpenExecute() {
  Gtk::FileChooserDialog dlgOpen(*this, MnemonicOf(GetCaption("Main.Menu.File.Open", "開く(&O)...")),
                                 Gtk::FILE_CHOOSER_ACTION_OPEN);
  dlgOpen.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dlgOpen.add_button("_Open", Gtk::RESPONSE_ACCEPT);
  AddFilters(dlgOpen, GetCaption("Dialog.Open.Filter",
                                 "Markdownファイル|*.md|テキストファイル|*.txt|すべてのファイル|*.*"));
  if (!FCurrentFile.empty()) {
    dlgOpen.set_current_folder(Glib::path_get_dirname(FCurrentFile));
  }
  if (dlgOpen.run() == Gtk::RESPONSE_ACCEPT) {
    const std::string path = dlgOpen.get_filename();
    dlgOpen.hide();
    TryOpenFile(path, false);
  }
}

}  // namespace pevrana
