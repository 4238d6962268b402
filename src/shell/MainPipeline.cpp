// The main window's road from document file to shown page: it asks the document session to read
// and convert, fills the template, shows the page and the table of contents, and rewrites the
// page in place when the file changes.
#include <cstring>
#include <filesystem>

#include "document/HeadingLinks.h"
#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "resources/Language.h"
#include "resources/RecentFile.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/DocumentSession.h"
#include "shell/ExportHtml.h"
#include "shell/ImageHints.h"
#include "shell/Main.h"
#include "shell/PageCode.h"
#include "shell/PageLibraries.h"
#include "shell/PageSecurity.h"
#include "shell/PageText.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "text/Encoding.h"
#include "text/HtmlEncoding.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

std::string MessageOf(const std::exception_ptr& Failure) {
  try {
    std::rethrow_exception(Failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

// Whether Html shows nothing but white space.
bool IsBlank(const std::u16string& Html) {
  return Html.find_first_not_of(u" \t\r\n") == std::u16string::npos;
}

// Text with the characters that mean markup in HTML written as references.
std::u16string EscapeMarkup(std::u16string_view Text) { return HtmlTextEncoded(Text); }

}  // namespace

bool TfrmMain::IsConverting() const { return FSession->Busy(); }

const std::string& TfrmMain::CurrentFile() const { return FSession->CurrentFile(); }

void TfrmMain::TryOpenFile(const std::string& FilePath, bool SkipRecent) {
  Guarded([&] { OpenFile(FilePath, SkipRecent); });
}

void TfrmMain::OpenFile(const std::string& FilePath, bool SkipRecent) {
  if (FilePath.empty()) {
    return;
  }
  // Put off while a conversion runs; a read error is then shown, as there is no caller left.
  if (FSession->DeferWhileBusy([this, FilePath, SkipRecent] { TryOpenFile(FilePath, SkipRecent); })) {
    return;
  }
  std::string path = FilePath;
  if (path.front() != '/') {
    path = std::filesystem::absolute(path).lexically_normal().string();
  }
  const bool isAnotherFile = path != CurrentFile();
  PlanPlace(path, isAnotherFile);
  ApplyFileEncoding(path);
  try {
    ReadDocument(path);
  } catch (const std::exception&) {
    FPendingPlaceScript.clear();  // the shown page stays where it is, read as it was
    ApplyFileEncoding(CurrentFile());
    throw;
  }
  DocumentOpened(path, isAnotherFile);
  ShowEncodingNote();
  ShowDocumentFolder(path);
  FBlockedNotice->SetDocument(path);
  if (isAnotherFile) FRemoteImagesBar.Clear();
  ShowPage();
  // The recent-file lists are written while the document converts.
  if (!SkipRecent) {
    AddRecentFile(path);
  }
}

bool TfrmMain::ReadDocument(const std::string& FilePath) {
  try {
    return FSession->ReadDocument(FilePath);
  } catch (const TBinaryFileError&) {
    throw TBinaryFileError(BinaryFileMessage(FLanguage.get(), FilePath));
  }
}

void TfrmMain::ShowEncodingNote() {
  FInfoBar.Clear();
  const std::string& encoding = FSession->AssumedEncoding();
  if (!encoding.empty()) {
    FInfoBar.ShowText(FormatError(
        GetCaption("Main.Info.EncodingAssumed", "この文書はUTF-8ではないため、%s として読み込みました。"),
        encoding, 0));
  }
}

std::u16string TfrmMain::ShownHtml(std::u16string Html) const {
  // The images the reader let in show their plain pictures, chosen by nothing the view tells.
  if (FPageRemoteImages) Html = WithoutImageHints(std::move(Html));
  if (!IsBlank(Html)) return Html;
  return u"<p class=\"empty-document\">" +
         EscapeMarkup(Utf8ToUtf16(GetCaption("Main.Page.EmptyDocument", "この文書は空です。"))) + u"</p>";
}

void TfrmMain::ReloadFile() { OpenFile(CurrentFile(), false); }

void TfrmMain::ShowPage() {
  const std::string templatePath = TemplateFileOf(FTemplate.get(), FAppFolder);
  std::error_code error;
  if (!std::filesystem::is_regular_file(templatePath, error)) {
    ShowError(GetCaption("Main.Message.TemplateNotFound", "テンプレートファイルが見つかりません。") +
              "\n\r" + templatePath);
    brwMain->NavigateToString({});
    DocumentShown();
    return;
  }
  PrepareConverter();
  FSession->Convert([this, templatePath](std::u16string Html, std::exception_ptr Failure) {
    if (Failure) {
      ShowError(MessageOf(Failure));
      return;
    }
    Guarded([&] {
      // Only the template's own scripts carry the page's nonce; the policy travels with the page.
      TPageScripts scripts;
      scripts.Nonce = NewScriptNonce();
      const bool remoteImages = RemoteImagesAllowed();
      FPageRemoteImages = remoteImages;
      if (remoteImages) FRemoteImagesBar.Clear();
      brwMain->SetSecurityPolicy(ContentSecurityPolicy(scripts.Nonce, remoteImages),
                                 ContentSecurityPolicy({}, remoteImages));
      brwMain->SetPageLibraries(NeededLibraries(Html));
      // A big document's page holds its start; the rest streams in through the page's script.
      std::u16string first = FPagePatches.Reset(ShownHtml(std::move(Html)));
      brwMain->SetPageSerial(FPagePatches.Serial());
      brwMain->NavigateToString(FillPage(templatePath, FDesign.get(), FLanguage.get(), CurrentFile(),
                                         [&] { return std::move(first); }, scripts,
                                         Utf8ToUtf16(DocumentTitle())));
      ShowPageProgress();
    });
    DocumentShown();
  });
}

void TfrmMain::DocumentShown() {
  FillToc();
  UpdateFileActions();
  UpdateTitle();
  StartWatcher();
}

void TfrmMain::StartWatcher() {
  const int code = FSession->StartWatcher([this](const std::string& FilePath) { FileChanged(FilePath); });
  if (code != 0) {
    ShowError(FormatError(GetCaption("Main.Message.FileCanNotFollow", "ファイルの変更を追えません。%s [%d]"),
                          std::strerror(code), code));
  }
}

void TfrmMain::PrepareConverter() {
  FSession->PrepareConverter(GetSelectedNotation(), FWikiPlugins.get());
  FSession->SetExtensions(ExtensionsOf(
      [this](const std::string& Key, const std::string& Default) { return GetCaption(Key, Default); }, *FSettings));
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
  RememberNotation();
  // The notation is read when the opening runs, so a change made during a conversion counts.
  TryOpenFile(CurrentFile(), false);
}

bool TfrmMain::IsGeneratedPageShown() const { return brwMain->LocationURL().empty(); }

void TfrmMain::RewriteContent() {
  if (FSession->DeferWhileBusy([this] { Guarded([this] { RewriteContent(); }); })) {
    return;
  }
  if (CurrentFile().empty() || !IsGeneratedPageShown()) {
    return;
  }
  PrepareConverter();
  // A save of the same text, or a late signal of a save already shown, needs no new page.
  if (!ReadDocument(CurrentFile())) {
    return;
  }
  ShowEncodingNote();
  FSession->Convert([this](std::u16string Html, std::exception_ptr Failure) {
    if (Failure) {
      ShowError(MessageOf(Failure));
      return;
    }
    FillToc();
    if (const unsigned needed = NeededLibraries(Html); (needed & ~brwMain->PageLibraries()) != 0) {
      brwMain->LoadPageLibraries(needed);
    }
    // Only the blocks that changed travel; the page's script fetches them over the reply channel.
    FPagePatches.Change(ShownHtml(std::move(Html)));
    if (FPagePatches.Pending()) {
      brwMain->ExecuteScript(PullPatchScript);
    }
    ShowPageProgress();
  });
}

void TfrmMain::FileChanged(const std::string& FilePath) {
  // A notification that comes during a conversion waits for it; an error then has been shown.
  if (FSession->DeferWhileBusy([this, FilePath] { Guarded([&] { FileChanged(FilePath); }); })) {
    return;
  }
  ++FFileChangesTaken;
  SearchDocumentChanged(FilePath);
  // A late notification about a document that has since been replaced does nothing. File names
  // on this system tell letter case apart.
  if (FilePath != CurrentFile()) {
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(FilePath, error)) {
    // The page stays for the reader to finish; the watcher goes on, and a file that takes the
    // name again is shown again.
    FInfoBar.ShowAction(FormatError(GetCaption("Main.Info.DocumentDeleted",
                                               "「%s」は削除されたか移動されました。閉じるか、同じ名前のファイルが"
                                               "現れるまで、このまま表示します。"),
                                    FilePath, 0),
                        GetCaption("Main.Button.CloseDocument", "閉じる"), [this] { Guarded([this] { CloseDocument(); }); },
                        true);
    return;
  }
  try {
    RewriteContent();
  } catch (const std::exception& failure) {
    ShowError(failure.what());
    throw;  // ends the watcher: later changes are followed again after the next opening
  }
}

void TfrmMain::CloseDocument() {
  if (FSession->DeferWhileBusy([this] { CloseDocument(); })) {
    return;
  }
  FSession->Close();
  FInfoBar.Clear();
  FRemoteImagesBar.Clear();
  FBlockedNotice->SetDocument({});
  FTocSelectionConnection.block();
  FTocStore->clear();
  FTocHeadings = {};
  FTocSelectionConnection.unblock();
  brwMain->Clear();
  UpdateFileActions();
  UpdateTitle();
}

void TfrmMain::FillToc() {
  TTocHeadings headings;
  if (const TWikiConverter* converter = FSession->Converter()) {
    headings.Top = FSession->ConverterType() == TNotation::Pukiwiki ? 2 : 1;
    for (const auto& item : converter->Header().HeaderList()) {
      headings.Items.emplace_back(item->ShownText, item->Level);
    }
  }
  // An edit seldom touches the headings: the list, its selection and its scroll position then
  // stay as they are.
  if (headings == FTocHeadings) {
    return;
  }
  FTocHeadings = std::move(headings);
  FTocSelectionConnection.block();
  // Filled apart from the list, which would otherwise lay itself out again for every line.
  lsbToc.unset_model();
  FTocStore->clear();
  for (const auto& [text, level] : FTocHeadings.Items) {
    const auto row = *FTocStore->append();
    row[FTocColumn] = Utf16ToUtf8(TocLine(text, level, FTocHeadings.Top));
    row[FTocTipColumn] = Glib::Markup::escape_text(Utf16ToUtf8(text));
  }
  lsbToc.set_model(FTocStore);
  FTocSelectionConnection.unblock();
}

std::vector<std::string> TfrmMain::TocTexts(const Gtk::TreeModelColumn<Glib::ustring>& Column) const {
  std::vector<std::string> texts;
  for (const auto& row : FTocStore->children()) {
    texts.push_back(Glib::ustring(row[Column]).raw());
  }
  return texts;
}

void TfrmMain::SelectTocLine(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FTocStore->children().size())) {
    lsbToc.get_selection()->unselect_all();
    return;
  }
  lsbToc.get_selection()->select(FTocStore->children()[Index]);
}

