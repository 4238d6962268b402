// Where the page's navigations go: the view, the system's browser or a document opening.
#include "shell/BrowserPolicy.h"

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

void TBrowserPolicy::NavigationStarting(TNavigationStartingArgs& Args) const {
  if (FHooks.OpenLinkInBrowser() && IsWebAddress(Args.Uri)) {
    Args.Cancel = true;
    OpenWebAddress(Args.Uri);
  }
}

void TBrowserPolicy::NewWindowRequested(TNewWindowRequestedArgs& Args) const {
  if (IsWebAddressForNewWindow(Args.Uri)) {
    OpenWebAddress(Args.Uri);
    Args.Handled = true;
    return;
  }
  const auto path = LocalPathOfFileUri(Args.Uri);
  if (!path) return;  // the browser's own default applies
  Args.Handled = true;
  FHooks.OpenDocument(*path);
}

}  // namespace pevrana
