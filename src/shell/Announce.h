// Spoken word of a change: a label whose new text a screen reader reads out at once (the count of
// a search, the zoom's level, the message of a bar), as a notification over the accessibility
// interface.
#pragma once

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <string>

namespace pevrana {

// Has assistive technology read Source's text now; nothing when the text is empty.
void Announce(Gtk::Label& Source);

// Gives Control an accessible name (for a control that shows only an icon, or whose label stands
// apart from it).
// Description, when given, is what the reader hears after the name (the control's hint).
void SetAccessibleName(Gtk::Widget& Control, const std::string& Name, const std::string& Description = {});

// Names the close buttons that a bar (an info bar) draws of its own, which have only an icon.
void NameCloseButtons(Gtk::Widget& Bar, const std::string& Name);

// Labels Control by Label for assistive technology, both ways.
void SetLabelledBy(Gtk::Widget& Control, Gtk::Widget& Label);

}  // namespace pevrana
