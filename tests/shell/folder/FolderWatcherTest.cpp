// The watcher of a folder's tree.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "shell/folder/FolderWatcher.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

using pevrana::testing::TempFolder;

// Checks that the watcher calls back when documents in a watched folder are created, renamed or
// removed, and stays quiet about other files. The callback only counts, under a mutex, and wakes
// the waiting test.
TEST(FolderWatcher, CreationRemovalAndRenameInAWatchedFolderAreTold) {
  const TempFolder top;
  top.MakeFolder("watched");
  top.MakeFolder("other");
  std::mutex mutex;
  std::condition_variable told;
  int calls = 0;
  TFolderWatcher watcher([&] {
    const std::lock_guard lock(mutex);
    ++calls;
    told.notify_all();
  });
  ASSERT_EQ(watcher.Watch(top.Path() / "watched"), 0);
  // Watch returns zero on success and another value for a folder that does not exist.
  EXPECT_NE(watcher.Watch(top.Path() / "missing"), 0);
  const auto changeAndWait = [&](const std::function<void()>& Change) {
    std::unique_lock lock(mutex);
    const int before = calls;
    // The lock is released during the change so that the callback can count meanwhile; comparing
    // with the earlier count catches news that arrives before the wait begins.
    lock.unlock();
    Change();
    lock.lock();
    return told.wait_for(lock, std::chrono::seconds(30), [&] { return calls > before; });
  };
  // Other files tell nothing: the document created after them is the first news.
  top.WriteFile("watched/a.md.swp", "x");
  top.WriteFile("watched/.a.md", "x");
  top.WriteFile("other/c.md", "x");
  EXPECT_TRUE(changeAndWait([&] { top.WriteFile("watched/a.md", "x"); }));
  {
    const std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_TRUE(changeAndWait([&] { std::filesystem::rename(top.Path() / "watched/a.md", top.Path() / "watched/b.md"); }));
  EXPECT_TRUE(changeAndWait([&] { std::filesystem::remove(top.Path() / "watched/b.md"); }));
}

}  // namespace
}  // namespace pevrana
