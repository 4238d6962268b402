// The main window's find in the page and zoom: their commands, menu entries and captions, the
// page area that holds the find bar and the zoom's level, and the stored zoom.
#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "shell/Main.h"

namespace pevrana {

void TfrmMain::CreateFindZoomActions() {
  actFind = add_action("find", [this] { FFindBar->Open(); });
  actFindNext = add_action("find-next", [this] { FFindBar->FindNext(); });
  actFindPrevious = add_action("find-previous", [this] { FFindBar->FindPrevious(); });
  // Only while the bar is open, so that Esc reaches the page otherwise.
  actFindClose = add_action("find-close", [this] { FFindBar->Close(); });
  actFindClose->set_enabled(false);
  actZoomIn = add_action("zoom-in", [this] { FZoom->ZoomIn(); });
  actZoomOut = add_action("zoom-out", [this] { FZoom->ZoomOut(); });
  actZoomReset = add_action("zoom-reset", [this] { FZoom->Reset(); });
}

void TfrmMain::AppendFindZoomMenu() {
  const auto append = [this](Gtk::MenuItem& Item, const char* Action) {
    // A separator with a label would show as an empty row instead of a thin line.
    if (dynamic_cast<Gtk::SeparatorMenuItem*>(&Item) == nullptr) Item.set_use_underline(true);
    if (Action != nullptr) SetActionName(Item, Action);
    mnuView.append(Item);
  };
  append(mniViewSeparator, nullptr);
  append(mniViewFind, "win.find");
  append(mniViewFindNext, "win.find-next");
  append(mniViewFindPrevious, "win.find-previous");
  append(mniViewSeparator2, nullptr);
  append(mniViewZoomIn, "win.zoom-in");
  append(mniViewZoomOut, "win.zoom-out");
  append(mniViewZoomReset, "win.zoom-reset");
}

void TfrmMain::ShowFindZoomCaptions() {
  const auto caption = [this](const std::string& Key, const std::string& Default) {
    return GetCaption(Key, Default);
  };
  if (FFindBar) FFindBar->SetCaptions(caption);
  if (FZoom) FZoom->SetLevelFormat(GetCaption("Zoom.Level", "%d%"));
  ShowEncodingCaptions();
}

Gtk::Widget& TfrmMain::CreatePageArea(Gtk::Widget& Page) {
  FFindBar = std::make_unique<TFindBar>(*brwMain);
  FFindBar->OnOpenChanged = [this](bool Open) { actFindClose->set_enabled(Open); };
  FZoom = std::make_unique<TPageZoom>(*brwMain, [this](int Percent) {
    Guarded([this, Percent] { FSettings->SetZoom(Percent); });
  });
  ovlPage.add(Page);
  ovlPage.add_overlay(FZoom->Indicator());
  ovlPage.set_overlay_pass_through(FZoom->Indicator(), true);
  pnlPage.pack_start(FFindBar->Widget(), Gtk::PACK_SHRINK);
  pnlPage.pack_start(ovlPage, Gtk::PACK_EXPAND_WIDGET);
  pnlPage.show_all();
  return pnlPage;
}

void TfrmMain::RestoreZoom() { FZoom->Apply(FSettings->GetZoom()); }

}  // namespace pevrana
