#include "shell/FileChangeNotification.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace pevrana {

namespace {

constexpr int WaitMs = 100;
// The events that show a writer done with the file: closed after writing, or moved into place.
constexpr uint32_t WrittenMask = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr size_t EventBufferSize = 4096;

// File-name changes, folder-name changes and writes in the folder, and the folder itself going.
constexpr uint32_t WatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                               IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

// The queued notification, shared with the calls posted to the main thread so that a call that
// runs after the watcher is gone finds nothing to do.
struct TFileChangeNotification::THandOver {
  enum class TState { Idle, Queued, Running, Done };

  std::mutex Lock;
  std::condition_variable Changed;
  TState State = TState::Idle;
  std::function<void()> Call;
  std::exception_ptr Error;
  bool Finished = false;

  // Runs the queued call, if there is one. Main thread only.
  void RunPending() {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (State != TState::Queued) return;
      State = TState::Running;
      call = std::move(Call);
      Call = nullptr;
    }
    std::exception_ptr error;
    try {
      call();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> guard(Lock);
      State = TState::Done;
      Error = error;
    }
    Changed.notify_all();
  }
};

TFileChangeNotification::TFileChangeNotification(TFileChangeNotificationProc FileChangeNotificationProc,
                                                 TPostToMainThread PostToMainThread)
    : FFileChangeNotificationProc(std::move(FileChangeNotificationProc)),
      FPostToMainThread(std::move(PostToMainThread)),
      FHandOver(std::make_shared<THandOver>()) {
  FWakeHandle = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // without it, termination waits out a poll
}

TFileChangeNotification::~TFileChangeNotification() {
  Terminate();
  if (FThread.joinable()) {
    std::unique_lock<std::mutex> lock(FHandOver->Lock);
    while (!FHandOver->Finished) {
      if (FHandOver->State == THandOver::TState::Queued) {
        lock.unlock();
        FHandOver->RunPending();
        lock.lock();
        continue;
      }
      FHandOver->Changed.wait(lock);
    }
    lock.unlock();
    FThread.join();
  }
  CloseChangeHandle();
  if (FWakeHandle >= 0) close(FWakeHandle);
}

bool TFileChangeNotification::SetNotifyFile(const std::string& FilePath) {
  CloseChangeHandle();
  const std::string folder = FilePath.substr(0, FilePath.rfind('/') + 1);
  const int handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (handle < 0) {
    FLastErrorCode = errno;
    return false;
  }
  if (inotify_add_watch(handle, folder.c_str(), WatchMask) < 0) {
    FLastErrorCode = errno;
    close(handle);
    return false;
  }
  FChangeHandle = handle;
  FUpdateStamp = GetFileStamp(FilePath);
  FNotifyFile = FilePath;
  FNotifyName = FilePath.substr(folder.size());
  return true;
}

void TFileChangeNotification::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Execute(); });
}

void TFileChangeNotification::Terminate() {
  {
    std::lock_guard<std::mutex> guard(FHandOver->Lock);
    FTerminated = true;
  }
  FHandOver->Changed.notify_all();
  if (FWakeHandle >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FWakeHandle, &one, sizeof one);
  }
}

bool TFileChangeNotification::PauseUnlessTerminated(std::chrono::milliseconds Duration) const {
  if (FWakeHandle < 0) {
    std::this_thread::sleep_for(Duration);
  } else {
    pollfd wake{FWakeHandle, POLLIN, 0};
    poll(&wake, 1, static_cast<int>(Duration.count()));
  }
  return !FTerminated;
}

