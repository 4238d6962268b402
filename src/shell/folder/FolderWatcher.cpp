// The watcher of a folder's tree.
#include "shell/folder/FolderWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "shell/folder/DocumentNames.h"

namespace pevrana {

namespace {

// Turns inotify events into one call for each burst of changes. Run drains the descriptor, notes
// whether anything relevant came, and calls FChanged once a poll passes with no event. Events at
// 0, 60 and 120 ms thus give one call at about 220 ms. The same interval bounds how long an idle
// thread takes to notice a stop.
constexpr int PollMilliseconds = 100;
constexpr uint32_t EntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// Nonblocking, so that the draining read in Run ends when the queue is empty instead of hanging
// there.
TFolderWatcher::TFolderWatcher(std::function<void()> Changed)
    : FChanged(std::move(Changed)), FDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (FDescriptor >= 0) FThread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TFolderWatcher::~TFolderWatcher() {
  if (FThread.joinable()) {
    FThread.request_stop();
    // Joined by hand because Run uses the descriptor: the jthread member would join only after
    // this body had closed it.
    FThread.join();
  }
  if (FDescriptor >= 0) close(FDescriptor);
}

int TFolderWatcher::Watch(const std::filesystem::path& Folder) {
  if (FDescriptor < 0) return EBADF;
  // IN_ONLYDIR makes a path that is no folder fail with ENOTDIR.
  return inotify_add_watch(FDescriptor, Folder.c_str(), EntryEvents | IN_ONLYDIR) < 0 ? errno : 0;
}

void TFolderWatcher::Run(std::stop_token Stop) {
  alignas(inotify_event) char buffer[16 * 1024];
  bool pending = false;
  while (!Stop.stop_requested()) {
    pollfd descriptor{FDescriptor, POLLIN, 0};
    const int ready = poll(&descriptor, 1, PollMilliseconds);
    if (ready > 0) {
      // Drained whole; only documents and folders count (not an editor's temporary files).
      ssize_t length = 0;
      while ((length = read(FDescriptor, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          // The name is padded with zero bytes up to len, so it is read as a C string; events
          // about the watched folder itself carry none.
          const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
          if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_ISDIR)) != 0 ||
              (!IsLeftOut(name) && IsDocumentName(name))) {
            pending = true;
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      continue;  // a burst goes on while events keep arriving within the poll's time
    }
    if (ready == 0 && pending) {
      pending = false;
      FChanged();
    }
  }
}

}  // namespace pevrana
