// The patches that carry the shown document's changes to the page.
#include "shell/PagePatch.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "text/Utf.h"

namespace pevrana {

// Blocks whose end lies within FirstPageLength go into the returned text: with ends 50000, 120000
// and 200000 and the limit of 131072, first is 2, so 120000 units are returned and the third block
// is queued. If even the first block is too long, the returned text is empty and everything is
// queued.
std::u16string TPagePatches::Reset(std::u16string Html) {
  FShown = std::make_shared<const TBlockList>(std::move(Html));
  ++FSerial;
  ClearQueue();
  FPageFresh = true;
  const std::vector<size_t>& ends = FShown->Ends;
  const size_t first = std::upper_bound(ends.begin(), ends.end(), FirstPageLength) - ends.begin();
  // Set before QueueRun, which clears it again when there is a remainder to send.
  FComplete = first == FShown->Count();
  QueueRun(first, 0, first, FShown->Count() - first);
  return FShown->Html.substr(0, first == 0 ? 0 : ends[first - 1]);
}

// The difference is taken against the blocks last queued, not those already fetched, so runs must
// be sent in the order they were queued. With five blocks of which only the third changed, lead
// and trail are both 2, and one block replaces one.
void TPagePatches::Change(std::u16string Html) {
  const std::shared_ptr<const TBlockList> before =
      std::exchange(FShown, std::make_shared<const TBlockList>(std::move(Html), *FShown));
  const size_t oldCount = before->Count();
  const size_t newCount = FShown->Count();
  const size_t lead = FShown->LeadingBlocksAsIn(*before);
  const size_t trail = FShown->TrailingBlocksAsIn(*before, lead);
  if (lead == oldCount && lead == newCount) return;  // the page shows this already
  QueueRun(lead, static_cast<long>(oldCount - lead - trail), lead, newCount - lead - trail);
}

void TPagePatches::QueueRun(size_t At, long Remove, size_t From, size_t Count) {
  // A run that only removes blocks has Count 0 and must still be queued.
  if (Count == 0 && Remove == 0) return;
  const size_t length = FShown->RunLength(From, Count);
  FPending.push_back({FShown, At, Remove, From, Count});
  FPendingLength += length;
  FStreamLength += length;
  FComplete = false;
}

void TPagePatches::ClearQueue() {
  FPending.clear();
  FPendingLength = 0;
  FStreamLength = 0;
}

void TPagePatches::QueueWhole() {
  ClearQueue();
  QueueRun(0, -1, 0, FShown->Count());
}

// FPending must not be empty. The run and list references point into its front entry, so the pop
// comes last.
std::string TPagePatches::TakePatch() {
  TRun& run = FPending.front();
  const TBlockList& list = *run.Blocks;
  const size_t end = run.From + run.Count;
  // The first block is taken whatever its length, so each call makes progress.
  size_t last = run.From;
  while (last < end && (last == run.From || list.RunLength(run.From, last + 1 - run.From) <= PatchLength)) ++last;
  nlohmann::json blocks = nlohmann::json::array();
  for (size_t i = run.From; i < last; ++i) {
    blocks.push_back(Utf16ToUtf8(list.Block(i)));
  }
  // In a list of 10 blocks, if a run of 6 has sent 4, the page then has 10 - 2 = 8.
  const size_t total = list.Count() - (end - last);  // the blocks the page has afterwards
  const nlohmann::json patch = {
      {"at", run.At}, {"remove", run.Remove}, {"blocks", std::move(blocks)}, {"total", total}};
  FPendingLength -= list.RunLength(run.From, last - run.From);
  run.At += last - run.From;
  // The run's first patch already removed the old blocks; repeating the count, or -1, would delete
  // blocks just sent.
  run.Remove = 0;
  run.Count = end - last;
  run.From = last;
  if (run.Count == 0) FPending.pop_front();
  // Text that is not valid UTF-8 gets replacement characters instead of making dump throw.
  return patch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A change queued midway raises both lengths, so the value can fall: 1 of 4 parts waiting gives
// 0.75, and 4 more parts give 0.375.
double TPagePatches::Progress() const {
  return FStreamLength == 0 ? 1.0 : 1.0 - static_cast<double>(FPendingLength) / FStreamLength;
}

std::string TPagePatches::Answer(const std::string& RequestJson) {
  const nlohmann::json request = nlohmann::json::parse(RequestJson, nullptr, false);
  if (!request.is_object()) return "null";
  const auto page = request.find("page");
  if (page == request.end() || !page->is_number_integer() || page->get<long>() != FSerial) {
    return "null";  // a page that is being replaced, or has been
  }
  const auto field = request.find("want");
  const std::string want = field != request.end() && field->is_string() ? field->get<std::string>() : "";
  if (FPageFresh && want != "start") {
    return "null";  // a built page asks to start before it asks for anything else
  }
  if (want == "all" || (want == "start" && !FPageFresh)) {
    QueueWhole();
  }
  if (want == "start") {
    FPageFresh = false;
  }
  // Only a request that finds the queue empty shows that the last patch was dealt with, so
  // completion is recorded here and not in TakePatch.
  if (FPending.empty()) {
    FComplete = true;
    FStreamLength = 0;
    return "null";
  }
  return TakePatch();
}

}  // namespace pevrana
