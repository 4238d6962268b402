// Where the page's navigations go: the view, the system's browser or a document opening.
#include "shell/BrowserPolicy.h"

#include <glib.h>
#include <glibmm/convert.h>

#include <stdexcept>

#include "shell/FileHandoff.h"
#include "shell/PageText.h"
#include "shell/TextFormat.h"

namespace pevrana {

namespace {

// The longest part of a refused address written to the log.
constexpr size_t LoggedAddressLength = 120;

// Addresses that stay in the view without going anywhere else: the viewer's own and the empty page.
bool IsViewerAddress(const std::string& Uri) {
  const std::string scheme = SchemeOf(Uri);
  return scheme == BrowserScheme || scheme == "about";
}

void LogRefusedAddress(const std::string& Uri) {
  g_message("Refused a link of the scheme \"%s\": %s", SchemeOf(Uri).c_str(),
            Uri.substr(0, LoggedAddressLength).c_str());
}

}  // namespace

void TBrowserPolicy::OpenWebAddress(const std::string& Uri) const {
  const TLaunchResult result = FHooks.OpenWebAddress(Uri);
  if (result.Code != 0) {
    throw std::runtime_error(FormatError(FHooks.LinkCanNotOpenFormat(), result.Reason, result.Code));
  }
}

std::optional<TLocalLink> TBrowserPolicy::LocalLink(const std::string& Uri) const {
  std::string uri = Uri;
  const std::string folderAddress = FHooks.FolderAddress ? FHooks.FolderAddress() : std::string();
  const std::string& base = folderAddress.empty() ? FHooks.DocumentHostAddress : folderAddress;
  // A ".." beyond the folder stops at the host's root, outside the folder's address.
  if (uri.starts_with(FHooks.DocumentHostAddress) && !uri.starts_with(base)) return TLocalLink{};
  const std::string page = FHooks.PagePath ? FHooks.PagePath() : std::string();
  const std::string pageAddress = FHooks.DocumentHostAddress + page;
  if (!page.empty() && uri.starts_with(pageAddress) &&
      (uri.size() == pageAddress.size() || uri[pageAddress.size()] == '#' || uri[pageAddress.size()] == '?')) {
    uri = base + uri.substr(pageAddress.size());  // a place of the page itself
  }
  std::optional<TLocalLink> link = LocalLinkOf(uri, base, FHooks.DocumentFolder());
  if (link && link->Target == TLinkTarget::OtherFile && FHooks.IsBookDocument && FHooks.IsBookDocument(link->Path)) {
    link->Target = TLinkTarget::Document;
  }
  return link;
}

bool TBrowserPolicy::ViewShows(const TLocalLink& Link) const {
  return Link.Target == TLinkTarget::Page ||
         (Link.Target == TLinkTarget::OtherFile && !FHooks.OpenLinkInBrowser());
}

void TBrowserPolicy::FollowLocalLink(const TLocalLink& Link) const {
  if (ViewShows(Link)) return;
  switch (Link.Target) {
    case TLinkTarget::Document:
      FHooks.OpenLinkedDocument(Link.Path, Link.Fragment);
      break;
    case TLinkTarget::OtherFile:
      HandOverFile(Link.Path);
      break;
    default:
      FHooks.ReportBrokenLink(Link.Target, Link.Path);
      break;
  }
}

void TBrowserPolicy::HandOverFile(const std::string& FilePath) const {
  const TFileHandoffInfo handoff = HandoffOfFile(FilePath);
  switch (handoff.Kind) {
    case TFileHandoff::Picture:
      OpenWebAddress(Glib::filename_to_uri(FilePath));
      break;
    case TFileHandoff::Ask:
      FHooks.ConfirmOpenFile(FilePath, handoff.Program,
                             [this, FilePath] { OpenWebAddress(Glib::filename_to_uri(FilePath)); });
      break;
    case TFileHandoff::Runnable:
      g_message("Refused to hand a file that runs a program (%s) to the system: %s",
                handoff.ContentType.c_str(), FilePath.c_str());
      FHooks.ReportRunnableFile(FilePath);
      break;
  }
}

void TBrowserPolicy::NavigationStarting(TNavigationStartingArgs& Args) const {
  if (IsSystemAddress(Args.Uri)) {
    if (!IsWebAddress(Args.Uri) || FHooks.OpenLinkInBrowser()) {
      Args.Cancel = true;
      OpenWebAddress(Args.Uri);
    }
    return;
  }
  if (!IsViewerAddress(Args.Uri)) {
    Args.Cancel = true;  // no error page takes the document's place
    LogRefusedAddress(Args.Uri);
    const std::string scheme = SchemeOf(Args.Uri);
    if (scheme == "data" || scheme == "blob") FHooks.ReportRefusedDownload();
    return;
  }
  if (const auto link = LocalLink(Args.Uri)) {
    // Cancelled before anything that may raise, so that the view stays on the document.
    Args.Cancel = !ViewShows(*link);
    FollowLocalLink(*link);
  }
}

void TBrowserPolicy::NewWindowRequested(TNewWindowRequestedArgs& Args) const {
  if (IsWebAddressForNewWindow(Args.Uri) || SchemeOf(Args.Uri) == "mailto") {
    OpenWebAddress(Args.Uri);
    Args.Handled = true;
    return;
  }
  if (const auto link = LocalLink(Args.Uri)) {
    Args.Handled = true;  // no second view is made for it
    FollowLocalLink(*link);
    return;
  }
  const auto path = LocalPathOfFileUri(Args.Uri);
  Args.Handled = true;
  if (!path) {
    LogRefusedAddress(Args.Uri);
    return;
  }
  FHooks.OpenDocument(*path);
}

}  // namespace pevrana
