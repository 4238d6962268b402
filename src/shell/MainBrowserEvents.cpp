// The main window's handlers of the browser's events: they pass navigations to the browser
// policy and handle what a finished navigation refreshes, the page's messages, the context menu
// and the colours.
#include <vector>

#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/BrowserPolicy.h"
#include "shell/Main.h"
#include "shell/PageCode.h"
#include "shell/PageText.h"
#include "shell/ReadingPosition.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

constexpr int PreferLight = 1;
constexpr int PreferDark = 2;
constexpr double DarkBackground = 31 / 255.0;

bool IsSaveOrReloadAction(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TfrmMain::brwMainNavigationStarting(TNavigationStartingArgs& Args) {
  Guarded([&] {
    FNeedRewriteContent = TCustomBrowser::GetNavigationKind(Args.Decision) == 1;
    FBrowserPolicy->NavigationStarting(Args);
  });
}

void TfrmMain::brwMainNavigationCompleted() {
  Guarded([this] {
    if (IsGeneratedPageShown()) {
      brwMain->ClearBrowsingHistory();
    }
    if (FNeedRewriteContent) {
      FNeedRewriteContent = false;
      RewriteContent();
    }
    ShowPendingPlace();
    UpdateNavigationActions();
  });
}

void TfrmMain::brwMainNewWindowRequested(TNewWindowRequestedArgs& Args) {
  Guarded([&] { FBrowserPolicy->NewWindowRequested(Args); });
}

void TfrmMain::brwMainWebMessageReceived(const std::string& Json) {
  if (IsRemoteImagesNotice(Json)) {
    RemoteImagesBlocked();
    return;
  }
  if (IsBlockedNotice(Json)) {
    BlockedItemReceived(Json);
    return;
  }
  if (PageNoteReceived(Json)) return;
  if (LeavePage(Json)) return;
  if (Json == R"({"assistivePress":true})") {
    brwMain->AssistivePressed();
    return;
  }
  if (const auto position = ReadingPositionOfMessage(Json)) {
    ReadingPositionReceived(*position);
    return;
  }
  const auto text = ClipboardTextOfMessage(Json);
  if (!text) {
    return;  // not a message of ours; the page gets no answer either way
  }
  // Only the text of a code block that the converter made reaches the clipboard, as it wrote it.
  if (!IsCodeBlockText(FPagePatches.PageHtml(), Utf8ToUtf16(FCodeBlockMark), Utf8ToUtf16(*text))) {
    g_message("Refused a copy of a text that is no code block of the document");
    return;
  }
  // The copy button sends its text only for the reader's click; the press must have reached
  // the view as well.
  if (!brwMain->TakeReaderPress()) {
    g_message("Refused a copy request without a press of the reader");
    return;
  }
  Gtk::Clipboard::get()->set_text(*text);
  Gtk::Clipboard::get()->store();
}

void TfrmMain::BrowserContextMenuRequested(WebKitContextMenu* Menu) {
  if (!IsGeneratedPageShown()) {
    return;
  }
  const int count = static_cast<int>(webkit_context_menu_get_n_items(Menu));
  for (int i = count - 1; i >= 0; --i) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(Menu, i);
    if (IsSaveOrReloadAction(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(Menu, item);
    }
  }
}

void TfrmMain::ApplyBrowserColors() {
  if (FSettings->GetStyle() == DarkStyle) {
    brwMain->SetPreferredColorScheme(PreferDark);
    brwMain->SetDefaultBackgroundColor(DarkBackground, DarkBackground, DarkBackground, 1.0);
  } else {
    brwMain->SetPreferredColorScheme(PreferLight);
    brwMain->SetDefaultBackgroundColor(1.0, 1.0, 1.0, 1.0);
  }
}

}  // namespace pevrana
