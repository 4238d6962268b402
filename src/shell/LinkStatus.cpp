#include "shell/LinkStatus.h"

namespace pevrana {

namespace {

constexpr int Padding = 4;

}  // namespace

TLinkStatus::TLinkStatus() {
  // The whole address shows, broken over lines where it is long: its end is where it leads.
  FLabel.set_line_wrap(true);
  FLabel.set_line_wrap_mode(Pango::WRAP_CHAR);
  FLabel.set_xalign(0.0F);
  FLabel.set_margin_left(Padding);
  FLabel.set_margin_right(Padding);
  FLabel.set_margin_top(Padding / 2);
  FLabel.set_margin_bottom(Padding / 2);
  FLabel.show();
  FFrame.add(FLabel);
  FFrame.get_style_context()->add_class("app-notification");
  FFrame.set_halign(Gtk::ALIGN_START);
  FFrame.set_valign(Gtk::ALIGN_END);
  FFrame.set_no_show_all(true);
  FFrame.hide();
}

void TLinkStatus::Show(const std::string& Address) {
  if (Address.empty()) {
    FFrame.hide();
    FLabel.set_text({});
    return;
  }
  FLabel.set_text(Address);
  FFrame.show();
}

}  // namespace pevrana
