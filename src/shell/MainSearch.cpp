// The main window's Search tab: Ctrl+Shift+F, the tab beside Contents and Files, and a match
// opened with the find bar showing its words.
#include "shell/FilesSidebar.h"
#include "shell/Main.h"
#include "shell/SearchSidebar.h"
#include "text/Utf.h"

namespace pevrana {

void TfrmMain::CreateSearchSidebar() {
  FSearchSidebar = std::make_unique<TSearchSidebar>(
      [this](const std::string& File, int Line, const std::u16string& Words) { OpenSearchMatch(File, Line, Words); },
      search::TIndexOptions{});
  FSearchTabLabel.set_ellipsize(Pango::ELLIPSIZE_END);
  FSearchTabLabel.set_width_chars(1);
  Gtk::Notebook& tabs = FFilesSidebar->Notebook();
  tabs.append_page(FSearchSidebar->Widget(), FSearchTabLabel);
  // Three tabs are wider than a narrow side bar: they scroll.
  tabs.set_scrollable(true);
  FSearchTabLabel.show();
  // The index is brought up to date when the tab is first seen.
  tabs.signal_switch_page().connect([this](Gtk::Widget*, guint Page) {
    if (Page == TFilesSidebar::SearchPage) FSearchSidebar->Shown();
  });
  actSearchFolder = add_action("search-folder", [this] {
    FFilesSidebar->SetPage(TFilesSidebar::SearchPage);
    FSearchSidebar->Shown();
    FSearchSidebar->Entry().grab_focus();
  });
}

void TfrmMain::ShowSearchCaptions() {
  if (!FSearchSidebar) return;
  FSearchTabLabel.set_text(GetCaption("Main.SideBar.Search", "検索"));
  FSearchSidebar->SetCaptions(
      [this](const std::string& Key, const std::string& Default) { return GetCaption(Key, Default); });
}

void TfrmMain::SearchDocumentChanged(const std::string& FilePath) {
  if (FSearchSidebar) FSearchSidebar->DocumentChanged(FilePath);
}

void TfrmMain::OpenSearchMatch(const std::string& File, int Line, const std::u16string& Words) {
  (void)Line;
  const std::string words = Utf16ToUtf8(Words);
  Glib::signal_idle().connect_once([this, File, words] {
    Guarded([&] {
      OpenAtPlace(File, {});
      // The open bar searches the new page again once it is shown.
      FFindBar->Open();
      FFindBar->Entry().set_text(words);
    });
  });
}

}  // namespace pevrana
