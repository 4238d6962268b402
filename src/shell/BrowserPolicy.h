// The browser policy: the one place that decides where a navigation of the page goes: it stays
// in the view, goes to the system's handler as a web address, or opens a local file as the
// document.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/Common.h"
#include "shell/CustomBrowser.h"
#include "shell/DocumentLink.h"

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

    // The address under which the document's folder is served (such as "pevrana://document/").
    std::string DocumentHostAddress;
    // The folder of the shown document; empty when none is shown.
    std::function<std::string()> DocumentFolder;
    // Opens a document of that folder tree as the current document, at Fragment when it is not
    // empty.
    std::function<void(const std::string& FilePath, const std::string& Fragment)> OpenLinkedDocument;
    // Tells the reader that a link leads to a missing file or out of the folder tree.
    std::function<void(TLinkTarget Target, const std::string& FilePath)> ReportBrokenLink;
    // Asks the reader whether FilePath may go to Program (empty when the system names none) and
    // calls Open when the reader agrees; may ask after the navigation has been settled.
    std::function<void(const std::string& FilePath, const std::string& Program, std::function<void()> Open)>
        ConfirmOpenFile;
    // Tells the reader that a file that runs a program was not handed to the system.
    std::function<void(const std::string& FilePath)> ReportRunnableFile;
    // Tells the reader that a download was refused (a "data:" or "blob:" address).
    std::function<void()> ReportRefusedDownload;
    // The address under which DocumentFolder is served, when it is not DocumentHostAddress but a
    // folder of it ("pevrana://document/~folder/"); other addresses of the host lead out of it.
    std::function<std::string()> FolderAddress;
    // The path of the shown page below DocumentHostAddress ("~folder/docs/" for a document of an
    // opened folder's docs/; empty at the host's root): an address of that path is the page itself.
    std::function<std::string()> PagePath;
    // Whether a file whose name makes it no document is one all the same (a site's page).
    std::function<bool(const std::string& FilePath)> IsBookDocument;
  };

  explicit TBrowserPolicy(THooks Hooks) : FHooks(std::move(Hooks)) {}

  // A navigation of the view: a web address goes to the system when the setting says so, a mail
  // address always, and the navigation is cancelled. Raises the message when the system cannot
  // open it. A link to a file beside the document opens it as the document when it is one;
  // another file goes to the system as well when the setting says so (else the view shows it): a
  // picture at once, a file that runs nothing once the reader agrees, a file that runs a program
  // never; a missing file or one outside the document's folder tree is reported and the
  // navigation cancelled. A "data:" or "blob:" address, which the view would only download, is
  // refused and reported; one of any other scheme than these, the viewer's own and "about:" is
  // refused with a line in the log. Either way the page stays as it was.
  void NavigationStarting(TNavigationStartingArgs& Args) const;
  // A request for a new window: web and mail addresses go to the system, local files open as the
  // document, links to files beside the document are followed as in a navigation; anything else
  // is refused (no window is made for it). Raises the message when the system cannot open a web
  // address.
  void NewWindowRequested(TNewWindowRequestedArgs& Args) const;

 private:
  void OpenWebAddress(const std::string& Uri) const;
  std::optional<TLocalLink> LocalLink(const std::string& Uri) const;
  // Whether the view itself goes on to a link's address: the page's own places, and other files
  // while web addresses stay in the view as well.
  bool ViewShows(const TLocalLink& Link) const;
  // Follows a link to a file beside the document that the view does not show itself.
  void FollowLocalLink(const TLocalLink& Link) const;
  // Hands a file of the folder tree to the system, as far as its kind allows.
  void HandOverFile(const std::string& FilePath) const;

  THooks FHooks;
};

}  // namespace pevrana
