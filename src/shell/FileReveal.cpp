// The page exporter's "show in file manager": the file manager's D-Bus interface, or the
// containing folder opened with the system's handler when no file manager answers.
#include <gio/gio.h>
#include <glibmm/convert.h>

#include <filesystem>
#include <memory>

#include "shell/CallbackData.h"
#include "shell/GLibOwnership.h"
#include "shell/PageExporter.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// How long the file manager may take to answer, in milliseconds.
constexpr int FileManagerTimeout = 5000;

// Whether a session bus runs; without one, nothing is started to answer.
bool SessionBusRuns() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  return (address != nullptr && *address != '\0') ||
         (runtime != nullptr && fs::exists(fs::path(runtime) / "bus", ignored));
}

}  // namespace

void TPageExporter::Reveal(const std::string& FilePath,
                           std::function<void(const TLaunchResult&)> Failed) {
  std::string uri;
  try {
    uri = Glib::filename_to_uri(FilePath);
  } catch (const Glib::Error& error) {
    Failed({error.code(), error.what()});
    return;
  }
  const TGObjectRef<GDBusConnection> connection(
      SessionBusRuns() ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr);
  if (connection.Object == nullptr) {
    OpenContainingFolder(FilePath, Failed);
    return;
  }
  struct TReveal {
    std::weak_ptr<int> Alive;
    TPageExporter* Exporter;
    std::string File;
    std::function<void(const TLaunchResult&)> Failed;
  };
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri.c_str());
  g_dbus_connection_call(
      connection.Object, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, FileManagerTimeout, nullptr,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        const std::unique_ptr<TReveal> reveal = TakeFromCallback<TReveal>(Data);
        TGErrorOut error;
        const TOwned<GVariant, g_variant_unref> reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(Source), Result, error.Out()));
        if (!reply && !reveal->Alive.expired()) {
          reveal->Exporter->OpenContainingFolder(reveal->File, reveal->Failed);
        }
      },
      ReleaseToCallback(std::make_unique<TReveal>(TReveal{FAlive, this, FilePath, std::move(Failed)})));
}

void TPageExporter::OpenContainingFolder(const std::string& FilePath,
                                         const std::function<void(const TLaunchResult&)>& Failed) {
  const TLaunchResult result =
      FLaunch(Glib::filename_to_uri(fs::path(FilePath).parent_path().string()));
  if (result.Code != 0) Failed(result);
}

}  // namespace pevrana
