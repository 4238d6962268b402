// The open document and its conversion: current file, text, converter, the worker thread of long
// documents and the file watcher, under one busy rule.
//
// The busy rule: while a long document converts on the worker thread, the worker alone reads the
// text and the converter. Everything that would touch them (opening, rewriting, closing, another
// conversion) asks DeferWhileBusy first and is put off until the conversion has finished; the
// worker's completion returns to the main thread through the posting function, never through a
// nested main loop.
//
// A long document converts ahead: when its writer has closed the file, during the watcher's pause
// before it reports the change, the new text is read and converted on the worker. The reading
// that follows the report takes that text when the file still holds the very bytes it came from,
// and the conversion then takes that result, given the same notation and plug-ins, so a reload
// costs the pause and neither decoding nor conversion after it.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/Extensions.h"
#include "plugins/PluginTable.h"
#include "settings/Notation.h"
#include "shell/FileChangeNotification.h"
#include "text/Encoding.h"

namespace pevrana {

class TPageSource;
class TWikiConverter;

class TDocumentSession {
 public:
  // Texts of at least this many UTF-16 code units convert on a thread of their own; shorter ones
  // convert faster than a thread starts.
  static constexpr size_t LongDocument = 256 * 1024;

  // Receives the HTML of a conversion, or the error that ended it (Failure set, Html empty).
  using TConverted = std::function<void(std::u16string Html, std::exception_ptr Failure)>;

  // Post runs a call on the main thread later; it is used for the worker's completion and the
  // watcher's notifications.
  explicit TDocumentSession(TPostToMainThread Post);
  // Waits for a running conversion; its completion is then dropped.
  ~TDocumentSession();
  TDocumentSession(const TDocumentSession&) = delete;
  TDocumentSession& operator=(const TDocumentSession&) = delete;

  const std::string& CurrentFile() const { return FCurrentFile; }
  // The encoding the current file's text had to be read in, or empty when it named its own.
  const std::string& AssumedEncoding() const { return FAssumedEncoding; }
  // The encoding the reader chose for the documents read from now on; empty to detect it.
  void SetEncoding(std::string Encoding) { FEncoding = std::move(Encoding); }
  bool Busy() const { return FBusy; }
  // The converter of the last conversion; none while one runs or before the first.
  const TWikiConverter* Converter() const { return FBusy ? nullptr : FConverter.get(); }
  TNotation ConverterType() const { return FConverterType; }

  // Gives false when no conversion runs; otherwise keeps Call, which runs on the main thread
  // once the conversion has finished and its completion has run, and gives true. Calls kept
  // run in order; Call must not raise.
  bool DeferWhileBusy(std::function<void()> Call);

  // Reads FilePath whole; once it is read, it is the current file and its text the content, and
  // the result tells whether either differs from before. A file that cannot be read raises
  // TFileReadError, a binary file TBinaryFileError; either changes nothing.
  bool ReadDocument(const std::string& FilePath);
  // Forgets the file and its text and asks the watcher to stop; the converter stays.
  void Close();
  // Makes sure the converter is one of Notation, lent the plug-in table.
  void PrepareConverter(TNotation Notation, const TWikiPluginTable* Plugins);
  // Has every converter from now on mark its code blocks with Mark (see
  // TWikiConverter::SetCodeBlockMark).
  void SetCodeBlockMark(const std::string& Mark);
  // Lends the converter (also every later one) another plug-in table.
  void SetPlugins(const TWikiPluginTable* Plugins);
  // The forms of other sites' Markdown of the converter and every later one.
  void SetExtensions(const TExtensions& Extensions);
  // Keeps Source, what the converter (also every later one) may ask of the document's folder or
  // site; none leaves the converter with the document alone.
  void SetPageSource(std::unique_ptr<const TPageSource> Source);
  const TPageSource* PageSource() const { return FPageSource.get(); }
  // Decodes a document's bytes, when it gives a text, instead of the detection of its encoding
  // (a site's page in its site's encoding); it may run on the worker as well.
  using TDecoder = std::function<std::optional<TDecodedText>(const std::string& FilePath, std::string_view Bytes)>;
  void SetDecoder(TDecoder Decoder);
  // Converts the content. A short text, or one converted ahead, is done at once and Done runs
  // before Convert returns; a long one converts on the worker and Done runs later on the main
  // thread.
  void Convert(TConverted Done);
  // Reads FilePath, when it is the current file of a long document and nothing else runs, and
  // converts its text on the worker for a Convert that reads the same text later. Reading errors
  // and failed conversions are left to that Convert.
  void ConvertAhead(const std::string& FilePath);
  // Frees the converter (before the plug-in table it refers to goes).
  void ReleaseConverter();

  // Starts a watcher of the current file that calls OnChange on the main thread; gives 0, or
  // the error number when the file cannot be watched. The watcher before it is told to stop and
  // ends on its own thread meanwhile: letting go of a folder watch can take the system tens of
  // milliseconds, which the opening of a document does not wait for.
  int StartWatcher(TFileChangeNotificationProc OnChange);
  // Stops the watcher, and those still ending, and waits for them; the field is empty while the
  // watcher stops.
  void StopWatcher();
  // Whether every watcher told to stop has ended its thread.
  bool RetiredWatchersEnded() const;

 private:
  struct TJob;
  struct TAhead;

  void RequireIdle(const char* Operation) const;
  // A converter of the current notation, lent the plug-in table.
  std::unique_ptr<TWikiConverter> NewConverter() const;
  void Finish(const std::shared_ptr<TJob>& Job);
  // Runs Work on the worker, then Finished and the deferred calls on the main thread; the session
  // is busy meanwhile.
  void RunOnWorker(std::function<void()> Work, std::function<void()> Finished);
  // The conversion made ahead when it is of the content, with the converter's notation and
  // plug-ins; the one kept is dropped either way.
  std::unique_ptr<TAhead> TakeAhead();
  // Forgets the conversion made ahead; its converter is freed on a thread of its own.
  void DropAhead();
  // Frees Converter, with its tree, on a thread of its own.
  void Release(std::unique_ptr<TWikiConverter> Converter);
  void RunDeferred();
  // Tells the watcher to stop and keeps it until a later call finds it ended; destroys those
  // told before that have ended.
  void RetireWatcher();

  TPostToMainThread FPost;
  std::string FCurrentFile;
  std::string FAssumedEncoding;
  std::string FEncoding;  // chosen by the reader, or empty
  std::u16string FContent;
  std::unique_ptr<TWikiConverter> FConverter;
  TNotation FConverterType = TNotation::Markdown;
  const TWikiPluginTable* FPlugins = nullptr;
  TExtensions FExtensions;
  std::u16string FCodeBlockMark;
  std::unique_ptr<const TPageSource> FPageSource;
  TDecoder FDecoder;
  // The text of Bytes, the document FilePath's: the decoder's, else the detected one.
  TDecodedText Decoded(const std::string& FilePath, std::string_view Bytes) const;
  std::unique_ptr<TFileChangeNotification> FFileChangeNotification;
  // Watchers told to stop whose threads may not have ended yet.
  std::vector<std::unique_ptr<TFileChangeNotification>> FRetiredWatchers;
  bool FBusy = false;
  std::thread FWorker;
  std::deque<std::function<void()>> FDeferred;
  std::jthread FReleaser;
  std::unique_ptr<TAhead> FAhead;
  // Completions posted by the worker hold only a weak reference to the session.
  std::shared_ptr<TDocumentSession*> FSelf = std::make_shared<TDocumentSession*>(this);
};

}  // namespace pevrana
