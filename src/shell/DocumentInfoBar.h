// The bar above the page that tells the reader something about the shown document: the encoding
// its text was read in, or that its file has gone.
#pragma once

#include <gtkmm.h>

#include <string>

namespace pevrana {

class TDocumentInfoBar {
 public:
  TDocumentInfoBar();
  TDocumentInfoBar(const TDocumentInfoBar&) = delete;
  TDocumentInfoBar& operator=(const TDocumentInfoBar&) = delete;

  // Shows Text as a note (IsWarning false) or a warning; replaces what the bar showed.
  void ShowText(const std::string& Text, bool IsWarning = false);
  // Hides the bar.
  void Clear();

  bool IsShown() const { return FBar.get_visible(); }
  std::string Text() const { return FLabel.get_text(); }
  Gtk::Widget& Widget() { return FBar; }

 private:
  Gtk::InfoBar FBar;
  Gtk::Label FLabel;
};

}  // namespace pevrana
