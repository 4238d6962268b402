// The road from document file to shown page: reading, converting, filling the template, the
// table of contents, rewriting the page in place when the file changes, and closing.
#include <glib.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>

#include "shell/CallbackData.h"
#include "document/WikiConverter.h"
#include "plugins/PluginFolder.h"
#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentReader.h"
#include "shell/FileChangeNotification.h"
#include "shell/Main.h"
#include "shell/PageProducer.h"
#include "shell/PageSecurity.h"
#include "shell/PageText.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs a call on the main loop; safe from any thread.
void PostToMainLoop(std::function<void()> Call) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      ReleaseToCallback(std::make_unique<std::function<void()>>(std::move(Call))),
      DestroyCallbackData<std::function<void()>>);
}

}  // namespace

bool TfrmMain::DeferWhileBusy(std::function<void()> Call) {
  if (!FBusy) {
    return false;
  }
  Glib::signal_timeout().connect_once(
      [this, Call = std::move(Call)] {
        if (!DeferWhileBusy(Call)) Call();
      },
      50);
  return true;
}

std::u16string TfrmMain::ConvertContent() {
  PrepareConverter();
  // Short documents convert faster than a thread starts.
  constexpr size_t LongDocument = 256 * 1024;
  if (FContent.size() < LongDocument || FBusy) {
    return FConverter->WikiToHtml(FContent);
  }
  // Every handler that could reach the converter or the content waits while FBusy is set, so
  // no second conversion runs meanwhile.
  FBusy = true;
  std::u16string html;
  std::exception_ptr failure;
  std::atomic<bool> done{false};
  TWikiConverter& converter = *FConverter;
  const std::u16string& content = FContent;
  std::thread worker([&] {
    try {
      html = converter.WikiToHtml(content);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    g_main_context_wakeup(nullptr);
  });
  const auto context = Glib::MainContext::get_default();
  while (!done) {
    context->iteration(true);
  }
  worker.join();
  FBusy = false;
  if (failure) {
    std::rethrow_exception(failure);
  }
  return html;
}

void TfrmMain::TryOpenFile(const std::string& FilePath, bool SkipRecent) {
  if (DeferWhileBusy([this, FilePath, SkipRecent] { TryOpenFile(FilePath, SkipRecent); })) {
    return;
  }
  try {
    OpenFile(FilePath, SkipRecent);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::OpenFile(const std::string& FilePath, bool SkipRecent) {
  if (FilePath.empty()) {
    return;
  }
  std::string path = FilePath;
  if (path.front() != '/') {
    path = std::filesystem::absolute(path).lexically_normal().string();
  }
  FContent = ReadDocument(path);
  if (!SkipRecent) {
    AddRecentFile(path);
  }
  brwMain->SetVirtualHostNameToFolderMapping(DocumentFolderHost, FolderOf(path), 1);
  FBlockedNotice->SetDocument(path);
  brwMain->NavigateToString(BuildPage());
  FillToc();
  UpdateFileActions();
  UpdateTitle();
  StartWatcher();
}

void TfrmMain::ReloadFile() { OpenFile(FCurrentFile, false); }

std::u16string TfrmMain::ReadDocument(const std::string& FilePath) {
  if (FilePath.empty()) {
    return {};
  }
  std::u16string text = ReadDocumentText(FilePath);
  FCurrentFile = FilePath;
  return text;
}

void TfrmMain::StopWatcher() {
  // The field is empty while the old watcher stops; a notification it delivers meanwhile finds
  // no watcher.
  std::unique_ptr<TFileChangeNotification> watcher = std::move(FFileChangeNotification);
  watcher.reset();
}

void TfrmMain::StartWatcher() {
  StopWatcher();
  FFileChangeNotification = std::make_unique<TFileChangeNotification>(
      [this](const std::string& FilePath) { FileChanged(FilePath); }, &PostToMainLoop);
  if (FFileChangeNotification->SetNotifyFile(FCurrentFile)) {
    FFileChangeNotification->Start();
  } else {
    const int code = FFileChangeNotification->LastErrorCode();
    ShowError(std::to_string(code) + " " + std::strerror(code));
  }
}

std::string TfrmMain::BuildPage() {
  const std::string templatePath =
      (FTemplate ? FTemplate->CurrentPath() : FAppFolder + "template") + "/main.html";
  std::error_code error;
  if (!std::filesystem::is_regular_file(templatePath, error)) {
    ShowError(GetCaption("Main.Message.TemplateNotFound", "テンプレートファイルが見つかりません。") +
              "\n\r" + templatePath);
    return {};
  }
  TPageProducer pgpMain([this](const std::string& TagName) { return pgpMainHTMLTag(TagName); });
  pgpMain.SetHTMLFile(templatePath);
  // Only the template's own scripts carry the page's nonce.
  const std::string nonce = NewScriptNonce();
  const bool remoteImages = FSettings->GetLoadRemoteImages();
  brwMain->SetSecurityPolicy(ContentSecurityPolicy(nonce, remoteImages),
                             ContentSecurityPolicy({}, remoteImages));
  pgpMain.SetScriptNonce(nonce);
  return pgpMain.Content();
}

std::string TfrmMain::pgpMainHTMLTag(const std::string& TagName) {
  TPageTags tags;
  tags.CSSName = FDesign ? FDesign->CurrentName() : std::string();
  tags.Lang = GetCaption("HTML.Language", "ja");
  tags.FileName = FileNameOf(FCurrentFile);
  tags.ConvertDocument = [this] { return ConvertContent(); };
  return PageTagValue(TagName, tags);
}

void TfrmMain::PrepareConverter() {
  const TNotation selected = GetSelectedNotation();
  if (FConverter && FConverterType == selected) {
    return;
  }
  FConverter.reset();
  FConverter = CreateConverter(selected);
  FConverter->SetPlugins(FWikiPlugins.get());
  FConverter->SetGiveIdToHeader(true);
  FConverterType = selected;
}

TNotation TfrmMain::GetSelectedNotation() const {
  const int index = cmbNotation.get_active_row_number();
  switch (index) {
    case 0:
      return TNotation::Markdown;
    case 1:
      return TNotation::Pukiwiki;
    default:
      throw std::runtime_error("Not Impliment. Index=[" + std::to_string(index) + "}");
  }
}

void TfrmMain::SelectNotation(TNotation Value) {
  int index = -1;
  switch (Value) {
    case TNotation::Markdown:
      index = 0;
      break;
    case TNotation::Pukiwiki:
      index = 1;
      break;
    default:
      throw std::runtime_error("Invalid converter. Converter = [" +
                               std::to_string(static_cast<int>(Value)) + "]");
  }
  FNotationConnection.block();
  cmbNotation.set_active(index);
  FNotationConnection.unblock();
}

void TfrmMain::cmbNotationChange() {
  // Read when the opening runs, so that a change made during a conversion is not lost.
  if (DeferWhileBusy([this] { cmbNotationChange(); })) return;
  TryOpenFile(FCurrentFile, false);
}

bool TfrmMain::IsGeneratedPageShown() const { return brwMain->LocationURL().empty(); }

void TfrmMain::RewriteContent() {
  if (DeferWhileBusy([this] {
        try {
          RewriteContent();
        } catch (const std::exception& error) {
          ShowError(error.what());
        }
      })) {
    return;
  }
  if (FCurrentFile.empty() || !IsGeneratedPageShown()) {
    return;
  }
  PrepareConverter();
  FContent = ReadDocument(FCurrentFile);
  const std::u16string html = ConvertContent();
  FillToc();
  brwMain->ExecuteScript(Utf16ToUtf8(RewriteContentScript(html)));
}

void TfrmMain::FileChanged(const std::string& FilePath) {
  if (DeferWhileBusy([this, FilePath] {
        try {
          FileChanged(FilePath);
        } catch (const std::exception&) {
          // already shown
        }
      })) {
    return;
  }
  // A late notification about a document that has since been replaced does nothing. File names
  // on this system tell letter case apart.
  if (FilePath != FCurrentFile) {
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(FilePath, error)) {
    CloseDocument();
    return;
  }
  {
    try {
      RewriteContent();
    } catch (const std::exception& failure) {
      ShowError(failure.what());
      throw;  // ends the watcher: later changes are followed again after the next opening
    }
  }
}

void TfrmMain::CloseDocument() {
  FCurrentFile.clear();
  FContent.clear();
  FTocSelectionConnection.block();
  FTocStore->clear();
  FTocSelectionConnection.unblock();
  brwMain->Clear();
  if (FFileChangeNotification) {
    FFileChangeNotification->Terminate();
  }
  UpdateFileActions();
  UpdateTitle();
}

void TfrmMain::FillToc() {
  FTocSelectionConnection.block();
  FTocStore->clear();
  if (FConverter) {
    const int top = FConverterType == TNotation::Pukiwiki ? 2 : 1;
    for (const auto& item : FConverter->Header().HeaderList()) {
      (*FTocStore->append())[FTocColumn] = Utf16ToUtf8(TocLine(item->Caption, item->Level, top));
    }
  }
  FTocSelectionConnection.unblock();
}

std::vector<std::string> TfrmMain::TocLines() const {
  std::vector<std::string> lines;
  for (const auto& row : FTocStore->children()) {
    lines.push_back(Glib::ustring(row[FTocColumn]).raw());
  }
  return lines;
}

void TfrmMain::SelectTocLine(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FTocStore->children().size())) {
    lsbToc.get_selection()->unselect_all();
    return;
  }
  lsbToc.get_selection()->select(FTocStore->children()[Index]);
}

void TfrmMain::lsbTocClick() {
  if (FBusy) {
    return;  // the heading list is being rebuilt
  }
  const auto row = lsbToc.get_selection()->get_selected();
  if (!row || !FConverter) {
    return;
  }
  const int index = FTocStore->get_path(row)[0];
  const auto& list = FConverter->Header().HeaderList();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    return;
  }
  brwMain->ExecuteScript(Utf16ToUtf8(ScrollToHeadingScript(list[index]->Id)));
}

void TfrmMain::LoadPlugins() {
  FWikiPlugins.reset();
  FWikiPlugins = std::make_unique<TWikiPluginTable>();
  if (FConverter) {
    FConverter->SetPlugins(FWikiPlugins.get());
  }
  try {
    *FWikiPlugins = LoadPluginFolder(FAppFolder + "plugin");
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::OpenReadme() {
  const std::string path = FAppFolder + GetCaption("File.Readme", "Readme.txt");
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    TryOpenFile(path, true);
  }
}

void TfrmMain::AddRecentFile(const std::string& FilePath) {
  FRecentFiles->Add(FilePath);
  BuildRecentFilesMenu();
}

const std::vector<std::string>& TfrmMain::RecentFiles() const { return FRecentFiles->Files(); }

}  // namespace pevrana
