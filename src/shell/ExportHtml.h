// Writing the filled page of a document to a file without opening a window.
#pragma once

#include <ostream>
#include <string>

namespace pevrana {

// Writes Page (a filled page as the viewer shows it) to OutPath as a page that stands alone
// outside the viewer (see MakeStandalonePage). Gives whether the file was written.
bool WriteStandalonePage(const std::string& OutPath, const std::string& Page,
                         const std::string& AppFolder, const std::string& StyleNonce);

// Builds the page of FilePath (the Readme of the current language when empty) with the stored
// template, design, language and notation, exactly as the window would show it, and writes it
// to OutPath. Gives 0 on success; otherwise writes a message to Errors and gives 1.

int ExportHtml(const std::string& AppFolder, const std::string& OutPath,
               const std::string& FilePath, std::ostream& Errors);

}  // namespace pevrana