void TfrmMain::lsbTocClick() {
  const auto row = lsbToc.get_selection()->get_selected();
  const TWikiConverter* converter = FSession->Converter();  // none while the list is rebuilt
  if (!row || converter == nullptr) {
    return;
  }
  const int index = FTocStore->get_path(row)[0];
  const auto& list = converter->Header().HeaderList();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    return;
  }
  // A page still on its way scrolls once the heading arrives; one not yet loaded, once complete.
  // Headings before it with the same id (an empty one, from a caption of punctuation alone, or
  // one that a raw heading of the document repeats) tell which of them it is.
  size_t occurrence = 0;
  for (int i = 0; i < index; ++i) {
    if (list[i]->Id == list[index]->Id) ++occurrence;
  }
  const std::string script = Utf16ToUtf8(ScrollToHeadingScript(list[index]->Id, occurrence));
  if (FPagePatches.Started()) {
    brwMain->ExecuteScript(script);
  } else {
    WhenPageComplete([this, script] { brwMain->ExecuteScript(script); });
  }
}

void TfrmMain::SaveConvertedHtml(const std::string& Target, TExportDone Done) {
  if (FSession->DeferWhileBusy([this, Target, Done] { SaveConvertedHtml(Target, Done); })) {
    return;
  }
  PrepareConverter();
  FSession->Convert([this, Target, Done](std::u16string Html, std::exception_ptr Failure) {
    // The mark of the code blocks is the viewer's own; the saved page goes without it.
    if (Failure) {
      Done(MessageOf(Failure));
      return;
    }
    if (const TWikiConverter* converter = FSession->Converter(); converter != nullptr) {
      ResolveHeadingLinks(Html, converter->Header());
    }
    Done(WriteHtmlPage(Target, ShownHtml(WithoutCodeBlockMark(Html, Utf8ToUtf16(FCodeBlockMark)))));
  });
}

void TfrmMain::LoadPlugins() {
  if (FSession->DeferWhileBusy([this] { LoadPlugins(); })) {
    return;
  }
  // The converter lets go of the old table before it goes.
  auto plugins = std::make_unique<TWikiPluginTable>(
      LoadViewerPlugins(FAppFolder, [this](const std::string& Message) { ShowError(Message); }));
  FSession->SetPlugins(plugins.get());
  FWikiPlugins = std::move(plugins);
}

std::string TfrmMain::ReadmeFile() const { return ReadmeFileOf(FLanguage.get(), FAppFolder); }

void TfrmMain::OpenReadme() {
  const std::string path = ReadmeFile();
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    TryOpenFile(path, true);
  }
}

void TfrmMain::AddRecentFile(const std::string& FilePath) {
  FRecentFiles->Add(FilePath);
  // The desktop's list of recent files as well, for the file manager and other programs.
  Gtk::RecentManager::get_default()->add_item(Glib::filename_to_uri(FilePath));
  BuildRecentFilesMenu();
}

const std::vector<std::string>& TfrmMain::RecentFiles() const { return FRecentFiles->Files(); }

}  // namespace pevrana
