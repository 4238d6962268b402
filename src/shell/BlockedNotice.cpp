/*
 * Stacks an info bar on top of the page widget and remembers, per document path, whether the bar
 * has already opened. A new path in SetDocument clears that memory, Report opens the bar once, and
 * Update goes through Report first and afterwards only refreshes what is there.
 */
#include "shell/BlockedNotice.h"

#include "shell/Announce.h"

namespace pevrana {

TBlockedNotice::TBlockedNotice(Gtk::Widget& Page) {
  FText.set_xalign(0);
  FText.set_line_wrap(true);
  FText.show();
  FBar.set_message_type(Gtk::MESSAGE_WARNING);
  FBar.set_show_close_button(true);
  dynamic_cast<Gtk::Container&>(*FBar.get_content_area()).add(FText);
  FBar.signal_response().connect([this](int) { FBar.hide(); });
  // Showing the window shows its children; the bar waits for a report.
  FBar.set_no_show_all(true);
  FBox.pack_start(FBar, Gtk::PACK_SHRINK);
  FBox.pack_start(Page, Gtk::PACK_EXPAND_WIDGET);
}

void TBlockedNotice::SetDocument(const std::string& FilePath) {
  if (FilePath == FDocument) {
    return;
  }
  FDocument = FilePath;
  FReported = false;
  FBar.hide();
}

void TBlockedNotice::Report(const std::string& Text) {
  if (FReported) {
    return;
  }
  FReported = true;
  FText.set_text(Text);
  FBar.show();
  Announce(FText);
}

void TBlockedNotice::Update(const std::string& Text, const std::string& Details) {
  FText.set_tooltip_text(Details);
  // Once the reader has closed the bar, FReported stays true and the bar is hidden, so further
  // updates reach only the tooltip.
  if (!FReported) {
    Report(Text);
  } else if (FBar.get_visible()) {
    FText.set_text(Text);
  }
}

}  // namespace pevrana
