// The main window's folder: File > Open Folder..., the recent folders, the side bar's Files tab
// and the book that bounds the shown document's links and lends its converter the other pages.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "resources/RecentFile.h"
#include "settings/AppSettings.h"
#include "shell/DocumentSession.h"
#include "shell/FilesSidebar.h"
#include "shell/Main.h"
#include "shell/PagePatch.h"
#include "shell/PageSecurity.h"
#include "shell/SearchSidebar.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "shell/folder/FolderBook.h"
#include "shell/folder/FolderPageSource.h"
#include "shell/folder/FolderWalker.h"
#include "text/HtmlEncoding.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// Sets the length of the recent list and also the number of settings slots, so RestoreFolderState
// and SaveFolderState both go over slots 0 to 9. With a lower limit, the values already stored in
// the slots above it would neither be read nor overwritten.
constexpr int RecentFolderLimit = 10;
// The most entries looked at for a folder's first document before the folder counts as empty of
// them; the tree still lists them all.
constexpr size_t FirstDocumentSearch = 20000;

// The folder of the document host under which an opened folder is served, so that a ".." that
// would leave it stops at the host's root, outside that folder's addresses.
constexpr const char* BookSegment = "~folder";

// Slots count from 0, so slot 3 is stored as "RecentFolder3". Restoring and saving share this so
// that their keys cannot drift apart.
std::string RecentFolderKey(int Slot) { return "RecentFolder" + std::to_string(Slot); }

// Follows the links in the part of the path that exists and normalises the rest, so a file that is
// missing still gets a comparable path. On an error the path comes back as given instead of
// throwing. Files are brought into this form before a book is asked whether it contains them or
// has them as a page.
fs::path Resolved(const fs::path& Path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(Path, error);
  return error ? Path : resolved;
}

// The document a folder opens at: its README.md or index.md, a site's FrontPage, else the first
// document of its walk; empty when it has none.
std::string FirstDocument(const TFolderBook& Book) {
  // A site without this page is no error: the search goes on with the fixed names below and then
  // the walk.
  if (const TPukiwikiSite* site = Book.Site()) {
    if (const TSitePage* front = site->FindPage(u"FrontPage")) return front->File.string();
  }
  // The order decides when several exist: a README.md wins over an index.md beside it. The
  // overload with an error code answers false for a missing or unreadable name, and a directory of
  // that name does not count.
  for (const char* name : {"README.md", "readme.md", "index.md"}) {
    std::error_code error;
    if (fs::is_regular_file(Book.Root() / name, error)) return (Book.Root() / name).string();
  }
  std::string first;
  size_t seen = 0;
  std::stop_source found;
  // The callback writes to this function's locals by reference, and the result is read as soon as
  // the walk returns. The walk gets only the token; the callback ends it through the source.
  WalkFolder(Book.Root(), {}, found.get_token(), [&](std::vector<TFolderEntry> Batch) {
    for (const TFolderEntry& entry : Batch) {
      if ((entry.Kind == TFolderEntryKind::Document || entry.Kind == TFolderEntryKind::Page) && first.empty()) {
        first = entry.Path.string();
      }
      // An entry is tested as a document before it is counted, so the 20000th entry can still be
      // the result; if it is none, the walk stops there with an empty answer. A batch arriving
      // after the stop cannot replace a document already found, as the assignment above needs an
      // empty result.
      if (!first.empty() || ++seen >= FirstDocumentSearch) {
        found.request_stop();
        return;
      }
    }
  });
  return first;
}

// For captions set between the tags of a generated page: a "<" or "&" in a translation must show
// as text and not become markup.
std::u16string Escaped(std::u16string_view Text) { return HtmlTextEncoded(Text); }

}  // namespace

// Wraps the table of contents' panel in the side bar and returns the whole for the window to
// place. It must run before RestoreFolderState, SaveFolderState or OpenFolder, which use the side
// bar and the recent list without testing them for null.
Gtk::Widget& TfrmMain::CreateFilesSidebar() {
  FFilesSidebar = std::make_unique<TFilesSidebar>(
      pnlToc, TFilesSidebar::THooks{
                  [this](const std::string& Path) { OpenLinkedDocument(Path, {}); },
                  [this](const std::string& Entry, const std::string& Reason) {
                    // The entry and its reason fill the caption's one placeholder together, as in
                    // "notes (Permission denied)".
                    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.FolderEntryUnreadable", "「%s」を読めません。"),
                                                  Entry + " (" + Reason + ")", 0),
                                      true);
                  }});
  // The margin goes to the side bar as a whole, which the width of the table of contents measures.
  pnlToc.set_margin_left(0);
  FFilesSidebar->Widget().set_margin_left(FTocMarginLeft);
  FRecentFolders = std::make_unique<TRecentFile>(RecentFolderLimit);
  CreateSearchSidebar();
  ShowFolderCaptions();
  return FFilesSidebar->Widget();
}

