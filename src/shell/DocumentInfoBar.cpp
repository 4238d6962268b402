// The bar above the page with a message about the shown document; the reader closes it with its
// close button, and the next document clears it.
#include "shell/DocumentInfoBar.h"

namespace pevrana {

TDocumentInfoBar::TDocumentInfoBar() {
  FLabel.set_line_wrap(true);
  FLabel.set_xalign(0.0F);
  FLabel.set_selectable(true);
  if (auto* content = dynamic_cast<Gtk::Container*>(FBar.get_content_area())) content->add(FLabel);
  FBar.set_show_close_button(true);
  FBar.signal_response().connect([this](int) { Clear(); });
  FLabel.show();
  FBar.set_no_show_all(true);
  FBar.hide();
}

void TDocumentInfoBar::ShowText(const std::string& Text, bool IsWarning) {
  FLabel.set_text(Text);
  FBar.set_message_type(IsWarning ? Gtk::MESSAGE_WARNING : Gtk::MESSAGE_INFO);
  FBar.show();
}

void TDocumentInfoBar::Clear() {
  FBar.hide();
  FLabel.set_text({});
}

}  // namespace pevrana
