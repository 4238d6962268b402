// The patches that carry a change of the shown document to the page: only the run of blocks
// between the unchanged leading and trailing ones travels.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "shell/PageBlocks.h"

namespace pevrana {

// The page's side of the exchange: the blocks the viewer last sent and the patches not yet
// fetched. A patch is JSON: {"at": first replaced block, "remove": how many (-1: all of them),
// "blocks": [the new blocks' HTML], "total": the number of blocks afterwards}. A long run of new
// blocks travels in several patches, so that a big page shows its start at once and the rest
// streams in behind it.
class TPagePatches {
 public:
  // The most text (UTF-16 code units) that the built page itself holds, and that one patch
  // carries (a single longer block travels alone).
  static constexpr size_t FirstPageLength = 128 * 1024;
  static constexpr size_t PatchLength = 1024 * 1024;

  // A page is built for Html: gives the part of it that the page holds when it loads (the
  // leading blocks that fit in FirstPageLength) and queues the rest. The page is told Serial(),
  // a number new with every page built.
  std::u16string Reset(std::u16string Html);
  long Serial() const { return FSerial; }
  // Queues the patches that turn the blocks last sent into those of Html.
  void Change(std::u16string Html);
  // The reply to a request of the page's script, {"want": "start" | "patch" | "all", "page":
  // its serial}: the next patch, or null when there is none. A request from an earlier page
  // (one being replaced) gets null and changes nothing. "start" comes from a page that has just
  // loaded: when it is not the page last built (the history brought it back), it gets every
  // block anew; "all" asks for every block, as the page lost track of them.
  std::string Answer(const std::string& RequestJson);
  // The document's HTML as the page holds it once it has fetched every patch.
  const std::u16string& PageHtml() const { return FShown->Html; }
  // Whether patches wait to be fetched.
  bool Pending() const { return !FPending.empty(); }
  // Whether the page holds every block: no patch waits and the page has asked for more since it
  // applied the last one.
  bool Complete() const { return FComplete; }
  // Whether the page last built has loaded and asked for its patches.
  bool Started() const { return !FPageFresh; }
  // Whether a run of text longer than one patch is on its way.
  bool Streaming() const { return !FComplete && FStreamLength > PatchLength; }
  // How much of the text that is streaming has been fetched, from 0 to 1 (1 when none is).
  double Progress() const;

 private:
  // A run of blocks that waits to be sent: blocks From to From + Count of Blocks become the
  // page's blocks At onwards, after Remove of the page's blocks there are removed (-1: all of
  // them). A run is written out as patches only when the page asks for them, a patch at a time,
  // so that a big page costs nothing before its first screen; it keeps the text it was queued
  // from, which a later change does not alter.
  struct TRun {
    std::shared_ptr<const TBlockList> Blocks;
    size_t At = 0;
    long Remove = 0;
    size_t From = 0;
    size_t Count = 0;
  };
  void QueueRun(size_t At, long Remove, size_t From, size_t Count);
  void QueueWhole();
  void ClearQueue();
  // Writes the next patch of the first run, at most PatchLength of text, and takes it off.
  std::string TakePatch();

  // The blocks as the page has them once it has fetched every patch.
  std::shared_ptr<const TBlockList> FShown = std::make_shared<const TBlockList>();
  std::deque<TRun> FPending;
  size_t FPendingLength = 0;    // the text of the waiting runs
  size_t FStreamLength = 0;     // the text queued since the page last held every block
  long FSerial = 0;             // of the page last built
  bool FPageFresh = false;      // the last built page has not yet started
  bool FComplete = true;
};

}  // namespace pevrana
