// The PDF and PNG exports without a window on the screen.
#pragma once

#include <gtkmm/application.h>

#include <ostream>
#include <string>

namespace pevrana {

// Opens FilePath (the Readme when empty) with the stored settings in a window that is never
// shown, saves its page as PDF (AsPdf) or PNG to OutPath, and gives 0; or writes the message to
// Errors and gives 1. A target that is the document itself is refused. The stored settings stay
// as they were.
int ExportWithoutWindow(const Glib::RefPtr<Gtk::Application>& Application,
                        const std::string& AppFolder, bool AsPdf, const std::string& OutPath,
                        const std::string& FilePath, std::ostream& Errors);

}  // namespace pevrana
