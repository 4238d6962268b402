#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/FileChangeNotification.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::TempFolder;

// The longest a notification may take to arrive.
constexpr auto Deadline = 3s;

// Stands in for the main loop: posted calls wait here until the test thread runs them.
class MainQueue {
 public:
  TPostToMainThread Poster() {
    return [this](std::function<void()> call) {
      {
        std::lock_guard<std::mutex> guard(FLock);
        FCalls.push_back(std::move(call));
        ++FPosted;
      }
      FChanged.notify_all();
    };
  }

  int Posted() {
    std::lock_guard<std::mutex> guard(FLock);
    return FPosted;
  }

  // Runs posted calls on this thread until Done holds or the time is up; gives Done's last value.
  bool PumpUntil(const std::function<bool()>& done, Clock::duration limit = Deadline) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      std::unique_lock<std::mutex> lock(FLock);
      if (FCalls.empty() && !FChanged.wait_until(lock, std::min(end, Clock::now() + 10ms), [&] { return !FCalls.empty(); })) {
        if (Clock::now() >= end) return done();
        continue;
      }
      std::function<void()> call = std::move(FCalls.front());
      FCalls.pop_front();
      lock.unlock();
      call();
    }
    return true;
  }

  // Runs the calls posted so far.
  void RunQueued() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> guard(FLock);
      calls.swap(FCalls);
    }
    for (auto& call : calls) call();
  }

  // Waits, without running posted calls, until Done holds or the time is up; gives Done's last value.
  bool WaitUntil(const std::function<bool()>& done, Clock::duration limit = Deadline) {
    const auto end = Clock::now() + limit;
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
      lock.unlock();
      if (done()) return true;
      lock.lock();
      if (Clock::now() >= end) break;
      FChanged.wait_for(lock, 10ms);
    }
    lock.unlock();
    return done();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FCalls;
  int FPosted = 0;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Sets the last-write time to now moved by Offset.
void SetWriteTimeFromNow(const fs::path& path, std::chrono::seconds offset) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec times[2] = {now, now};
  times[1].tv_sec += offset.count();
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << errno;
}

// Gives To the last-write time of From, to the nanosecond.
void CopyWriteTime(const fs::path& from, const fs::path& to) { fs::last_write_time(to, fs::last_write_time(from)); }

// Writes Text in place and puts the former last-write time back, so that only the size differs.
void WriteKeepingTime(const fs::path& path, const std::string& text) {
  const fs::file_time_type time = fs::last_write_time(path);
  WriteFile(path, text);
  fs::last_write_time(path, time);
}

// A clock for the watcher's pause that moves only when the test moves it, and counts how often the
// watcher has read it.
class ManualClock {
 public:
  Clock::time_point Now() {
    std::lock_guard<std::mutex> guard(FLock);
    ++FReads;
    return FNow;
  }
  // Moves the time on and gives the number of reads so far.
  int Advance(Clock::duration By) {
    std::lock_guard<std::mutex> guard(FLock);
    FNow += By;
    return FReads;
  }
  int Reads() {
    std::lock_guard<std::mutex> guard(FLock);
    return FReads;
  }

 private:
  std::mutex FLock;
  Clock::time_point FNow = Clock::now();
  int FReads = 0;
};

// What the notification procedure saw, on the thread that ran it.
struct Notification {
  std::string Path;
  bool Exists;
  std::string Content;
  std::thread::id Thread;
};

class FileChangeNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(); }

  void TearDown() override {
    FWatcher.reset();
    FTemp.reset();
    FSeen.clear();
  }

  // A fresh folder with the document, for each case of a table.
  void Reset() {
    TearDown();
    Prepare();
  }

  void Prepare() {
    FTemp.emplace();
    FFolder = FTemp->Path();
    FDocument = FFolder / "doc.md";
    WriteFile(FDocument, "# Old\n");
    // Well in the past, so that every write of the test moves the time forward.
    SetWriteTimeFromNow(FDocument, -10s);
  }

  void StartWatcher(std::function<void(const std::string&)> extra = nullptr) {
    FWatcher = std::make_unique<TFileChangeNotification>(
        [this, extra](const std::string& path) {
          FSeen.push_back({path, fs::exists(path), ReadFile(path), std::this_thread::get_id()});
          if (extra) extra(path);
        },
        FMain.Poster());
    FollowTheTestsClock();
    ASSERT_TRUE(FWatcher->SetNotifyFile(FDocument.string())) << FWatcher->LastErrorCode();
    EXPECT_EQ(FWatcher->NotifyFile(), FDocument.string());
    FWatcher->Start();
  }

  // The watcher's pause is timed by the test's clock.
  void FollowTheTestsClock() {
    FWatcher->SetPause({FPause.AfterSignal, FPause.Longest, [this] { return FClock.Now(); }});
  }

  // Runs posted calls, the watcher's time passing meanwhile, until Done holds.
  bool PumpUntil(const std::function<bool()>& done) {
    return FMain.PumpUntil([&] {
      FClock.Advance(FPause.AfterSignal);
      return done();
    });
  }

  bool WaitForNotifications(size_t count) {
    return PumpUntil([&] { return FSeen.size() >= count; });
  }

  // Makes Change, waits until the watcher pauses on its signal and lets the pause run out: the
  // watcher has then taken the change and looks at the file, and whatever it notifies is run
  // before it pauses again.
  void EndPauseAfter(const std::function<void(const fs::path&)>& change) {
    change(FDocument);
    // Twice, so that the round of the pause that reads the time next began after the change and
    // takes all of its events.
    const int before = FClock.Reads();
    ASSERT_TRUE(FMain.PumpUntil([&] { return FClock.Reads() >= before + 2; })) << "no pause after the change";
    const int paused = FClock.Advance(FPause.Longest + FPause.AfterSignal);
    ASSERT_TRUE(FMain.PumpUntil([&] { return FClock.Reads() > paused; })) << "the pause did not end";
  }

  // Writes Text into the document and waits for its notification: one that comes after every
  // change made before.
  void WriteAndWait(const std::string& text) {
    const size_t seen = FSeen.size();
    WriteFile(FDocument, text);
    ASSERT_TRUE(PumpUntil([&] { return FSeen.size() > seen && FSeen.back().Content == text; })) << text;
  }

  const TChangePause FPause;
  ManualClock FClock;
  std::optional<TempFolder> FTemp;
  fs::path FFolder;
  fs::path FDocument;
  MainQueue FMain;
  std::vector<Notification> FSeen;  // touched on the test thread only
  std::unique_ptr<TFileChangeNotification> FWatcher;
};

