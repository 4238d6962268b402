// The main window's run-time radio menus: visual styles, designs, templates and languages.
#include <algorithm>
#include <memory>

#include "resources/Language.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/Main.h"

namespace pevrana {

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

std::vector<std::string> TfrmMain::FolderCaptions(const std::string& Prefix,
                                                  const std::vector<std::string>& Folders) const {
  std::vector<std::string> captions;
  for (const auto& folder : Folders) captions.push_back(GetCaption(Prefix + folder, folder));
  return captions;
}

void TfrmMain::BuildDesignMenu() {
  if (!FDesign) return;
  BuildRadioMenu(mnuSettingsDesign, FolderCaptions("Design.", FDesign->Folders()),
                 IndexOfName(FDesign->Folders(), FDesign->CurrentName()), &TfrmMain::DesignMenuClick);
}

void TfrmMain::DesignMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  FDesign->SetCurrentFolderName(FDesign->Folders().at(Tag));
  // A design folder that has gone since the start leaves the page without its style sheet.
  TryOpenFile(CurrentFile(), false);
}

void TfrmMain::BuildTemplateMenu() {
  if (!FTemplate) return;
  BuildRadioMenu(mnuSettingsTemplate, FolderCaptions("Template.", FTemplate->Folders()),
                 IndexOfName(FTemplate->Folders(), FTemplate->CurrentName()),
                 &TfrmMain::TemplateMenuClick);
}

void TfrmMain::TemplateMenuClick(Gtk::RadioMenuItem&, size_t Tag) {
  FTemplate->SetCurrentFolderName(FTemplate->Folders().at(Tag));
  // A template folder that has gone since the start is reported by the pipeline.
  TryOpenFile(CurrentFile(), false);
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
  TryOpenFile(CurrentFile(), false);
}

}  // namespace pevrana
