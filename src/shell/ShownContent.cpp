// Reading the shown document back from the page, as the reader sees it.
#include "shell/CustomBrowser.h"
#include "shell/PageExporter.h"
#include "shell/PageLibraries.h"

namespace pevrana {

// Puts questions to the page by script and hands the answers to Done later, from the browser's
// callback. Each callback holds only a weak pointer to FAlive, so an answer that arrives after
// FAlive is released is dropped and Done is not called.
void TPageExporter::ReadShownContent(std::function<void(std::optional<std::string> Html)> Done) {
  std::weak_ptr<int> alive = FAlive;
  FBrowser.EvaluateScript(std::string(ShownContentScript),
                          [alive, Done = std::move(Done)](std::optional<std::string> Json, const std::string&) {
                            if (alive.expired()) return;
                            Done(Json ? StringOfScriptResult(*Json) : std::nullopt);
                          });
}

void TPageExporter::WhenDrawn(std::function<void()> Done) {
  std::weak_ptr<int> alive = FAlive;
  // A page that does not define the function has no diagrams to wait for and answers true.
  FBrowser.CallViewerFunction("return window.pevranaDiagramsDrawn ? window.pevranaDiagramsDrawn() : true;",
                              [alive, Done = std::move(Done)] {
                                if (!alive.expired()) Done();
                              });
}

}  // namespace pevrana
