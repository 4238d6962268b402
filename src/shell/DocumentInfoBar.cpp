// The bar above the page with a message about the shown document; the reader closes it with its
// close button, and the next document clears it.
#include "shell/DocumentInfoBar.h"

#include "shell/Announce.h"

namespace pevrana {

TDocumentInfoBar::TDocumentInfoBar() {
  FLabel.set_line_wrap(true);
  FLabel.set_xalign(0.0F);
  FLabel.set_selectable(true);
  if (auto* content = dynamic_cast<Gtk::Container*>(FBar.get_content_area())) content->add(FLabel);
  FBar.set_show_close_button(true);
  FActionButton = FBar.add_button("", ActionResponse);
  FActionButton->set_no_show_all(true);
  FActionButton->hide();
  FBar.signal_response().connect([this](int Response) {
    // The action may show the bar again, so it runs once the bar has been cleared.
    std::function<void()> action = Response == ActionResponse ? FAction : nullptr;
    Clear();
    if (action) action();
  });
  FLabel.show();
  FBar.set_no_show_all(true);
  FBar.hide();
}

void TDocumentInfoBar::ShowText(const std::string& Text, bool IsWarning) {
  FAction = nullptr;
  FActionButton->hide();
  FLabel.set_text(Text);
  FBar.set_message_type(IsWarning ? Gtk::MESSAGE_WARNING : Gtk::MESSAGE_INFO);
  FBar.show();
  Announce(FLabel);
}

void TDocumentInfoBar::ShowAction(const std::string& Text, const std::string& Caption,
                                  std::function<void()> Action, bool IsWarning) {
  ShowText(Text, IsWarning);
  FAction = std::move(Action);
  FActionButton->set_label(Caption);
  FActionButton->show();
}

void TDocumentInfoBar::Clear() {
  FBar.hide();
  FLabel.set_text({});
  FAction = nullptr;
  FActionButton->hide();
}

}  // namespace pevrana
