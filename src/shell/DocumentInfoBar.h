// The bar above the page that tells the reader something about the shown document: the encoding
// its text was read in, or that its file has gone; a note may offer one thing to do about it.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace pevrana {

class TDocumentInfoBar {
 public:
  TDocumentInfoBar();
  TDocumentInfoBar(const TDocumentInfoBar&) = delete;
  TDocumentInfoBar& operator=(const TDocumentInfoBar&) = delete;

  // Shows Text as a note (IsWarning false) or a warning; replaces what the bar showed.
  void ShowText(const std::string& Text, bool IsWarning = false);
  // Shows Text with a button captioned Caption that hides the bar and runs Action.
  void ShowAction(const std::string& Text, const std::string& Caption, std::function<void()> Action,
                  bool IsWarning = false);
  // Hides the bar.
  void Clear();

  bool IsShown() const { return FBar.get_visible(); }
  std::string Text() const { return FLabel.get_text(); }
  Gtk::Widget& Widget() { return FBar; }
  // The button of the note shown with ShowAction (hidden otherwise).
  Gtk::Button& ActionButton() { return *FActionButton; }

 private:
  static constexpr int ActionResponse = 1;
  Gtk::InfoBar FBar;
  Gtk::Label FLabel;
  Gtk::Button* FActionButton = nullptr;  // owned by the bar
  std::function<void()> FAction;
};

}  // namespace pevrana