// Only readies the two entries: CreateMenus puts them into the File menu, ShowCaptions labels them
// and BuildRecentFoldersMenu fills the submenu, which is attached empty here.
void TfrmMain::CreateFolderActions() {
  actOpenFolder = add_action("open-folder", sigc::mem_fun(*this, &TfrmMain::actOpenFolderExecute));
  mniFileOpenFolder.set_use_underline(true);
  SetActionName(mniFileOpenFolder, "win.open-folder");
  mniFileOpenRecentFolder.set_use_underline(true);
  mniFileOpenRecentFolder.set_submenu(mnuFileOpenRecentFolder);
}

void TfrmMain::ShowFolderCaptions() {
  // ShowCaptions comes here too, possibly before there is a side bar. Nothing is lost then, since
  // CreateFilesSidebar calls this again once it has made one.
  if (FFilesSidebar) {
    FFilesSidebar->SetCaptions(GetCaption("Main.SideBar.Contents", "目次"), GetCaption("Main.SideBar.Files", "ファイル"),
                               GetCaption("Main.SideBar.ShowConfigPages", "設定ページ(:で始まるページ)を表示"));
  }
  ShowSearchCaptions();
}

void TfrmMain::BuildRecentFoldersMenu() {
  for (auto* child : mnuFileOpenRecentFolder.get_children()) mnuFileOpenRecentFolder.remove(*child);
  FRecentFolderItems.clear();
  if (!FRecentFolders) return;
  const auto& folders = FRecentFolders->Files();
  for (size_t i = 0; i < folders.size(); ++i) {
    auto entry = std::make_unique<Gtk::MenuItem>(folders[i], false);
    entry->set_name("mniFileOpenRecentFolder" + std::to_string(i));
    // A copy for the handler, because the list may have changed by the time the idle callback
    // runs.
    const std::string folder = folders[i];
    // Opened once the menu has closed: opening rebuilds the menu that holds the item.
    entry->signal_activate().connect([this, folder] {
      Glib::signal_idle().connect_once([this, folder] { Guarded([&] { OpenFolder(folder, false); }); });
    });
    mnuFileOpenRecentFolder.append(*entry);
    // The vector owns the entries and the menu only shows them. Without this, each would be
    // destroyed at the end of its turn of the loop and vanish from the menu.
    FRecentFolderItems.push_back(std::move(entry));
  }
  mnuFileOpenRecentFolder.show_all();
  mniFileOpenRecentFolder.set_sensitive(!folders.empty());
}

const std::vector<std::string>& TfrmMain::RecentFolders() const { return FRecentFolders->Files(); }

void TfrmMain::RestoreFolderState() {
  Guarded([this] {
    std::vector<std::string> folders;
    for (int i = 0; i < RecentFolderLimit; ++i) {
      std::string folder = FSettings->GetString(RecentFolderKey(i), "");
      // Empty slots are dropped and the order kept: with slots 0 and 2 filled and 1 empty, the
      // list has two folders.
      if (!folder.empty()) folders.push_back(std::move(folder));
    }
    FRecentFolders->SetFiles(std::move(folders));
    const int tab = FSettings->GetInteger("SideBarTab", TFilesSidebar::ContentsPage);
    // A stored number that is none of the three pages falls back to the contents.
    FFilesSidebar->SetPage(tab == TFilesSidebar::FilesPage || tab == TFilesSidebar::SearchPage ? tab
                                                                                               : TFilesSidebar::ContentsPage);
  });
  BuildRecentFoldersMenu();
}

void TfrmMain::SaveFolderState() {
  const auto& folders = FRecentFolders->Files();
  for (int i = 0; i < RecentFolderLimit; ++i) {
    // Writes every slot, the unused ones as empty: with three folders, slots 3 to 9 are blanked.
    // Otherwise folders that have left the list would return at the next restore.
    FSettings->SetString(RecentFolderKey(i), i < static_cast<int>(folders.size()) ? folders[i] : std::string());
  }
  FSettings->SetInteger("SideBarTab", FFilesSidebar->Page());
}

