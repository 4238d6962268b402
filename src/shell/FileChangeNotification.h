// Follows one document file on disk from a thread of its own and tells the main thread when the
// file has been written to or has gone away.
//
// The thread watches the file's folder (inotify) and passes a change on only when the file is gone
// or differs from what it saw last: another last-write time (earlier or later, as when an older
// copy is put back), another size, or another file under the same name (device and inode). Other
// files of the folder, repeated signals of one save and changes of attributes alone are swallowed.
// After a signal it waits 100 ms, so that the writer can finish, and only then looks at the file:
// the signals of one save (truncation, each write, closing) make one notification. A writer still
// at work then (it wrote within the last 100 ms and has not closed the file since) is waited for,
// up to a second after the first signal, so that a big save is not read half written (SetPause
// gives other lengths, or another clock to time them by). An owner that
// wants to start on the new text early can be told, during that pause, as soon as the writer has
// closed the file or another file has taken its name; the notification still comes after the pause.
//
// The notification is a synchronous hand-over: the thread queues the call, asks the main thread to
// run it, and waits until it has run. The destructor, which runs on the main thread, keeps running
// queued calls while it waits for the thread to end, so the two threads never wait for each other.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pevrana {

// Called on the main thread with the path of the watched file.
using TFileChangeNotificationProc = std::function<void(const std::string& FilePath)>;

// How long the watcher pauses after a signal, and the clock that times the pause.
struct TChangePause {
  std::chrono::milliseconds AfterSignal{100};
  std::chrono::milliseconds Longest{1000};  // for a writer that keeps writing, from the first signal
  // Read after each event of the folder and at least every AfterSignal while the pause lasts.
  std::function<std::chrono::steady_clock::time_point()> Now = [] { return std::chrono::steady_clock::now(); };
};

// Schedules Call to run once on the main thread and returns without waiting for it, for example
// through the main loop's idle queue. Call may run after the watcher is gone; it then does nothing.
using TPostToMainThread = std::function<void(std::function<void()> Call)>;

class TFileChangeNotification {
 public:
  // The thread does not run until Start.
  TFileChangeNotification(TFileChangeNotificationProc FileChangeNotificationProc, TPostToMainThread PostToMainThread);
  // Requests termination, runs any queued notification and waits for the thread to end.
  ~TFileChangeNotification();
  TFileChangeNotification(const TFileChangeNotification&) = delete;
  TFileChangeNotification& operator=(const TFileChangeNotification&) = delete;

  // Starts watching the folder of FilePath (the path up to its last "/"). Called before Start.
  // On failure gives false, and LastErrorCode holds the errno of the call that failed.
  bool SetNotifyFile(const std::string& FilePath);
  // Called before Start: during the pause after a signal, WrittenProc is posted to the main thread
  // (without waiting for it) once the writer has closed the file or a file has been moved to its
  // name. It may run after the watcher is gone and must then do nothing harmful; the file may be
  // written again before the notification, so it is a hint, not a change.
  void SetWrittenProc(TFileChangeNotificationProc WrittenProc) { FWrittenProc = std::move(WrittenProc); }
  // Called before Start: another pause after a signal, or another clock to time it by.
  void SetPause(TChangePause Pause) { FPause = std::move(Pause); }
  void Start();
  // Asks the thread to stop; it notices within about 100 ms. Any thread may call it.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Whether the thread has left its loop (after termination or a failed notification).
  bool Finished() const;

  int32_t LastErrorCode() const { return FLastErrorCode; }
  const std::string& NotifyFile() const { return FNotifyFile; }

 private:
  struct THandOver;

  // What tells one version of the file from another; all zero when there is no such file.
  struct TFileStamp {
    int64_t WriteTime = 0;  // nanoseconds since the epoch
    int64_t Size = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;

    bool Exists() const { return Inode != 0; }
    bool operator==(const TFileStamp&) const = default;
  };

  void Execute();
  static TFileStamp GetFileStamp(const std::string& FilePath);
  // Hands the notification to the main thread and waits; false when the call raised an error.
  bool DoNotify();
  void CloseChangeHandle();

  // Waits Duration, or less when termination is asked for; false then.
  bool PauseUnlessTerminated(std::chrono::milliseconds Duration) const;
  // What the events taken show of the watched file's writer.
  struct TWriterEvents {
    bool Done = false;     // the file was closed after writing, or moved into place
    bool Writing = false;  // the file was written to after that, or without it
  };

  // The pause after a signal, at whose end every event so far has been taken; tells the written
  // procedure when the events show the writer done. False when termination was asked for.
  bool PauseAfterSignal();
  // Takes the events waiting.
  TWriterEvents TakeEvents();

  int FChangeHandle = -1;
  int FWakeHandle = -1;  // signalled by Terminate, so that the thread ends without waiting out a poll
  TFileChangeNotificationProc FFileChangeNotificationProc;
  TFileChangeNotificationProc FWrittenProc;
  std::string FNotifyName;  // the file's name within its folder
  TChangePause FPause;
  int32_t FLastErrorCode = 0;
  std::string FNotifyFile;
  TFileStamp FUpdateStamp;

  TPostToMainThread FPostToMainThread;
  std::shared_ptr<THandOver> FHandOver;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

}  // namespace pevrana
