// The page exporter: saves the shown page as PDF or PNG, prints it, and shows the document's
// file in the file manager.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Common.h"
#include "shell/pdf/PdfNavigation.h"

namespace Gtk {
class Window;
}

namespace pevrana {

class TAppSettings;
class TCustomBrowser;

// Called when an export has ended: the empty text on success, else the message for the user.
using TExportDone = std::function<void(const std::string& Error)>;

class TPageExporter {
 public:
  // Launch opens an address with the system's handler (the fallback of Reveal).
  TPageExporter(TCustomBrowser& Browser, const TAppSettings& Settings, TLaunchUri Launch);
  // Exports still running then end without calling their Done.
  ~TPageExporter();
  TPageExporter(const TPageExporter&) = delete;
  TPageExporter& operator=(const TPageExporter&) = delete;

  // Saves the page as PDF to Target with the header, footer and orientation of the settings;
  // DocumentFile gives the file name the header or footer may show. The PDF's outline has an
  // entry for each of Headings (as the contents list shows them), its links work, and its title
  // is DocumentTitle, else the first heading, else the file name.
  void SavePdf(const std::string& Target, const std::string& DocumentFile, const std::string& DocumentTitle,
               std::vector<TOutlineHeading> Headings, TExportDone Done);
  // Captures the whole page, however long, as one PNG image to Target.
  void SavePng(const std::string& Target, TExportDone Done);
  // Runs the print dialog over Parent; a failure of the printing goes to Failed.
  void Print(Gtk::Window& Parent, TExportDone Failed);
  // Shows FilePath in the file manager; when none answers, opens its folder with the system's
  // handler. A failure of that goes to Failed.
  void Reveal(const std::string& FilePath, std::function<void(const TLaunchResult&)> Failed);

  // Gives the shown document's content as the reader sees it (see ShownContentScript), or
  // nothing when the view shows no document; Done is not called once the exporter is gone.
  void ReadShownContent(std::function<void(std::optional<std::string> Html)> Done);

  // Calls Done once the diagrams that the page has begun to draw are drawn (or have failed), so
  // that an export holds them; not called once the exporter is gone.
  void WhenDrawn(std::function<void()> Done);

  // A PNG capture in progress.
  struct TPngJob;

 private:
  void CaptureWholePage(std::shared_ptr<TPngJob> Job);
  void CapturePageTiles(std::shared_ptr<TPngJob> Job);
  void CaptureNextTile(std::shared_ptr<TPngJob> Job);
  void SnapshotTile(std::shared_ptr<TPngJob> Job, int Top);
  static void SaveCapturedPng(const std::shared_ptr<TPngJob>& Job, const std::string& Error);
  void OpenContainingFolder(const std::string& FilePath,
                            const std::function<void(const TLaunchResult&)>& Failed);

  TCustomBrowser& FBrowser;
  const TAppSettings& FSettings;
  TLaunchUri FLaunch;
  // Jobs hold only a weak reference to this; it tells them whether the exporter still exists.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

}  // namespace pevrana
