// The browser policy: the one place that decides where a navigation of the page goes: it stays
// in the view, goes to the system's handler as a web address, or opens a local file as the
// document.
#pragma once

#include <functional>
#include <string>

#include "shell/Common.h"
#include "shell/CustomBrowser.h"

namespace pevrana {

class TBrowserPolicy {
 public:
  struct THooks {
    // Whether web addresses leave the view for the system's browser (the setting).
    std::function<bool()> OpenLinkInBrowser;
    // Hands an address to the system's handler.
    TLaunchUri OpenWebAddress;
    // Opens a local file as the document (after a conversion that runs has finished).
    std::function<void(const std::string& FilePath)> OpenDocument;
    // The message for an address that cannot be opened: the format of "Main.Message.LinkCanNotOpen".
    std::function<std::string()> LinkCanNotOpenFormat;
  };

  explicit TBrowserPolicy(THooks Hooks) : FHooks(std::move(Hooks)) {}

  // A navigation of the view: a web address goes to the system when the setting says so, and the
  // navigation is cancelled. Raises the message when the system cannot open it.
  void NavigationStarting(TNavigationStartingArgs& Args) const;
  // A request for a new window: web addresses go to the system, local files open as the
  // document; anything else is left to the browser. Raises the message when the system cannot
  // open a web address.
  void NewWindowRequested(TNewWindowRequestedArgs& Args) const;

 private:
  void OpenWebAddress(const std::string& Uri) const;

  THooks FHooks;
};

}  // namespace pevrana
