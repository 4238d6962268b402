// Writing the filled page of a document to a file without opening a window.
#pragma once

#include <ostream>
#include <string>

#include "shell/ViewerStart.h"

namespace pevrana {

// Writes Page (a filled page as the viewer shows it) to OutPath as a page that stands alone
// outside the viewer (see MakeStandalonePage). The file is replaced as a whole or not at all (a
// file already there keeps its content when the write fails). Gives the empty text when the file
// was written, else the reason in words.
std::string WriteStandalonePage(const std::string& OutPath, const std::string& Page,
                                const std::string& AppFolder, const std::string& StyleNonce);

// The message that a page could not be saved to a file, with Reason, in the language's words.
std::string PageNotSavedMessage(const TCaptionOf& Caption, const std::string& Reason);

// Builds the page of FilePath (the Readme of the current language when empty) with the stored
// template, design, language and notation, exactly as the window would show it, and writes it
// to OutPath. Gives 0 on success; otherwise writes a message to Errors and gives 1.

int ExportHtml(const std::string& AppFolder, const std::string& OutPath,
               const std::string& FilePath, std::ostream& Errors);

}  // namespace pevrana