TEST_F(FileChangeNotificationTest, EachWayOfSavingIsReportedWithTheFinishedFile) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Save;
    std::string FinalContent;
    bool ExactlyOnce;
  };
  const std::vector<Case> cases = {
      // Truncating and writing may move the time stamp twice, which may be reported twice.
      {"written in place", [](const fs::path& doc) { WriteFile(doc, "# In place\n"); }, "# In place\n", false},
      // One write that moves the time stamp once, followed by further signals for the same file.
      {"one write signalled several times",
       [](const fs::path& doc) {
         const int file = open(doc.c_str(), O_WRONLY);
         ASSERT_GE(file, 0);
         ASSERT_EQ(write(file, "# New\n", 6), 6);
         close(file);
         fs::permissions(doc, fs::perms::owner_exec, fs::perm_options::add);
         close(open(doc.c_str(), O_WRONLY));
       },
       "# New\n", true},
      {"new file renamed over the old one",
       [](const fs::path& doc) {
         WriteFile(doc.parent_path() / ".doc.md.tmp", "# Renamed over\n");
         fs::rename(doc.parent_path() / ".doc.md.tmp", doc);
       },
       "# Renamed over\n", true},
      {"old file renamed to a backup, new file written",
       [](const fs::path& doc) {
         fs::rename(doc, doc.string() + "~");
         WriteFile(doc, "# Backup kept\n");
         fs::remove(doc.string() + "~");
       },
       "# Backup kept\n", false},
      {"saved twice within milliseconds",
       [](const fs::path& doc) {
         for (const char* text : {"# First save\n", "# Second save\n"}) {
           WriteFile(doc.parent_path() / ".doc.md.tmp", text);
           fs::rename(doc.parent_path() / ".doc.md.tmp", doc);
         }
       },
       "# Second save\n", false},
      // Replacements by an older version: the time stamp moves backward or stays, the file is
      // another one or has another size.
      {"time stamp moved backward", [](const fs::path& doc) { SetWriteTimeFromNow(doc, -60s); }, "# Old\n", true},
      {"older copy written over it keeping its time stamp",
       [](const fs::path& doc) {
         WriteFile(doc, "# Older backup\n");
         SetWriteTimeFromNow(doc, -60s);
       },
       "# Older backup\n", false},
      {"older file renamed over it",
       [](const fs::path& doc) {
         WriteFile(doc.parent_path() / "backup.md", "# Backup from before\n");
         SetWriteTimeFromNow(doc.parent_path() / "backup.md", -60s);
         fs::rename(doc.parent_path() / "backup.md", doc);
       },
       "# Backup from before\n", true},
      {"other file of the same size and time stamp renamed over it",
       [](const fs::path& doc) {
         WriteFile(doc.parent_path() / "same.md", "# Bak\n");
         CopyWriteTime(doc, doc.parent_path() / "same.md");
         fs::rename(doc.parent_path() / "same.md", doc);
       },
       "# Bak\n", true},
      {"written in place with the time stamp put back",
       [](const fs::path& doc) { WriteKeepingTime(doc, "# Longer than before\n"); }, "# Longer than before\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    StartWatcher();
    c.Save(FDocument);
    ASSERT_TRUE(WaitForNotifications(1));
    // Whatever the save still had to say has been said once the watcher has looked again after a
    // change of another file, and before the notification of a later save.
    EndPauseAfter([](const fs::path& doc) { WriteFile(doc.parent_path() / "other.md", "x"); });
    WriteAndWait("# Later\n");
    FSeen.pop_back();
    if (c.ExactlyOnce) {
      EXPECT_EQ(FSeen.size(), 1u);
    }
    const Notification& last = FSeen.back();
    EXPECT_EQ(last.Path, FDocument.string());
    EXPECT_TRUE(last.Exists);
    EXPECT_EQ(last.Content, c.FinalContent);
    EXPECT_EQ(last.Thread, std::this_thread::get_id());
  }
}