void TfrmMain::actOpenFolderExecute() {
  Gtk::FileChooserDialog dialog(*this, GetCaption("Main.Menu.File.OpenFolder.Hint", "フォルダーを開く"),
                                Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
  dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button("_Open", Gtk::RESPONSE_ACCEPT);
  if (FBook) dialog.set_current_folder(FBook->Root().string());
  if (RunDialog(dialog) == Gtk::RESPONSE_ACCEPT) {
    const std::string folder = dialog.get_filename();
    // The dialog object lives until the end of the block, so without this it would stay on the
    // screen while the folder opens.
    dialog.hide();
    Guarded([&] { OpenFolder(folder, false); });
  }
}

void TfrmMain::OpenFolder(const std::string& Folder, bool SkipRecent) {
  // The deferred call holds copies, since the references would be gone when it runs. It brings its
  // own Guarded, because the caller's no longer surrounds it by then.
  if (FSession->DeferWhileBusy([this, Folder, SkipRecent] { Guarded([&] { OpenFolder(Folder, SkipRecent); }); })) {
    return;
  }
  std::error_code error;
  // Opened only to learn whether the folder can be listed. The throw comes before the book, the
  // recent list and the side bar are touched, so a failure leaves the present folder in place.
  fs::directory_iterator listing(Folder, error);
  if (error) {
    throw std::runtime_error(FormatError(GetCaption("Main.Message.FolderCanNotOpen", "フォルダー「%s」を開けません。"),
                                         Folder + " (" + error.message() + ")", 0));
  }
  auto book = std::make_shared<const TFolderBook>(Folder);
  // Keeps the book's form of the root, not the text passed in. While this is not empty the user
  // has a folder open, and ShowDocumentFolder builds its next book from it as long as the
  // documents lie inside.
  FOpenedFolder = book->Root().string();
  FBook = book;
  if (!SkipRecent) {
    FRecentFolders->Add(FOpenedFolder);
    BuildRecentFoldersMenu();
  }
  // The tree and the search get the folder before a document is looked for, so they show it even
  // when only the hint follows.
  FFilesSidebar->ShowFolder(book->Root());
  FSearchSidebar->SetFolder(book->Root());
  FFilesSidebar->SetPage(TFilesSidebar::FilesPage);
  const std::string first = FirstDocument(*book);
  if (first.empty()) {
    ShowFolderHint();
    return;
  }
  OpenFile(first, true);
}

void TfrmMain::TryOpenPath(const std::string& Path) {
  std::string path = Path;
  if (path.starts_with("file:")) {
    try {
      // Decodes the escapes as well, so "a%20b" in the address becomes "a b" for the directory
      // test.
      path = Glib::filename_from_uri(path);
    } catch (const Glib::Error&) {
      path = Path;  // left to the opening of a document, which names the error
    }
  }
  if (std::error_code error; !path.empty() && fs::is_directory(path, error)) {
    // Makes a relative argument independent of the working directory and removes its dots:
    // "docs/../notes" ends in "notes" below that directory.
    Guarded([&] { OpenFolder(fs::absolute(path).lexically_normal().string(), false); });
  } else {
    // Passes on the argument as it came, not the decoded path, which serves only to recognise a
    // folder. A missing or empty path lands here too, as it is no directory.
    TryOpenFile(Path, false);
  }
}

std::string TfrmMain::DocumentBoundary() const {
  if (FBook && !CurrentFile().empty()) return FBook->Root().string() + "/";
  return FolderOf(CurrentFile());
}

bool TfrmMain::IsSitePage(const std::string& FilePath) const {
  // The file is resolved first, so a page reached through a link is still found. Without a book or
  // a site the answer is false.
  return FBook && FBook->Site() && FBook->Site()->PageOfFile(Resolved(FilePath)) != nullptr;
}

void TfrmMain::ShowDocumentFolder(const std::string& FilePath) {
  const fs::path file = Resolved(FilePath);
  std::shared_ptr<const TFolderBook> book;
  if (!FOpenedFolder.empty()) {
    // Read anew: a site's pages may have come or gone since.
    book = std::make_shared<const TFolderBook>(FOpenedFolder);
    if (!book->Contains(file)) {
      book.reset();
      FOpenedFolder.clear();  // a document of another folder: its own folder is the book
    }
  }
  if (!book) book = std::make_shared<const TFolderBook>(file.parent_path());
  FBook = book;
  // The path from the root down to the document's folder: with the root "/docs" and the file
  // "/docs/guide/a.md" it is "guide", mapped as "guide/". A file directly in the root gives "." or
  // nothing, which becomes an empty string.
  const std::u16string below = RelativeHref(file.parent_path(), book->Root());
  MapBook(below == u"." || below.empty() ? std::string() : Utf16ToUtf8(below) + "/");

  auto source = std::make_unique<TFolderPageSource>(book, file, FFilesSidebar->ShowsConfigPages());
  const TSitePage* page = source->SitePage();
  // A site's pages are read in the site's encoding: the first reading of a page of a site not
  // yet known detected it, and is done again.
  const bool readAsPage = FDecoderBook && FDecoderBook->Site() && FDecoderBook->Site()->PageOfFile(file);
  FDecoderBook = book;
  // The decoder shares ownership of the book, which therefore outlives a later change of FBook.
  // For a file that is no page of the site it returns nothing.
  FSession->SetDecoder([book](const std::string& Path, std::string_view Bytes) -> std::optional<TDecodedText> {
    const TSitePage* page = book->Site() ? book->Site()->PageOfFile(Resolved(Path)) : nullptr;
    if (!page) return std::nullopt;
    return TDecodedText{DecodePageText(Bytes, page->Encoding), {}};
  });
  // Comes after SetDecoder, so that this reading goes through the site's encoding.
  if (page && !readAsPage) {
    ReadDocument(FilePath);
    ShowEncodingNote();
  }
  // Copied out before the source is given away, since the page was obtained from it; afterwards
  // the pointer is only tested for null.
  FSitePageName = page ? Utf16ToUtf8(page->Name) : std::string();
  FSession->SetPageSource(std::move(source));
  // A file with an entry of its own in FFileNotations keeps that notation even if it is a site's
  // page.
  if (page && !FFileNotations.contains(FilePath)) SelectNotation(TNotation::Pukiwiki);
  if (book->Site() && book->Site()->Encoding() != TSiteEncoding::Utf8) {
    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.SiteEncoding", "このサイトのページは %s で読み込みました。"),
                                  SiteEncodingName(book->Site()->Encoding()), 0));
  }
  FFilesSidebar->ShowFolder(book->Root());
  FSearchSidebar->SetFolder(book->Root());
  FFilesSidebar->MarkDocument(file.string());
}

