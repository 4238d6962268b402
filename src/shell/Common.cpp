// Small helpers the windows share: message boxes, fonts, captions, dialog filters, actions,
// the main loop and the system's handler of addresses.
#include "shell/Common.h"

#include <gdkmm/display.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <gtkmm/filechooser.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/widget.h>
#include <pangomm/context.h>
#include <pangomm/fontfamily.h>
#include <pangomm/fontmap.h>

#include <memory>
#include <vector>

#include "shell/CallbackData.h"
#include "shell/GLibOwnership.h"

namespace pevrana {

namespace {

// "a|b|c" gives a, b and c.
std::vector<std::string> Split(const std::string& Text, char Separator) {
  // The result has at least one part: an empty text gives one empty string, and "a||b" gives "a",
  // "" and "b".
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = Text.find(Separator, start);
    parts.push_back(Text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Blocks in a nested main loop until the reader answers, then destroys the box on return. Text is
// passed as plain text, not markup, so "<" and "&" in a message appear as they are.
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
  // The label is never shown; it only lends its Pango context, through which the installed
  // families are listed. Names are compared without regard to ASCII case.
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

// "Save && E&xit_1" becomes "Save & E_xit__1": GTK reads a single low line as the access key mark,
// so a literal one has to be doubled.
std::string MnemonicOf(const std::string& Caption) {
  std::string out;
  for (size_t i = 0; i < Caption.size(); ++i) {
    const char ch = Caption[i];
    if (ch == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        out += '&';
        // Steps over the second ampersand, which would otherwise be read as an access key of its
        // own.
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

void SetActionName(Gtk::Widget& Widget, const char* ActionName) {
  gtk_actionable_set_action_name(GTK_ACTIONABLE(Widget.gobj()), ActionName);
}

namespace {

// A file pattern that matches its letters in either case ("*.md" also finds "README.MD").
std::string AnyLetterCase(const std::string& Pattern) {
  std::string out;
  for (const char ch : Pattern) {
    const char lower = g_ascii_tolower(ch);
    const char upper = g_ascii_toupper(ch);
    // Characters without a case, such as "*", "." and digits, are copied; letters become a set, so
    // "*.md" turns into "*.[mM][dD]".
    if (lower == upper) {
      out += ch;
    } else {
      out += std::string("[") + lower + upper + "]";
    }
  }
  return out;
}

}  // namespace

void AddFileFilters(Gtk::FileChooser& Dialog, const std::string& Filter) {
  const std::vector<std::string> parts = Split(Filter, '|');
  // Takes the parts in pairs of name and patterns; a last name without patterns is left out.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(parts[i]);
    for (const std::string& pattern : Split(parts[i + 1], ';')) {
      // As a glob "*.*" would demand a dot and hide files such as "Makefile", hence the plain "*".
      filter->add_pattern(pattern == "*.*" ? "*" : AnyLetterCase(pattern));
    }
    Dialog.add_filter(filter);
  }
}

void PostToMainLoop(std::function<void()> Call) {
  // GLib calls the destroy function when the source goes away, after the single run or if it is
  // removed before running, so the function object is freed either way. The default priority keeps
  // the call from waiting behind idle work.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer Data) -> gboolean {
        (*static_cast<std::function<void()>*>(Data))();
        return G_SOURCE_REMOVE;
      },
      ReleaseToCallback(std::make_unique<std::function<void()>>(std::move(Call))),
      DestroyCallbackData<std::function<void()>>);
}

TLaunchResult LaunchWithSystem(const std::string& Uri) {
  // Callers tell success from failure by Code alone, which is why an error must not come back as
  // 0.
  TGErrorOut error;
  if (g_app_info_launch_default_for_uri(Uri.c_str(), nullptr, error.Out())) return {};
  // A failure without a number still counts as one.
  return {error.Code() != 0 ? error.Code() : -1, error.Message("no application answered")};
}

}  // namespace pevrana
