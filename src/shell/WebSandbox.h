// WebKit's sandbox for the web process: the page's process sees none of the reader's files, since
// everything it shows reaches it through the viewer's own scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace pevrana {

// Why the sandbox cannot start here (no bubblewrap or D-Bus proxy, or bubblewrap cannot make its
// namespaces); empty when it can.
std::string WebSandboxObstacle();

// Turns the sandbox of Context on where it can start, else writes one line to the log saying why
// the page runs without it. Called before Context starts a web process.
void ApplyWebSandbox(WebKitWebContext* Context);

}  // namespace pevrana
