// Where the page's navigations go: the view, the system's browser or a document opening.
#include "shell/BrowserPolicy.h"

#include <glibmm/convert.h>

#include <stdexcept>

#include "shell/PageText.h"
#include "shell/TextFormat.h"

namespace pevrana {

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
      OpenWebAddress(Glib::filename_to_uri(Link.Path));
      break;
    default:
      FHooks.ReportBrokenLink(Link.Target, Link.Path);
      break;
  }
}

void TBrowserPolicy::NavigationStarting(TNavigationStartingArgs& Args) const {
  if (FHooks.OpenLinkInBrowser() && IsWebAddress(Args.Uri)) {
    Args.Cancel = true;
    OpenWebAddress(Args.Uri);
    return;
  }
  if (const auto link = LocalLink(Args.Uri)) {
    // Cancelled before anything that may raise, so that the view stays on the document.
    Args.Cancel = !ViewShows(*link);
    FollowLocalLink(*link);
  }
}

void TBrowserPolicy::NewWindowRequested(TNewWindowRequestedArgs& Args) const {
  if (IsWebAddressForNewWindow(Args.Uri)) {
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
  if (!path) return;  // the browser's own default applies
  Args.Handled = true;
  FHooks.OpenDocument(*path);
}

}  // namespace pevrana
