// The main window's side of a page that arrives in patches: it answers the page's requests for
// them, shows a bar while a big page streams in, and holds exports and printing until the page
// is complete.
#include <cmath>

#include "shell/Main.h"

namespace pevrana {

namespace {

constexpr int PercentScale = 100;

}  // namespace

void TfrmMain::CreatePageProgress() {
  prgPage.set_show_text(true);
  prgPage.set_no_show_all(true);
  prgPage.hide();
  pnlMain.pack_start(prgPage, Gtk::PACK_SHRINK);
}

std::string TfrmMain::AnswerPage(const std::string& Json) {
  std::string answer = FPagePatches.Answer(Json);
  ShowPageProgress();
  return answer;
}

void TfrmMain::ShowPageProgress() {
  if (FPagePatches.Streaming()) {
    const double fraction = FPagePatches.Progress();
    prgPage.set_fraction(fraction);
    prgPage.set_text(GetCaption("Main.Page.Loading", "ページを読み込んでいます…") + " " +
                     std::to_string(static_cast<int>(std::lround(fraction * PercentScale))) + " %");
    prgPage.show();
    return;
  }
  prgPage.hide();
  if (FPagePatches.Complete()) {
    RunWhenPageComplete();
  }
}

bool TfrmMain::IsPageLoading() const { return prgPage.get_visible(); }

void TfrmMain::WhenPageComplete(std::function<void()> Step) {
  FPageCompleteSteps.push_back(std::move(Step));
  if (FPagePatches.Complete() || !IsGeneratedPageShown()) {
    RunWhenPageComplete();
  }
}

void TfrmMain::RunWhenPageComplete() {
  if (FPageCompleteSteps.empty()) return;
  // Run from the main loop: the request that completed the page is still being answered.
  Glib::signal_idle().connect_once([this, steps = std::move(FPageCompleteSteps)] {
    for (const auto& step : steps) Guarded(step);
  });
  FPageCompleteSteps.clear();
}

}  // namespace pevrana
