// The bar above the page that tells the reader that the page's security policy blocked
// something the document asked for. It shows at most once per document and can be closed.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <string>

namespace pevrana {

class TBlockedNotice {
 public:
  // Page is the widget shown below the bar.
  explicit TBlockedNotice(Gtk::Widget& Page);
  TBlockedNotice(const TBlockedNotice&) = delete;
  TBlockedNotice& operator=(const TBlockedNotice&) = delete;

  // The bar and the page, one above the other.
  Gtk::Widget& Widget() { return FBox; }
  Gtk::InfoBar& Bar() { return FBar; }

  // Another document hides the bar and lets it show again; the same one keeps its state.
  void SetDocument(const std::string& FilePath);
  // Shows the bar with Text unless it has been shown for this document already.
  void Report(const std::string& Text);
  // Reports Text the same way, or changes the text of the bar still shown for this document;
  // Details (the list of what was blocked) shows when the pointer rests on the text.
  void Update(const std::string& Text, const std::string& Details);
  std::string Text() const { return FText.get_text(); }

 private:
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::InfoBar FBar;
  Gtk::Label FText;
  std::string FDocument;
  bool FReported = false;
};

}  // namespace pevrana