// Needs FBook to be set. Below is empty or ends in "/", and is the document's folder relative to
// the book's root.
void TfrmMain::MapBook(const std::string& Below) {
  const std::string folder = FBook->Root().string() + "/";
  const std::string segmentHost = std::string(DocumentFolderHost) + "/" + BookSegment;
  if (FOpenedFolder.empty() && Below.empty()) {
    // A document on its own: its folder is the host's root, as it always was.
    brwMain->SetVirtualHostNameToFolderMapping(segmentHost, {}, 0);
    brwMain->SetVirtualHostNameToFolderMapping(DocumentFolderHost, folder, 1);
    FFolderAddress.clear();
    FPagePath.clear();
  } else {
    // Replaces what an earlier document may have mapped to the whole host; otherwise that folder
    // would stay reachable beside this one. The other branch does the same for the segment.
    brwMain->SetVirtualHostNameToFolderMapping(DocumentFolderHost, {}, 0);
    brwMain->SetVirtualHostNameToFolderMapping(segmentHost, folder, 1);
    FFolderAddress = std::string(BrowserScheme) + "://" + segmentHost + "/";
    // With "guide/" below the root this is "~folder/guide/", so the page's relative links resolve
    // from the document's own folder.
    FPagePath = std::string(BookSegment) + "/" + Below;
  }
  brwMain->SetGeneratedPagePath(FPagePath);
}

void TfrmMain::ShowFolderHint() {
  // The old document goes first, then its page source and site page name, so that nothing of it is
  // left behind the hint.
  CloseDocument();
  FSession->SetPageSource(nullptr);
  FSitePageName.clear();
  MapBook({});
  TPageScripts scripts;
  // The same nonce goes into the policy and, through the scripts, into the page: with two
  // different ones the page's own scripts would not run.
  scripts.Nonce = NewScriptNonce();
  const bool remoteImages = FSettings->GetLoadRemoteImages();
  brwMain->SetSecurityPolicy(ContentSecurityPolicy(scripts.Nonce, remoteImages), ContentSecurityPolicy({}, remoteImages));
  std::u16string hint =
      u"<p class=\"empty-document\">" +
      Escaped(Utf8ToUtf16(GetCaption("Main.Page.FolderWithoutDocuments",
                                     "このフォルダーには文書がありません。文書を置くと「ファイル」の一覧に現れます。"))) +
      u"</p>";
  std::u16string first = FPagePatches.Reset(std::move(hint));
  // Read after Reset, so that the browser gets the serial belonging to this page.
  brwMain->SetPageSerial(FPagePatches.Serial());
  // The callback moves the text out, so it yields the hint only once.
  brwMain->NavigateToString(FillPage(TemplateFileOf(FTemplate.get(), FAppFolder), FDesign.get(), FLanguage.get(),
                                     FBook->Root().string(), [&] { return std::move(first); }, scripts));
}

}  // namespace pevrana
