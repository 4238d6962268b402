#include "shell/Common.h"

#include <gdkmm/display.h>
#include <gtkmm/messagedialog.h>
#include <pangomm/fontfamily.h>
#include <pangomm/fontmap.h>
#include <pangomm/context.h>
#include <gtkmm/label.h>

namespace pevrana {

namespace {

void ShowMessage(Gtk::Window* Parent, const std::string& Text, Gtk::MessageType Type) {
  std::unique_ptr<Gtk::MessageDialog> dialog;
  if (Parent != nullptr) {
    dialog = std::make_unique<Gtk::MessageDialog>(*Parent, Text, false, Type, Gtk::BUTTONS_OK, true);
  } else {
    dialog = std::make_unique<Gtk::MessageDialog>(Text, false, Type, Gtk::BUTTONS_OK, true);
  }
  dialog->set_title("Pevrana");
  dialog->run();
}

}  // namespace

void ShowErrorMessage(Gtk::Window* Parent, const std::string& Text) {
  if (auto display = Gdk::Display::get_default()) {
    display->beep();
  }
  ShowMessage(Parent, Text, Gtk::MESSAGE_ERROR);
}

void ShowInfoMessage(Gtk::Window* Parent, const std::string& Text) {
  if (auto display = Gdk::Display::get_default()) {
    display->beep();
  }
  ShowMessage(Parent, Text, Gtk::MESSAGE_INFO);
}

bool IsFontInstalled(const std::string& Family) {
  Gtk::Label probe;
  const auto context = probe.get_pango_context();
  for (const auto& family : context->list_families()) {
    if (g_ascii_strcasecmp(family->get_name().c_str(), Family.c_str()) == 0) {
      return true;
    }
  }
  return false;
}

std::string GetIconFontName() {
  return IsFontInstalled("Segoe Fluent Icons") ? "Segoe Fluent Icons" : "Segoe MDL2 Assets";
}

std::string MnemonicOf(const std::string& Caption) {
  std::string out;
  for (size_t i = 0; i < Caption.size(); ++i) {
    const char ch = Caption[i];
    if (ch == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (ch == '_') {
      out += "__";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace pevrana
