// The open document, its conversion on the calling thread or the worker, and its watcher.
#include "shell/DocumentSession.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "document/PageSource.h"
#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentReader.h"
#include "text/Encoding.h"
#include "text/Utf.h"

namespace pevrana {

// One conversion on the worker: what it reads is fixed before it starts, what it gives is read
// only after the thread has been joined.
struct TDocumentSession::TJob {
  TConverted Done;
  std::unique_ptr<TWikiConverter> Last;  // the converter of the conversion before
  std::u16string Html;
  std::exception_ptr Failure;
};

// A conversion made ahead of a change notification: the bytes read and their text, what it was
// converted with, and the converter, which holds the headings of that text.
struct TDocumentSession::TAhead {
  std::string File;
  std::string Bytes;
  std::u16string Text;  // given to the content once a reading finds the same bytes
  std::string AssumedEncoding;
  TNotation Notation = TNotation::Markdown;
  const TWikiPluginTable* Plugins = nullptr;
  std::unique_ptr<TWikiConverter> Converter;
  std::u16string Html;
  bool Converted = false;
  bool Read = false;  // the last reading of the file found the bytes converted here
};

TDocumentSession::TDocumentSession(TPostToMainThread Post) : FPost(std::move(Post)) {}

TDocumentSession::~TDocumentSession() {
  if (FWorker.joinable()) FWorker.join();
  StopWatcher();
}

bool TDocumentSession::DeferWhileBusy(std::function<void()> Call) {
  if (!FBusy) return false;
  FDeferred.push_back(std::move(Call));
  return true;
}

void TDocumentSession::RequireIdle(const char* Operation) const {
  if (FBusy) {
    throw std::logic_error(std::string(Operation) + " was called while a conversion runs");
  }
}

bool TDocumentSession::ReadDocument(const std::string& FilePath) {
  RequireIdle("ReadDocument");
  if (FilePath.empty()) return false;
  std::string bytes = ReadFileBytes(FilePath);
  // The file still holds what was converted ahead: its text is taken instead of decoded again.
  if (FEncoding.empty() && FAhead && FAhead->File == FilePath && FAhead->Bytes == bytes) {
    if (FAhead->Read) return false;  // read before, and the content since
    FContent = std::move(FAhead->Text);
    FAssumedEncoding = FAhead->AssumedEncoding;
    FAhead->Read = true;
    return true;
  }
  // An encoding the reader chose wins; else a site's page is read in its site's, else the detected one.
  TDecodedText text = FEncoding.empty() ? Decoded(FilePath, bytes) : DecodeDocumentBytesAs(bytes, FEncoding);
  DropAhead();
  const bool changed =
      FilePath != FCurrentFile || text.Text != FContent || text.AssumedEncoding != FAssumedEncoding;
  FCurrentFile = FilePath;
  FContent = std::move(text.Text);
  FAssumedEncoding = std::move(text.AssumedEncoding);
  return changed;
}

void TDocumentSession::Close() {
  RequireIdle("Close");
  FCurrentFile.clear();
  FAssumedEncoding.clear();
  FContent.clear();
  DropAhead();
  if (FFileChangeNotification) FFileChangeNotification->Terminate();
}

void TDocumentSession::PrepareConverter(TNotation Notation, const TWikiPluginTable* Plugins) {
  RequireIdle("PrepareConverter");
  FPlugins = Plugins;
  if (FConverter && FConverterType == Notation) return;
  DropAhead();
  FConverter.reset();
  FConverterType = Notation;
  FConverter = NewConverter();
}

std::unique_ptr<TWikiConverter> TDocumentSession::NewConverter() const {
  std::unique_ptr<TWikiConverter> converter = CreateConverter(FConverterType);
  converter->SetPlugins(FPlugins);
  converter->SetExtensions(FExtensions);
  converter->SetPageSource(FPageSource.get());
  converter->SetGiveIdToHeader(true);
  converter->SetCodeBlockMark(FCodeBlockMark);
  return converter;
}

void TDocumentSession::SetExtensions(const TExtensions& Extensions) {
  RequireIdle("SetExtensions");
  if (Extensions == FExtensions) return;
  FExtensions = Extensions;
  DropAhead();
  if (FConverter) FConverter->SetExtensions(FExtensions);
}

void TDocumentSession::SetCodeBlockMark(const std::string& Mark) {
  RequireIdle("SetCodeBlockMark");
  FCodeBlockMark = Utf8ToUtf16(Mark);
  DropAhead();
  if (FConverter) FConverter->SetCodeBlockMark(FCodeBlockMark);
}

void TDocumentSession::SetPageSource(std::unique_ptr<const TPageSource> Source) {
  RequireIdle("SetPageSource");
  DropAhead();
  if (FConverter) FConverter->SetPageSource(Source.get());
  FPageSource = std::move(Source);
}

void TDocumentSession::SetDecoder(TDecoder Decoder) {
  RequireIdle("SetDecoder");
  DropAhead();
  FDecoder = std::move(Decoder);
}

TDecodedText TDocumentSession::Decoded(const std::string& FilePath, std::string_view Bytes) const {
  if (FDecoder) {
    if (std::optional<TDecodedText> text = FDecoder(FilePath, Bytes)) return std::move(*text);
  }
  return DecodeDocumentBytes(Bytes);
}

void TDocumentSession::SetPlugins(const TWikiPluginTable* Plugins) {
  RequireIdle("SetPlugins");
  FPlugins = Plugins;
  DropAhead();
  if (FConverter) FConverter->SetPlugins(FPlugins);
}

void TDocumentSession::ReleaseConverter() {
  RequireIdle("ReleaseConverter");
  FConverter.reset();
}

void TDocumentSession::Convert(TConverted Done) {
  RequireIdle("Convert");
  if (!FConverter) throw std::logic_error("Convert was called without a converter");
  if (std::unique_ptr<TAhead> ahead = TakeAhead()) {
    Release(std::exchange(FConverter, std::move(ahead->Converter)));
    Done(std::move(ahead->Html), nullptr);
    return;
  }
  if (FContent.size() < LongDocument) {
    std::u16string html;
    std::exception_ptr failure;
    try {
      html = FConverter->WikiToHtml(FContent);
    } catch (...) {
      failure = std::current_exception();
    }
    Done(std::move(html), failure);
    return;
  }
  auto job = std::make_shared<TJob>();
  job->Done = std::move(Done);
  // A long document converts with a converter of its own: the tree of the last conversion, as
  // big as the document, is freed once the new page shows instead of before the conversion.
  job->Last = std::exchange(FConverter, NewConverter());
  RunOnWorker(
      [this, job] {
        try {
          job->Html = FConverter->WikiToHtml(FContent);
        } catch (...) {
          job->Failure = std::current_exception();
        }
      },
      [this, job] { Finish(job); });
}

void TDocumentSession::ConvertAhead(const std::string& FilePath) {
  if (FBusy || FilePath != FCurrentFile || FContent.size() < LongDocument || !FConverter || !FEncoding.empty()) return;
  DropAhead();
  auto ahead = std::make_shared<TAhead>();
  ahead->File = FilePath;
  ahead->Notation = FConverterType;
  ahead->Plugins = FPlugins;
  ahead->Converter = NewConverter();
  // The worker reads as well: the content does not change while the session is busy.
  RunOnWorker(
      [this, ahead] {
        try {
          std::string bytes = ReadFileBytes(ahead->File);
          TDecodedText text = Decoded(ahead->File, bytes);
          if (text.Text == FContent) return;  // nothing new to show
          ahead->Bytes = std::move(bytes);
          ahead->Text = std::move(text.Text);
          ahead->AssumedEncoding = std::move(text.AssumedEncoding);
          ahead->Html = ahead->Converter->WikiToHtml(ahead->Text);
          ahead->Converted = true;
        } catch (...) {
          // The reading and conversion after the notification meet the same error and report it.
        }
      },
      [this, ahead] {
        if (ahead->Converted) {
          FAhead = std::make_unique<TAhead>(std::move(*ahead));
        } else {
          Release(std::move(ahead->Converter));
        }
      });
}

std::unique_ptr<TDocumentSession::TAhead> TDocumentSession::TakeAhead() {
  const bool same = FAhead && FAhead->Read && FAhead->File == FCurrentFile &&
                    FAhead->Notation == FConverterType && FAhead->Plugins == FPlugins;
  if (same) return std::move(FAhead);
  DropAhead();
  return nullptr;
}

void TDocumentSession::DropAhead() {
  if (!FAhead) return;
  Release(std::move(FAhead->Converter));
  FAhead.reset();
}

void TDocumentSession::RunOnWorker(std::function<void()> Work, std::function<void()> Finished) {
  FBusy = true;
  std::weak_ptr<TDocumentSession*> self = FSelf;
  FWorker = std::thread([this, self, Work = std::move(Work), Finished = std::move(Finished)] {
    Work();
    FPost([self, Finished] {
      const auto session = self.lock();
      if (!session) return;
      (*session)->FWorker.join();
      (*session)->FBusy = false;
      Finished();
      (*session)->RunDeferred();
    });
  });
}

void TDocumentSession::Finish(const std::shared_ptr<TJob>& Job) {
  Job->Done(std::move(Job->Html), Job->Failure);
  Release(std::move(Job->Last));
}

void TDocumentSession::Release(std::unique_ptr<TWikiConverter> Converter) {
  if (FReleaser.joinable()) FReleaser.join();
  FReleaser = std::jthread([Converter = std::move(Converter)]() mutable { Converter.reset(); });
}

void TDocumentSession::RunDeferred() {
  // A call may start the next conversion; the calls after it then wait for that one.
  while (!FBusy && !FDeferred.empty()) {
    const std::function<void()> call = std::move(FDeferred.front());
    FDeferred.pop_front();
    call();
  }
}

int TDocumentSession::StartWatcher(TFileChangeNotificationProc OnChange) {
  RetireWatcher();
  auto watcher = std::make_unique<TFileChangeNotification>(std::move(OnChange), FPost);
  // A watcher that cannot follow the file is not kept: only running ones are retired.
  if (!watcher->SetNotifyFile(FCurrentFile)) return watcher->LastErrorCode();
  if (FContent.size() >= LongDocument) {
    std::weak_ptr<TDocumentSession*> self = FSelf;
    watcher->SetWrittenProc([self](const std::string& FilePath) {
      if (const auto session = self.lock()) (*session)->ConvertAhead(FilePath);
    });
  }
  watcher->Start();
  FFileChangeNotification = std::move(watcher);
  return 0;
}

void TDocumentSession::RetireWatcher() {
  std::erase_if(FRetiredWatchers, [](const auto& Watcher) { return Watcher->Finished(); });
  if (!FFileChangeNotification) return;
  FFileChangeNotification->Terminate();
  FRetiredWatchers.push_back(std::move(FFileChangeNotification));
}

bool TDocumentSession::RetiredWatchersEnded() const {
  return std::all_of(FRetiredWatchers.begin(), FRetiredWatchers.end(),
                     [](const auto& Watcher) { return Watcher->Finished(); });
}

void TDocumentSession::StopWatcher() {
  // The field is empty while the old watcher stops; a notification it delivers meanwhile finds
  // no watcher.
  std::unique_ptr<TFileChangeNotification> watcher = std::move(FFileChangeNotification);
  watcher.reset();
  FRetiredWatchers.clear();
}

}  // namespace pevrana
