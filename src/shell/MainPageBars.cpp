// The main window's bars about the page itself: the remote images that wait for the reader's
// choice, the address of the link under the pointer, and a page whose web process ended.
#include <algorithm>

#include "settings/AppSettings.h"
#include "shell/DocumentLink.h"
#include "shell/DocumentBounds.h"
#include "shell/Main.h"
#include "shell/PageSecurity.h"
#include "shell/TextFormat.h"

namespace pevrana {

void TfrmMain::CreatePageBars() {
  pnlMain.pack_start(FRemoteImagesBar.Widget(), Gtk::PACK_SHRINK);
  ovlPage.add_overlay(FLinkStatus.Widget());
  ovlPage.set_overlay_pass_through(FLinkStatus.Widget(), true);
  brwMain->OnLinkHovered = [this](const std::string& Uri) { LinkHovered(Uri); };
  brwMain->OnWebProcessTerminated = [this](bool OutOfMemory) { WebProcessTerminated(OutOfMemory); };
  // The document's content stays in its place; the viewer's own formulas carry the mark, which is
  // drawn once for the run (a new sheet for every page would make the browser restyle the page it
  // is leaving) and which no page keeps: a saved page leaves it out.
  const std::string ownMark = NewScriptNonce();
  brwMain->SetDocumentBounds(DocumentBoundsSheet(ownMark), ownMark);
}

bool TfrmMain::RemoteImagesAllowed() const {
  if (CurrentFile().empty()) return FSettings->GetLoadRemoteImages();
  if (std::find(FRemoteImageChoices.begin(), FRemoteImageChoices.end(), CurrentFile()) != FRemoteImageChoices.end()) {
    return true;
  }
  try {
    const std::vector<std::string> allowed = FSettings->GetRemoteImageDocuments();
    return FSettings->GetLoadRemoteImages() ||
           std::find(allowed.begin(), allowed.end(), CurrentFile()) != allowed.end();
  } catch (const std::exception&) {
    return false;  // a settings store that cannot be read lets no image in
  }
}

void TfrmMain::RemoteImagesBlocked() {
  if (FPageRemoteImages || FRemoteImagesBar.IsShown()) return;
  FRemoteImagesBar.ShowAction(
      GetCaption("Main.Info.RemoteImages", "この文書には読み込まれていない Web 上の画像があります。"),
      GetCaption("Main.Button.ShowRemoteImages", "Web 上の画像を表示"), [this] { ShowRemoteImages(); });
}

void TfrmMain::ShowRemoteImages() {
  FRemoteImageChoices.push_back(CurrentFile());
  // A choice that cannot be stored still holds until the viewer ends.
  Guarded([this] { FSettings->AddRemoteImageDocument(CurrentFile()); });
  // The page is made again under a policy that lets the images in, all of them at once.
  Guarded([this] { ShowPage(); });
}

void TfrmMain::LinkHovered(const std::string& Uri) {
  // A link to a file of the document's folder shows the file that a click opens.
  const std::string prefix = std::string(BrowserScheme) + "://" + DocumentFolderHost + "/";
  if (!CurrentFile().empty() && IsGeneratedPageShown()) {
    if (const auto link = LocalLinkOf(Uri, prefix, FolderOf(CurrentFile()))) {
      if (link->Target == TLinkTarget::Document || link->Target == TLinkTarget::OtherFile ||
          link->Target == TLinkTarget::Missing) {
        FLinkStatus.Show(link->Path + (link->Fragment.empty() ? "" : "#" + link->Fragment));
        return;
      }
    }
  }
  FLinkStatus.Show(Uri);
}

void TfrmMain::WebProcessTerminated(bool OutOfMemory) {
  // The view would stay blank without a word: the reader is told and may show the page again.
  FInfoBar.ShowAction(
      OutOfMemory ? GetCaption("Main.Info.PageOutOfMemory",
                               "ページを表示していたプロセスがメモリを使いすぎたため、ページが止まりました。")
                  : GetCaption("Main.Info.PageStopped",
                               "ページを表示していたプロセスが異常終了したか終了させられたため、ページが止まりました。"),
      GetCaption("Main.Button.ShowAgain", "文書をもう一度表示"), [this] { Guarded([this] { ShowPage(); }); },
      true);
}

}  // namespace pevrana
