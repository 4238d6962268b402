// The main window's handlers of the browser's events: which navigations stay in the view, what a
// finished navigation refreshes, the page's messages, the context menu and the colours.
#include <gio/gio.h>

#include <vector>

#include "settings/AppSettings.h"
#include "shell/BlockedNotice.h"
#include "shell/Main.h"
#include "shell/PageText.h"

namespace pevrana {

namespace {

// The message for a link that cannot be opened, with the error number filled in.
std::string FormatNumber(std::string format, int number) {
  const size_t at = format.find("%d");
  if (at != std::string::npos) {
    format.replace(at, 2, std::to_string(number));
  }
  return format;
}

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

void TfrmMain::OpenWebAddress(const std::string& Uri) {
  int result = 0;
  if (FOptions.OpenUri) {
    result = FOptions.OpenUri(Uri);
  } else {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(Uri.c_str(), nullptr, &error)) {
      result = error != nullptr && error->code != 0 ? error->code : -1;
      if (error != nullptr) g_error_free(error);
    }
  }
  if (result != 0) {
    throw std::runtime_error(
        FormatNumber(GetCaption("Main.Message.LinkCanNotOpen", "リンクを開けません。[%d]"), result));
  }
}

void TfrmMain::brwMainNavigationStarting(TNavigationStartingArgs& Args) {
  try {
    FNeedRewriteContent = TCustomBrowser::GetNavigationKind(Args.Decision) == 1;
    if (FSettings->GetOpenLinkInBrowser() && IsWebAddress(Args.Uri)) {
      Args.Cancel = true;
      OpenWebAddress(Args.Uri);
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::brwMainNavigationCompleted() {
  try {
    if (IsGeneratedPageShown()) {
      brwMain->ClearBrowsingHistory();
    }
    if (FNeedRewriteContent) {
      FNeedRewriteContent = false;
      RewriteContent();
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::brwMainNewWindowRequested(TNewWindowRequestedArgs& Args) {
  try {
    if (IsWebAddressForNewWindow(Args.Uri)) {
      OpenWebAddress(Args.Uri);
      Args.Handled = true;
      return;
    }
    const auto path = LocalPathOfFileUri(Args.Uri);
    if (!path) {
      return;  // the browser's own default applies
    }
    Args.Handled = true;
    OpenFile(*path, false);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfrmMain::brwMainWebMessageReceived(const std::string& Json) {
  if (IsBlockedNotice(Json)) {
    FBlockedNotice->Report(GetCaption(
        "Main.Notice.Blocked",
        "この文書はスクリプトの実行かネットワークへの接続を試みました。Pevrana はそれを止めました。"));
    return;
  }
  const auto text = ClipboardTextOfMessage(Json);
  if (!text) {
    return;  // not a message of ours; the page gets no answer either way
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
  if (FSettings->GetStyle() == "Windows11 Modern Dark") {
    brwMain->SetPreferredColorScheme(2);
    brwMain->SetDefaultBackgroundColor(31 / 255.0, 31 / 255.0, 31 / 255.0, 1.0);
  } else {
    brwMain->SetPreferredColorScheme(1);
    brwMain->SetDefaultBackgroundColor(1.0, 1.0, 1.0, 1.0);
  }
}

}  // namespace pevrana