bool TFileChangeNotification::PauseAfterSignal() {
  using namespace std::chrono;
  const auto first = FPause.Now();
  auto end = first + FPause.AfterSignal;
  bool hinted = false;
  for (;;) {
    const TWriterEvents events = TakeEvents();
    if (events.Done && !hinted && FWrittenProc) {
      hinted = true;
      try {
        FPostToMainThread([proc = FWrittenProc, file = FNotifyFile] { proc(file); });
      } catch (...) {
        // Only a hint: the notification after the pause still comes.
      }
    }
    if (events.Writing) end = std::min(first + FPause.Longest, FPause.Now() + FPause.AfterSignal);
    // Not longer than the pause itself at a time, for a clock that does not keep pace with this
    // thread's waiting.
    const auto left = std::min(ceil<milliseconds>(end - FPause.Now()), FPause.AfterSignal);
    if (left <= milliseconds(0)) return true;
    // Events that arrive from here on are taken in the next round, or signal the handle again.
    pollfd handles[] = {{FChangeHandle, POLLIN, 0}, {FWakeHandle, POLLIN, 0}};
    poll(handles, FWakeHandle >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (FTerminated) return false;
  }
}

TFileChangeNotification::TWriterEvents TFileChangeNotification::TakeEvents() {
  TWriterEvents seen;
  alignas(inotify_event) char events[EventBufferSize];
  ssize_t length = 0;
  while ((length = read(FChangeHandle, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && FNotifyName == event->name) {
        if ((event->mask & WrittenMask) != 0) {
          seen.Done = true;
          seen.Writing = false;
        } else if ((event->mask & IN_MODIFY) != 0) {
          seen.Writing = true;
        }
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return seen;
}

bool TFileChangeNotification::Finished() const {
  std::lock_guard<std::mutex> guard(FHandOver->Lock);
  return FHandOver->Finished;
}

void TFileChangeNotification::Execute() {
  while (!FTerminated) {
    pollfd handles[] = {{FChangeHandle, POLLIN, 0}, {FWakeHandle, POLLIN, 0}};
    const pollfd& signal = handles[0];
    const int ready = poll(handles, FWakeHandle >= 0 ? 2 : 1, WaitMs);
    if (FTerminated) break;
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0 || (signal.revents & POLLIN) == 0) {
      // The handle is unusable; keep to the 100 ms rhythm so that termination is still seen.
      PauseUnlessTerminated(std::chrono::milliseconds(WaitMs));
      continue;
    }
    // The writer gets its pause before the file is looked at, so that the signals of one save
    // (truncation, each write, closing) come to one look at the finished file.
    if (!PauseAfterSignal()) break;
    const TFileStamp stamp = GetFileStamp(FNotifyFile);
    if (stamp != FUpdateStamp || !stamp.Exists()) {
      FUpdateStamp = stamp;
      if (!DoNotify()) break;
    }
  }
  CloseChangeHandle();
  {
    std::lock_guard<std::mutex> guard(FHandOver->Lock);
    FHandOver->Finished = true;
  }
  FHandOver->Changed.notify_all();
}

TFileChangeNotification::TFileStamp TFileChangeNotification::GetFileStamp(const std::string& FilePath) {
  constexpr int64_t NanosecondsPerSecond = 1000000000;
  struct stat status {};
  if (stat(FilePath.c_str(), &status) != 0) return {};
  return {static_cast<int64_t>(status.st_mtim.tv_sec) * NanosecondsPerSecond + status.st_mtim.tv_nsec,
          static_cast<int64_t>(status.st_size), static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino)};
}

bool TFileChangeNotification::DoNotify() {
  using TState = THandOver::TState;
  const std::shared_ptr<THandOver> handOver = FHandOver;
  {
    std::lock_guard<std::mutex> guard(handOver->Lock);
    handOver->State = TState::Queued;
    handOver->Call = [proc = FFileChangeNotificationProc, file = FNotifyFile] { proc(file); };
    handOver->Error = nullptr;
  }
  handOver->Changed.notify_all();
  try {
    FPostToMainThread([handOver] { handOver->RunPending(); });
  } catch (...) {
    // The main thread cannot be reached; the destructor can still run the call.
  }
  std::unique_lock<std::mutex> lock(handOver->Lock);
  // A call that is running while termination is requested may be the one destroying this watcher:
  // it cannot finish before this thread has ended, so do not wait for it then.
  handOver->Changed.wait(lock, [&] {
    return handOver->State == TState::Done || (handOver->State == TState::Running && FTerminated);
  });
  if (handOver->State != TState::Done) return false;
  handOver->State = TState::Idle;
  return handOver->Error == nullptr;
}

void TFileChangeNotification::CloseChangeHandle() {
  if (FChangeHandle >= 0) close(FChangeHandle);
  FChangeHandle = -1;
}

}  // namespace pevrana