// The hint that the writer is done comes during the pause, before the notification, and only for
// the watched file once it is closed or moved into place.
TEST_F(FileChangeNotificationTest, WriterDoneWithTheFileIsHintedBeforeTheNotification) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Save;
    std::vector<std::string> Calls;  // "written" for the hint, else the content notified
  };
  const std::vector<Case> cases = {
      {"written and closed", [](const fs::path& doc) { WriteFile(doc, "# Closed\n"); }, {"written", "# Closed\n"}},
      {"new file renamed over the old one",
       [](const fs::path& doc) {
         WriteFile(doc.parent_path() / ".doc.md.tmp", "# Renamed over\n");
         fs::rename(doc.parent_path() / ".doc.md.tmp", doc);
       },
       {"written", "# Renamed over\n"}},
      {"another file written and closed", [](const fs::path& doc) { WriteFile(doc.parent_path() / "other.md", "x"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    std::vector<std::string> calls;
    FWatcher = std::make_unique<TFileChangeNotification>(
        [&calls](const std::string& path) { calls.push_back(ReadFile(path)); }, FMain.Poster());
    FWatcher->SetWrittenProc([&calls, this](const std::string& path) {
      EXPECT_EQ(path, FDocument.string());
      calls.push_back("written");
    });
    FollowTheTestsClock();
    ASSERT_TRUE(FWatcher->SetNotifyFile(FDocument.string()));
    FWatcher->Start();
    EndPauseAfter(c.Save);
    // A later save is hinted and notified after all that the first one gave.
    WriteFile(FDocument, "# Later\n");
    ASSERT_TRUE(PumpUntil([&] { return !calls.empty() && calls.back() == "# Later\n"; }));
    std::vector<std::string> expected = c.Calls;
    expected.insert(expected.end(), {"written", "# Later\n"});
    EXPECT_EQ(calls, expected);
  }
}

// A writer that still holds the file open when the pause ends gives no hint; its changes are
// notified all the same.
TEST_F(FileChangeNotificationTest, WriterThatKeepsTheFileOpenGivesNoHint) {
  int hints = 0;
  FWatcher = std::make_unique<TFileChangeNotification>(
      [this](const std::string& path) { FSeen.push_back({path, true, ReadFile(path), std::this_thread::get_id()}); },
      FMain.Poster());
  FWatcher->SetWrittenProc([&hints](const std::string&) { ++hints; });
  FollowTheTestsClock();
  ASSERT_TRUE(FWatcher->SetNotifyFile(FDocument.string()));
  FWatcher->Start();
  std::ofstream out(FDocument, std::ios::binary | std::ios::trunc);
  out << "# Still open\n" << std::flush;
  ASSERT_TRUE(WaitForNotifications(1));
  EXPECT_EQ(FSeen.back().Content, "# Still open\n");
  EXPECT_EQ(hints, 0);
}

// A save that takes longer than the pause, writing all the while, is waited for: the file is
// looked at once it is complete, not half written. The watcher's clock moves a quarter of the
// pause after each piece, and the next piece waits until the watcher has seen the time move, so
// that the writing takes three times the pause by the watcher's clock, however fast the machine.
TEST_F(FileChangeNotificationTest, WriterStillWritingAfterThePauseIsWaitedFor) {
  constexpr int Pieces = 12;
  const auto step = FPause.AfterSignal / 4;
  StartWatcher();

  std::string whole;
  std::ofstream out(FDocument, std::ios::binary | std::ios::trunc);
  for (int piece = 0; piece < Pieces; ++piece) {
    SCOPED_TRACE(piece);
    const std::string text = "Piece " + std::to_string(piece) + "\n";
    out << text << std::flush;
    whole += text;
    const int reads = FClock.Advance(step);
    ASSERT_TRUE(FMain.PumpUntil([&] { return FClock.Reads() > reads; })) << "the watcher no longer looks at the time";
    EXPECT_EQ(FMain.Posted(), 0) << "notified while the writer was still writing";
  }
  out.close();
  ASSERT_TRUE(WaitForNotifications(1));
  EXPECT_EQ(FSeen.back().Content, whole);
}

TEST_F(FileChangeNotificationTest, ChangesThatLeaveTheFileAsItWasAreSwallowed) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Change;
  };
  const std::vector<Case> cases = {
      {"another file created, written and deleted",
       [](const fs::path& doc) {
         const fs::path other = doc.parent_path() / "other.md";
         WriteFile(other, "other");
         WriteFile(other, "other again");
         fs::remove(other);
       }},
      {"a sub-folder created", [](const fs::path& doc) { fs::create_directory(doc.parent_path() / "images"); }},
      {"permissions changed",
       [](const fs::path& doc) { fs::permissions(doc, fs::perms::owner_exec, fs::perm_options::add); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    StartWatcher();
    EndPauseAfter(c.Change);
    // A notification of the change would have come before that of a real write.
    WriteAndWait("# Changed\n");
    EXPECT_EQ(FSeen.size(), 1u);
  }
}

TEST_F(FileChangeNotificationTest, FileThatGoesAwayIsReportedAndTheOwnerCanStopTheWatcher) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Remove;
  };
  const std::vector<Case> cases = {
      {"deleted", [](const fs::path& doc) { fs::remove(doc); }},
      {"renamed away", [](const fs::path& doc) { fs::rename(doc, doc.parent_path() / "renamed.md"); }},
      {"moved to another folder",
       [](const fs::path& doc) {
         fs::create_directory(doc.parent_path() / "archive");
         fs::rename(doc, doc.parent_path() / "archive" / "doc.md");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    // As the viewer does when its document vanishes: close it and ask the watcher to stop.
    StartWatcher([this](const std::string& path) {
      if (!fs::exists(path)) FWatcher->Terminate();
    });
    c.Remove(FDocument);
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(FSeen[0].Path, FDocument.string());
    EXPECT_FALSE(FSeen[0].Exists);
    EXPECT_TRUE(FMain.PumpUntil([&] { return FWatcher->Finished(); }));
  }
}

TEST_F(FileChangeNotificationTest, FolderThatCannotBeWatchedGivesTheSystemErrorCode) {
  WriteFile(FFolder / "plain", "not a folder");
  struct Case {
    std::string Path;
    int32_t Error;
  };
  const std::vector<Case> cases = {
      {(FFolder / "missing" / "doc.md").string(), ENOENT},
      {(FFolder / "plain" / "doc.md").string(), ENOTDIR},
      {"doc.md", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TFileChangeNotification watcher([](const std::string&) {}, FMain.Poster());
    EXPECT_FALSE(watcher.SetNotifyFile(c.Path));
    EXPECT_EQ(watcher.LastErrorCode(), c.Error);
  }
}

TEST_F(FileChangeNotificationTest, WatchingAFileThatDoesNotExistYetReportsItsCreation) {
  fs::remove(FDocument);
  StartWatcher();
  WriteFile(FDocument, "# Created\n");
  ASSERT_TRUE(WaitForNotifications(1));
  EXPECT_TRUE(FSeen.back().Exists);
}

TEST_F(FileChangeNotificationTest, DestroyingWhileAHandOverIsPendingRunsItAndDoesNotHang) {
  StartWatcher();
  WriteFile(FDocument, "# Pending\n");
  // The watcher thread is then blocked in the hand-over, which the main loop has not run.
  ASSERT_TRUE(FMain.WaitUntil([&] {
    FClock.Advance(FPause.AfterSignal);
    return FMain.Posted() > 0;
  }));
  ASSERT_EQ(FMain.Posted(), 1);
  ASSERT_TRUE(FSeen.empty());

  const auto started = Clock::now();
  FWatcher.reset();
  EXPECT_LT(Clock::now() - started, 1s);
  ASSERT_EQ(FSeen.size(), 1u);
  EXPECT_EQ(FSeen[0].Content, "# Pending\n");
  EXPECT_EQ(FSeen[0].Thread, std::this_thread::get_id());

  // The call still waiting in the main loop finds nothing left to do.
  FMain.RunQueued();
  EXPECT_EQ(FSeen.size(), 1u);
}

TEST_F(FileChangeNotificationTest, DestroyingFromInsideTheNotificationDoesNotHang) {
  StartWatcher([this](const std::string&) { FWatcher.reset(); });
  WriteFile(FDocument, "# Replaced\n");
  const auto started = Clock::now();
  ASSERT_TRUE(PumpUntil([&] { return FWatcher == nullptr; }));
  EXPECT_LT(Clock::now() - started, 2s);
  EXPECT_EQ(FSeen.size(), 1u);
}

TEST_F(FileChangeNotificationTest, ErrorInTheNotificationEndsTheWatcher) {
  StartWatcher([](const std::string&) { throw std::runtime_error("cannot read the document"); });
  WriteFile(FDocument, "# One\n");
  ASSERT_TRUE(WaitForNotifications(1));
  EXPECT_TRUE(FMain.PumpUntil([&] { return FWatcher->Finished(); }));
  // The thread has ended: nothing more can come.
  WriteFile(FDocument, "# Two\n");
  FMain.RunQueued();
  EXPECT_EQ(FSeen.size(), 1u);
}

TEST_F(FileChangeNotificationTest, DestroyingAWatcherThatNeverStartedOrIsIdleIsQuick) {
  {
    TFileChangeNotification neverStarted([](const std::string&) {}, FMain.Poster());
    EXPECT_TRUE(neverStarted.SetNotifyFile(FDocument.string()));
  }
  StartWatcher();
  const auto started = Clock::now();
  FWatcher->Terminate();
  EXPECT_TRUE(FMain.PumpUntil([&] { return FWatcher->Finished(); }, 1s));
  FWatcher.reset();
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_TRUE(FSeen.empty());
}

}  // namespace
}  // namespace pevrana
