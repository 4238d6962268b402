// What the embedded browser adds so that the reader sees the page for what it is: the user-level
// style sheet that keeps the document's content in its place, the address of the link under the
// pointer, and word of a web process that has ended.
#include "shell/CustomBrowser.h"

namespace pevrana {

namespace {

bool IsMarkCharacter(char Ch) {
  return (Ch >= '0' && Ch <= '9') || (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z');
}

}  // namespace

void TCustomBrowser::SetDocumentBounds(const std::string& StyleSheet, const std::string& OwnMark) {
  if (FBoundsSheet) {
    webkit_user_content_manager_remove_style_sheet(FContentManager, FBoundsSheet.get());
  }
  const gchar* const allowList[] = {FGeneratedPageUri.c_str(), nullptr};
  // The user level outranks the document's own declarations, even those marked important.
  FBoundsSheet.reset(webkit_user_style_sheet_new(StyleSheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_STYLE_LEVEL_USER, allowList, nullptr));
  webkit_user_content_manager_add_style_sheet(FContentManager, FBoundsSheet.get());
  // The mark is written into a script: only letters and digits are taken.
  FOwnMark.clear();
  for (const char ch : OwnMark) {
    if (IsMarkCharacter(ch)) FOwnMark += ch;
  }
  InstallOwnMark();
}

void TCustomBrowser::InstallOwnMark() {
  if (FOwnMarkScript) {
    webkit_user_content_manager_remove_script(FContentManager, FOwnMarkScript.get());
  }
  const gchar* const allowList[] = {FGeneratedPageUri.c_str(), nullptr};
  const std::string source = "window.pevranaOwnMark = \"" + FOwnMark + "\";";
  FOwnMarkScript.reset(webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                        ViewerWorld, allowList, nullptr));
  webkit_user_content_manager_add_script(FContentManager, FOwnMarkScript.get());
}

void TCustomBrowser::WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason Reason,
                                          gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  g_message("The web process of the page ended (%s)",
            Reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
            : Reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                               : "terminated");
  self->FHoveredLink.clear();
  if (self->OnLinkHovered) self->OnLinkHovered({});
  if (self->OnWebProcessTerminated) {
    self->OnWebProcessTerminated(Reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
  }
}

void TCustomBrowser::MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* Hit, guint,
                                        gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  // The address as the browser resolved it, which is where a click would go.
  const gchar* link = webkit_hit_test_result_context_is_link(Hit) ? webkit_hit_test_result_get_link_uri(Hit)
                                                                    : nullptr;
  const std::string uri = link != nullptr ? link : "";
  if (uri == self->FHoveredLink) return;
  self->FHoveredLink = uri;
  if (self->OnLinkHovered) self->OnLinkHovered(uri);
}

void TCustomBrowser::LinkPageChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  if (Event != WEBKIT_LOAD_COMMITTED || self->FHoveredLink.empty()) return;
  self->FHoveredLink.clear();
  if (self->OnLinkHovered) self->OnLinkHovered({});
}

}  // namespace pevrana
