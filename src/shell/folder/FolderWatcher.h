// Follows the folders of an open folder's tree from a thread of its own (inotify) and tells when
// a document or a folder in one of them has been created, removed or renamed, so that the tree
// can be listed anew. Other files (an editor's temporary ones) and changes of a file's content
// are left out.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace pevrana {

class TFolderWatcher {
 public:
  // Changed is called on the watcher's thread, once for each burst of changes: the events that
  // arrive within 100 ms of one another make one call.
  explicit TFolderWatcher(std::function<void()> Changed);
  // Stops the thread and waits for it.
  ~TFolderWatcher();
  TFolderWatcher(const TFolderWatcher&) = delete;
  TFolderWatcher& operator=(const TFolderWatcher&) = delete;

  // Watches the entries of Folder (not those of its subfolders); gives the errno of the failure,
  // or 0. May be called from any thread.
  int Watch(const std::filesystem::path& Folder);

 private:
  void Run(std::stop_token Stop);

  std::function<void()> FChanged;
  int FDescriptor = -1;
  std::jthread FThread;
};

}  // namespace pevrana
