// The watcher of a folder's tree.
#include "shell/folder/FolderWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace pevrana {

namespace {

constexpr int PollMilliseconds = 100;
constexpr uint32_t EntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

TFolderWatcher::TFolderWatcher(std::function<void()> Changed)
    : FChanged(std::move(Changed)), FDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (FDescriptor >= 0) FThread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TFolderWatcher::~TFolderWatcher() {
  if (FThread.joinable()) {
    FThread.request_stop();
    FThread.join();
  }
  if (FDescriptor >= 0) close(FDescriptor);
}

int TFolderWatcher::Watch(const std::filesystem::path& Folder) {
  if (FDescriptor < 0) return EBADF;
  return inotify_add_watch(FDescriptor, Folder.c_str(), EntryEvents | IN_ONLYDIR) < 0 ? errno : 0;
}

void TFolderWatcher::Run(std::stop_token Stop) {
  alignas(inotify_event) char buffer[16 * 1024];
  bool pending = false;
  while (!Stop.stop_requested()) {
    pollfd descriptor{FDescriptor, POLLIN, 0};
    const int ready = poll(&descriptor, 1, PollMilliseconds);
    if (ready > 0) {
      // Drained whole: what it says is only that something changed.
      while (read(FDescriptor, buffer, sizeof buffer) > 0) {
        pending = true;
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
