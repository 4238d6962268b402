// Small helpers the windows share: the error and information boxes and the icon font.
#pragma once

#include <string>

namespace Gtk {
class Window;
}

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

}  // namespace pevrana
