// The line at the bottom of the page that shows the full address of the link under the pointer,
// as browsers do, so that the reader knows where a click leads before clicking.
#pragma once

#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <string>

namespace pevrana {

class TLinkStatus {
 public:
  TLinkStatus();
  TLinkStatus(const TLinkStatus&) = delete;
  TLinkStatus& operator=(const TLinkStatus&) = delete;

  // Shows Address (hides the line for the empty text).
  void Show(const std::string& Address);

  bool IsShown() const { return FFrame.get_visible(); }
  std::string Text() const { return FLabel.get_text(); }
  // The widget to lay over the bottom of the page; it lets the pointer through.
  Gtk::Widget& Widget() { return FFrame; }

 private:
  Gtk::Frame FFrame;
  Gtk::Label FLabel;
};

}  // namespace pevrana
