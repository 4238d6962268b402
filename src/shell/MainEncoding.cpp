// The main window's View > Encoding: the reader reads a document in an encoding of their choice
// instead of the one detected, and the choice is kept with the file's recent-file entry.
#include "settings/AppSettings.h"
#include "shell/DocumentSession.h"
#include "shell/Main.h"
#include "text/Encoding.h"

namespace pevrana {

void TfrmMain::CreateEncodingMenu() {
  mniViewEncoding.set_use_underline(true);
  mniViewEncoding.set_submenu(mnuViewEncoding);
  mnuView.append(mniViewEncodingSeparator);
  mnuView.append(mniViewEncoding);
  BuildEncodingMenu({});
}

void TfrmMain::ShowEncodingCaptions() {
  BuildEncodingMenu(FSession ? CurrentFile() : std::string());  // no session while the window is made
}

void TfrmMain::BuildEncodingMenu(const std::string& FilePath) {
  for (auto* child : mnuViewEncoding.get_children()) mnuViewEncoding.remove(*child);
  FEncodingItems.clear();
  const auto found = FFileEncodings.find(FilePath);
  const std::string chosen = found != FFileEncodings.end() ? found->second : std::string();
  Gtk::RadioMenuItem::Group group;
  const auto add = [&](const std::string& Caption, const std::string& Encoding) {
    auto entry = std::make_unique<Gtk::RadioMenuItem>(group, Caption, false);
    entry->set_active(Encoding == chosen);
    Gtk::RadioMenuItem* raw = entry.get();
    entry->signal_activate().connect([this, raw, Encoding] {
      if (!raw->get_active()) return;  // the item GTK unchecks
      // Read again once the menu has closed: the reading rebuilds the menu that holds the item.
      Glib::signal_idle().connect_once([this, Encoding] { ChooseEncoding(Encoding); });
    });
    mnuViewEncoding.append(*entry);
    FEncodingItems.push_back(std::move(entry));
  };
  add(GetCaption("Main.Menu.View.Encoding.Automatic", "自動判別"), {});
  for (const std::string& name : OfferedEncodings()) add(name, name);
  mnuViewEncoding.show_all();
}

void TfrmMain::ChooseEncoding(const std::string& Encoding) {
  if (CurrentFile().empty()) {
    BuildEncodingMenu({});
    return;
  }
  const auto found = FFileEncodings.find(CurrentFile());
  if ((found == FFileEncodings.end() && Encoding.empty()) || (found != FFileEncodings.end() && found->second == Encoding)) {
    return;
  }
  if (Encoding.empty()) {
    FFileEncodings.erase(CurrentFile());
  } else {
    FFileEncodings[CurrentFile()] = Encoding;
  }
  TryOpenFile(CurrentFile(), false);
}

void TfrmMain::ApplyFileEncoding(const std::string& FilePath) {
  const auto found = FFileEncodings.find(FilePath);
  FSession->SetEncoding(found != FFileEncodings.end() ? found->second : std::string());
  BuildEncodingMenu(FilePath);
}

}  // namespace pevrana
