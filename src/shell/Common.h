// Small helpers the windows share: message boxes, the icon font, menu captions, file-dialog
// filters, actions of widgets and opening an address with the system's handler.
#pragma once

#include <functional>
#include <string>

namespace Gtk {
class FileChooser;
class Widget;
class Window;
}  // namespace Gtk

namespace pevrana {

// The error sound, then a modal box with the error icon, the text and one OK button.
void ShowErrorMessage(Gtk::Window* Parent, const std::string& Text);
// The default sound, then a modal box with the information icon.
void ShowInfoMessage(Gtk::Window* Parent, const std::string& Text);

// "Segoe Fluent Icons" when that font is installed, otherwise "Segoe MDL2 Assets".
std::string GetIconFontName();
// Whether a font family of that name is installed.
bool IsFontInstalled(const std::string& Family);

// A caption with "&" access keys as a GTK mnemonic text: "&File" gives "_File", "&&" an ampersand,
// and a low line stays a low line.
std::string MnemonicOf(const std::string& Caption);

// Ties a menu item or tool button to an action ("win.open").
void SetActionName(Gtk::Widget& Widget, const char* ActionName);

// Adds the filters of a "Text|patterns|Text|patterns" list to a file dialog; the patterns of one
// filter are separated by ";", and "*.*" stands for every file.
void AddFileFilters(Gtk::FileChooser& Dialog, const std::string& Filter);

// The outcome of handing an address to the system: Code 0 on success, else the error's number
// and its message.
struct TLaunchResult {
  TLaunchResult(int Code = 0, std::string Reason = {}) : Code(Code), Reason(std::move(Reason)) {}
  int Code;
  std::string Reason;
};
using TLaunchUri = std::function<TLaunchResult(const std::string& Uri)>;

// Runs Call once on the main loop; safe from any thread.
void PostToMainLoop(std::function<void()> Call);

// Opens Uri with the system's default handler.
TLaunchResult LaunchWithSystem(const std::string& Uri);

}  // namespace pevrana
