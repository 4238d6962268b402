// The locked-down part of the embedded browser: the settings a document viewer does without, the
// policies and the viewer's script of the served pages, and which requests of the page go on.
#include "shell/CustomBrowser.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "shell/PageSecurity.h"
#include "shell/PageText.h"

namespace pevrana {

namespace {

// Settings a document viewer has no use for, each switched off where this WebKit still has it.
constexpr const char* UnneededSettings[] = {
    "enable-developer-extras",
    "javascript-can-access-clipboard",
    "javascript-can-open-windows-automatically",
    "allow-file-access-from-file-urls",
    "allow-universal-access-from-file-urls",
    "allow-top-navigation-to-data-urls",
    "enable-webgl",
    "enable-webaudio",
    "enable-media-stream",
    "enable-mock-capture-devices",
    "enable-webrtc",
    "enable-encrypted-media",
    "enable-html5-local-storage",
    "enable-html5-database",
    "enable-hyperlink-auditing",
    "enable-dns-prefetching",
    "enable-plugins",
    "enable-java",
    "enable-offline-web-application-cache",
    "enable-write-console-messages-to-stdout",
};

// Features of the page that reach the network outside the content security policy: opening
// connections and looking up names for the hosts that a document names.
constexpr const char* UnneededFeatures[] = {
    "LinkPreconnect",
    "LinkPreconnectEarlyHints",
    "LinkDNSPrefetch",
    "LinkPrefetch",
};

// Features that would let a document put something over the page without a script (a popover
// opens in the top layer, above every style) or learn how far the reader scrolled (lazy images
// load as the reader nears them).
constexpr const char* DocumentOverlayFeatures[] = {
    "PopoverAttribute",
    "LazyImageLoading",
    "LazyIframeLoading",
};

// The longest part of a refused address written to the log.
constexpr size_t LoggedAddressLength = 120;

}  // namespace

void TCustomBrowser::SetSecurityPolicy(std::string GeneratedPage, std::string OtherPages) {
  FGeneratedPagePolicy = std::move(GeneratedPage);
  FOtherPagePolicy = std::move(OtherPages);
}

namespace {

WebKitUserScript* NewViewerScript(const std::string& Source, const std::string& PageUri) {
  // Only the generated page gets the scripts; pages reached from it do not.
  const gchar* const allowList[] = {PageUri.c_str(), nullptr};
  return webkit_user_script_new_for_world(Source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                          TCustomBrowser::ViewerWorld, allowList, nullptr);
}

}  // namespace

void TCustomBrowser::SetViewerScripts(const std::vector<TLibraryScript>& Libraries,
                                      const std::vector<std::string>& Sources) {
  FLibraries = Libraries;
  FViewerScripts = Sources;
  InstallViewerScripts();
}

void TCustomBrowser::SetPageLibraries(unsigned Included) {
  if (Included == FPageLibraries) return;
  FPageLibraries = Included;
  InstallViewerScripts();
}

void TCustomBrowser::LoadPageLibraries(unsigned Needed) {
  const unsigned missing = Needed & ~FPageLibraries;
  SetPageLibraries(FPageLibraries | Needed);
  for (const TLibraryScript& library : FLibraries) {
    if ((library.Library & missing) != 0) ExecuteScript(library.Source);
  }
  ExecuteScript("window.pevranaLibrariesArrived && window.pevranaLibrariesArrived();");
}

void TCustomBrowser::InstallViewerScripts() {
  webkit_user_content_manager_remove_all_scripts(FContentManager);
  const auto install = [this](const std::string& Source) {
    WebKitUserScript* script = NewViewerScript(Source, FGeneratedPageUri);
    webkit_user_content_manager_add_script(FContentManager, script);
    webkit_user_script_unref(script);
  };
  for (const TLibraryScript& library : FLibraries) {
    if ((library.Library & FPageLibraries) != 0) install(library.Source);
  }
  for (const std::string& source : FViewerScripts) install(source);
  FSerialScript.reset();
  SetPageSerial(FPageSerial);
  InstallOwnMark();
}

void TCustomBrowser::SetPageSerial(long Serial) {
  FPageSerial = Serial;
  if (FSerialScript) {
    webkit_user_content_manager_remove_script(FContentManager, FSerialScript.get());
  }
  // The mark is made of letters and digits.
  FSerialScript.reset(NewViewerScript("window.pevranaPageSerial = " + std::to_string(FPageSerial) +
                                          "; window.pevranaCodeMark = \"" + FCodeBlockMark + "\";",
                                      FGeneratedPageUri));
  webkit_user_content_manager_add_script(FContentManager, FSerialScript.get());
}

void TCustomBrowser::SetCodeBlockMark(std::string Mark) {
  FCodeBlockMark = std::move(Mark);
  SetPageSerial(FPageSerial);
}

bool TCustomBrowser::TakeReaderPress() {
  return std::exchange(FReaderPressPending, false);
}

void TCustomBrowser::LockDownSettings() {
  WebKitSettings* settings = webkit_web_view_get_settings(FView);
  GObjectClass* type = G_OBJECT_GET_CLASS(settings);
  for (const char* name : UnneededSettings) {
    const GParamSpec* property = g_object_class_find_property(type, name);
    if (property != nullptr && (property->flags & G_PARAM_DEPRECATED) == 0) {
      g_object_set(settings, name, FALSE, nullptr);
    }
  }
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view identifier = webkit_feature_get_identifier(feature);
    if (std::find(std::begin(UnneededFeatures), std::end(UnneededFeatures), identifier) !=
            std::end(UnneededFeatures) ||
        std::find(std::begin(DocumentOverlayFeatures), std::end(DocumentOverlayFeatures), identifier) !=
            std::end(DocumentOverlayFeatures)) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
  // Nothing a page loaded is kept for the next one, so that a web page shown in the view cannot
  // find what the document's page showed in a cache.
  webkit_web_context_set_cache_model(FContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

bool TCustomBrowser::AdmitRequest(WebKitNavigationAction* Action, const std::string& Uri,
                                  bool NewWindow) {
  if (FWarmUpPending && !NewWindow && Uri == BlankPageUri) {
    FWarmUpPending = false;
    return false;  // the web process is running; the empty page need not show
  }
  TRequestOrigin origin = TRequestOrigin::Page;
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(Action);
  if (!NewWindow && (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD ||
                     type == WEBKIT_NAVIGATION_TYPE_RELOAD)) {
    origin = TRequestOrigin::History;
  } else if (!NewWindow && FViewerLoads > 0 && Uri == FViewerLoadUri) {
    origin = TRequestOrigin::Viewer;  // asked again when the load moves to another web process
  }
  if (origin == TRequestOrigin::Page && !FViewerPageCommitted && SchemeOf(Uri) == BrowserScheme) {
    g_message("Refused a navigation of a web page to the viewer's address %s",
              Uri.substr(0, LoggedAddressLength).c_str());
    return false;
  }
  if (origin == TRequestOrigin::Page && SchemeOf(Uri) == "about") {
    // Only the viewer empties the view.
    g_message("Refused a navigation of the page to %s", Uri.substr(0, LoggedAddressLength).c_str());
    return false;
  }
  switch (RuleForRequest(origin, webkit_navigation_action_is_user_gesture(Action),
                         FReaderPressPending)) {
    case TRequestRule::Follow:
      return true;
    case TRequestRule::FollowAsClick:
      FReaderPressPending = false;
      return true;
    case TRequestRule::Refuse:
      break;
  }
  g_message("Refused a %s that the reader did not click: %s",
            NewWindow ? "new window" : "navigation", Uri.substr(0, LoggedAddressLength).c_str());
  return false;
}

void TCustomBrowser::ExpectViewerLoad(const std::string& Uri) {
  if (Uri != FViewerLoadUri) {
    FViewerLoadUri = Uri;
    FViewerLoads = 0;
  }
  // A load replaced before it commits leaves one more; the page may then load itself once.
  ++FViewerLoads;
}

gboolean TCustomBrowser::ReaderPressed(GtkWidget*, GdkEvent*, gpointer Self) {
  static_cast<TCustomBrowser*>(Self)->FReaderPressPending = true;
  return FALSE;  // the view handles the press as usual
}

bool TCustomBrowser::IsRequestOfViewerPage(WebKitURISchemeRequest* Request) const {
  if (FViewerPageCommitted) return true;
  // A web page is shown: only the load that replaces it (the viewer's, or one of the history)
  // may ask for the viewer's address, which the view then names as the one it goes to.
  const gchar* going = webkit_web_view_get_uri(FView);
  const char* asked = webkit_uri_scheme_request_get_uri(Request);
  const auto withoutFragment = [](std::string Uri) { return Uri.substr(0, Uri.find('#')); };
  return going != nullptr && asked != nullptr && withoutFragment(going) == withoutFragment(asked);
}

void TCustomBrowser::DownloadStarted(WebKitWebContext*, WebKitDownload* Download, gpointer Self) {
  // Cancelled before a place to write to is chosen, so that nothing is written at all.
  webkit_download_cancel(Download);
  WebKitURIRequest* request = webkit_download_get_request(Download);
  static_cast<TCustomBrowser*>(Self)->RefuseDownload(
      request != nullptr ? webkit_uri_request_get_uri(request) : nullptr);
}

void TCustomBrowser::RefuseDownload(const char* Uri) {
  const std::string address = Uri != nullptr ? Uri : "";
  g_message("Refused a download: %s", address.substr(0, LoggedAddressLength).c_str());
  if (OnDownloadRefused) OnDownloadRefused(address);
}

gboolean TCustomBrowser::AccessKeyPressed(GtkWidget*, GdkEventKey* Event, gpointer) {
  // The page's access keys answer to Alt and a character; the window's own shortcuts have had
  // the key before the view.
  const bool alt = (Event->state & GDK_MOD1_MASK) != 0 && (Event->state & GDK_CONTROL_MASK) == 0;
  return alt && gdk_keyval_to_unicode(Event->keyval) != 0 ? TRUE : FALSE;
}

}  // namespace pevrana
