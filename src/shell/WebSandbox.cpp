// Deciding whether WebKit's sandbox can start before the web context asks for it: WebKit ends
// the program when bubblewrap fails, so a machine that cannot run it (a container without user
// namespaces, a system that forbids them) gets no sandbox and a line in the log instead.
#include "shell/WebSandbox.h"

#include "shell/GLibOwnership.h"

namespace pevrana {

namespace {

// The programs WebKit starts the sandboxed process with.
constexpr const char* SandboxPrograms[] = {"bwrap", "xdg-dbus-proxy"};

// Whether bubblewrap can make the namespaces of a sandbox here: it is tried once with all of
// them, which takes a few milliseconds.
bool BubblewrapWorks() {
  const char* const arguments[] = {"bwrap", "--die-with-parent", "--unshare-all", "--ro-bind", "/", "/",
                                   "true", nullptr};
  gint status = 0;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(arguments), nullptr, flags, nullptr, nullptr, nullptr,
                    nullptr, &status, nullptr)) {
    return false;
  }
  return g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

std::string WebSandboxObstacle() {
  for (const char* program : SandboxPrograms) {
    const TGCharPtr path(g_find_program_in_path(program));
    if (!path) return std::string(program) + " is not installed";
  }
  if (!BubblewrapWorks()) return "bubblewrap cannot make a sandbox here (no user namespaces)";
  return {};
}

void ApplyWebSandbox(WebKitWebContext* Context) {
  const std::string obstacle = WebSandboxObstacle();
  if (!obstacle.empty()) {
    g_message("The page runs without WebKit's sandbox: %s", obstacle.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(Context, TRUE);
}

}  // namespace pevrana
