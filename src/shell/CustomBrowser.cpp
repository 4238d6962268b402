// The embedded browser: a WebKitGTK web view, its page operations and the mapped-folder scheme.
#include "shell/CallbackData.h"
#include "shell/CustomBrowser.h"

#include <gdk/gdk.h>
#include <gtkmm/settings.h>

#include <cstring>
#include <filesystem>

#include "shell/DocumentReader.h"
#include "shell/GLibOwnership.h"
#include "shell/HostPath.h"
#include "shell/PageText.h"
#include "shell/WebSandbox.h"

namespace pevrana {

namespace {

std::string WithoutFragment(const std::string& uri) {
  const size_t hash = uri.find('#');
  return hash == std::string::npos ? uri : uri.substr(0, hash);
}

// Guesses from the name together with at most the first 4096 bytes, and falls back to a general
// binary type when the guess has no MIME name. Both strings from GLib belong to this function and
// are freed here.
std::string ContentTypeOf(const std::string& path, const std::string& bytes) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(bytes.data()),
                                     std::min<size_t>(bytes.size(), 4096), &uncertain);
  gchar* mime = g_content_type_get_mime_type(type);
  std::string result = mime != nullptr ? mime : "application/octet-stream";
  g_free(mime);
  g_free(type);
  // Text the browser has no view of its own for (Markdown, PukiWiki, source files) is shown as
  // plain text rather than offered for download.
  if (result.rfind("text/", 0) == 0 && result != "text/html" && result != "text/css" &&
      result != "text/javascript" && result != "text/xml") {
    result = "text/plain; charset=utf-8";
  }
  return result;
}

// The request does not take over the error, so it is freed here after the call.
void FinishWithError(WebKitURISchemeRequest* request, int code, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers a request from memory without copying the content: the string moves to the heap, GBytes
// owns it, and the stream holds GBytes. The string therefore lives until the last reader of the
// stream is done, which may be well after this function returns.
void FinishWithBytes(WebKitURISchemeRequest* request, std::string bytes, const std::string& type,
                     const std::string& policy) {
  auto owned = std::make_unique<std::string>(std::move(bytes));
  // Address and length are read before the string is released, because the release in the argument
  // list below empties owned.
  const char* start = owned->data();
  const size_t length = owned->size();
  GBytes* data = g_bytes_new_with_free_func(start, length, DestroyCallbackData<std::string>,
                                            ReleaseToCallback(std::move(owned)));
  const gsize size = g_bytes_get_size(data);
  TGObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
  // The stream keeps its own reference, so the data survives this one being dropped.
  g_bytes_unref(data);
  TGObjectRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.Object, static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.Object, type.c_str());
  // The policy travels as a response header; with an empty policy no such header is sent.
  if (!policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.Object, headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response.Object);
}

}  // namespace

// Builds from the inside out: data manager, web context, content manager, then the view that ties
// them together. Context and content manager are handed over when the view is created, and the
// scheme and script channels are registered first, so that the first load already finds them.
TCustomBrowser::TCustomBrowser(const std::string& DataFolder, const std::string& CacheFolder,
                               const std::string& GeneratedPageHost)
    : FGeneratedPageHost(GeneratedPageHost),
      FGeneratedPageUri(std::string(BrowserScheme) + "://" + GeneratedPageHost + "/") {
  TGObjectRef<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", DataFolder.c_str(), "base-cache-directory", CacheFolder.c_str(), nullptr));
  FContext = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.Object, nullptr));
  // Applied while the context has no view yet, thus before a page can start a web process in it.
  ApplyWebSandbox(FContext);
  g_signal_connect(FContext, "download-started", G_CALLBACK(&TCustomBrowser::DownloadStarted), this);
  webkit_web_context_register_uri_scheme(FContext, BrowserScheme, &TCustomBrowser::SchemeRequest,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(FContext);
  // Marking the scheme as secure keeps its resources from counting as mixed content; enabling CORS
  // lets pages make cross-origin requests to it, for example from one mapped host to another.
  webkit_security_manager_register_uri_scheme_as_secure(security, BrowserScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, BrowserScheme);

  FContentManager = webkit_user_content_manager_new();
  // Both channels are registered in the viewer's script world only, so scripts in the page's own
  // world do not see them. This one carries one-way messages; the other one answers each message.
  webkit_user_content_manager_register_script_message_handler_in_world(FContentManager,
                                                                        MessageChannel, ViewerWorld);
  g_signal_connect(FContentManager,
                   (std::string("script-message-received::") + MessageChannel).c_str(),
                   G_CALLBACK(&TCustomBrowser::ScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(FContentManager,
                                                                         ReplyChannel, ViewerWorld);
  g_signal_connect(FContentManager,
                   (std::string("script-message-with-reply-received::") + ReplyChannel).c_str(),
                   G_CALLBACK(&TCustomBrowser::ScriptRequest), this);

  FView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", FContext,
                                       "user-content-manager", FContentManager, nullptr));
  // A new widget has a floating reference. Sinking it makes this object an owner, which the unref
  // in the destructor relies on, whatever container holds the view in the meantime.
  g_object_ref_sink(FView);
  LockDownSettings();
  g_signal_connect(FView, "decide-policy", G_CALLBACK(&TCustomBrowser::DecidePolicy), this);
  g_signal_connect(FView, "load-changed", G_CALLBACK(&TCustomBrowser::LoadChanged), this);
  g_signal_connect(FView, "create", G_CALLBACK(&TCustomBrowser::CreateView), this);
  g_signal_connect(FView, "context-menu", G_CALLBACK(&TCustomBrowser::ContextMenu), this);
  g_signal_connect(FView, "button-press-event", G_CALLBACK(&TCustomBrowser::ReaderPressed), this);
  // Handlers run in the order they are connected: access keys come first, and when that handler
  // reports the key as handled, ReaderPressed is not called for it. The two "load-changed"
  // handlers also run in order, LoadChanged before LinkPageChanged.
  g_signal_connect(FView, "key-press-event", G_CALLBACK(&TCustomBrowser::AccessKeyPressed), this);
  g_signal_connect(FView, "key-press-event", G_CALLBACK(&TCustomBrowser::ReaderPressed), this);
  g_signal_connect(FView, "web-process-terminated", G_CALLBACK(&TCustomBrowser::WebProcessTerminated), this);
  g_signal_connect(FView, "mouse-target-changed", G_CALLBACK(&TCustomBrowser::MouseTargetChanged), this);
  g_signal_connect(FView, "load-changed", G_CALLBACK(&TCustomBrowser::LinkPageChanged), this);
  FWidget = Glib::wrap(GTK_WIDGET(FView));
}

TCustomBrowser::~TCustomBrowser() {
  // The handlers carry this object as plain user data. They are disconnected before the references
  // are dropped, since a view, content manager or context that somebody else still holds would go
  // on calling into a destroyed object.
  g_signal_handlers_disconnect_by_data(FView, this);
  g_signal_handlers_disconnect_by_data(FContentManager, this);
  g_signal_handlers_disconnect_by_data(FContext, this);
  g_object_unref(FView);
  g_object_unref(FContentManager);
  g_object_unref(FContext);
}

void TCustomBrowser::NavigateToString(const std::string& Html) {
  // The page is served by the scheme handler as the root of the generated-page host, so that it
  // takes part in the history like any page and its relative addresses resolve against that host.
  FGeneratedPage = Html;
  // Announced before the load begins, because the policy decision and the commit that follow must
  // find it expected; LoadChanged counts it off when this address commits.
  ExpectViewerLoad(FGeneratedPageUri);
  webkit_web_view_load_uri(FView, FGeneratedPageUri.c_str());
}

void TCustomBrowser::SetGeneratedPagePath(const std::string& Path) {
  std::string uri = std::string(BrowserScheme) + "://" + FGeneratedPageHost + "/" + Path;
  if (uri == FGeneratedPageUri) return;
  FGeneratedPageUri = std::move(uri);
  // Kept with a leading "/" because ServeRequest compares it with the path of a parsed address,
  // which starts with one.
  FGeneratedPagePath = "/" + Path;
  InstallViewerScripts();  // they are given to the page's address only
}

// Runs in the viewer's world without a callback, so both the result and any script error are
// dropped. Use EvaluateViewerScript when either matters.
void TCustomBrowser::ExecuteScript(const std::string& Script) {
  webkit_web_view_evaluate_javascript(FView, Script.c_str(), static_cast<gssize>(Script.size()),
                                      ViewerWorld, nullptr, nullptr, nullptr, nullptr);
}


void TCustomBrowser::EvaluateScript(const std::string& Script, TScriptResult Done) {
  // A null world means the page's own script world, where the page's variables are visible.
  EvaluateInWorld(Script, nullptr, std::move(Done));
}

void TCustomBrowser::EvaluateViewerScript(const std::string& Script, TScriptResult Done) {
  EvaluateInWorld(Script, ViewerWorld, std::move(Done));
}

// Evaluates asynchronously and calls Done once, later, from the main loop: with the result as JSON
// text and an empty message, or with no value and the error's message.
void TCustomBrowser::EvaluateInWorld(const std::string& Script, const char* World, TScriptResult Done) {
  gpointer callback = ReleaseToCallback(std::make_unique<TScriptResult>(std::move(Done)));
  webkit_web_view_evaluate_javascript(
      FView, Script.c_str(), static_cast<gssize>(Script.size()), World, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership back first, so the callback object is freed on each path out of the
        // lambda.
        const std::unique_ptr<TScriptResult> done = TakeFromCallback<TScriptResult>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          const std::string message = error != nullptr ? error->message : "no result";
          if (error != nullptr) g_error_free(error);
          (*done)(std::nullopt, message);
          return;
        }
        gchar* json = jsc_value_to_json(value, 0);
        std::optional<std::string> text;
        if (json != nullptr) {
          text = json;
        } else {
          // A value JSON cannot express, such as undefined, is reported as "null"; an absent value
          // is thereby left to mean failure.
          text = "null";
        }
        g_free(json);
        g_object_unref(value);
        (*done)(text, {});
      },
      callback);
}

// Body is the body of an asynchronous function, so it may use await, and Done runs after its
// promise has settled. Done is also called when the script fails, and is not told so; it marks the
// end, not success.
void TCustomBrowser::CallViewerFunction(const std::string& Body, std::function<void()> Done) {
  gpointer callback = ReleaseToCallback(std::make_unique<std::function<void()>>(std::move(Done)));
  webkit_web_view_call_async_javascript_function(
      FView, Body.c_str(), static_cast<gssize>(Body.size()), nullptr, ViewerWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::function<void()>> done = TakeFromCallback<std::function<void()>>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        (*done)();
      },
      callback);
}

std::string TCustomBrowser::LocationURL() const {
  const gchar* uri = webkit_web_view_get_uri(FView);
  if (uri == nullptr) {
    return {};
  }
  const std::string location = uri;
  if (g_ascii_strcasecmp(uri, "about:blank") == 0 || location.empty() ||
      WithoutFragment(location) == FGeneratedPageUri) {
    return {};
  }
  return location;
}

void TCustomBrowser::StartWebProcess() {
  // The load starts the process; its navigation is then turned down (AdmitRequest).
  FWarmUpPending = true;
  webkit_web_view_load_uri(FView, BlankPageUri);
}

void TCustomBrowser::Clear() {
  // The warm-up loads the same blank address, so a flag left from it would make this load look
  // like the one to turn down.
  FWarmUpPending = false;
  // Until the next NavigateToString the generated page's address serves an empty body, also when
  // the history returns to it.
  FGeneratedPage.clear();
  ExpectViewerLoad(BlankPageUri);
  webkit_web_view_load_uri(FView, BlankPageUri);
}

void TCustomBrowser::ClearBrowsingHistory() {
  // The web context keeps no browsing history of its own (visited links live only in memory of
  // the web process, and the back-forward list belongs to the view), so there is nothing stored
  // to clear.
}

// Gives 0 for a reload, 1 for a step through the history and 2 for the rest, such as followed
// links, submitted forms and loads started by the program.
int TCustomBrowser::GetNavigationKind(WebKitNavigationPolicyDecision* Decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(Decision);
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return 1;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return 0;
    default:
      return 2;
  }
}

void TCustomBrowser::SetContextMenuRequestedHandler(TContextMenuRequestedEventHandler Handler) {
  FContextMenuHandler = std::move(Handler);
}

void TCustomBrowser::SetDefaultBackgroundColor(double Red, double Green, double Blue,
                                               double Alpha) {
  const GdkRGBA color{Red, Green, Blue, Alpha};
  webkit_web_view_set_background_color(FView, &color);
}

// 1 asks for light and 2 for dark; other values leave the setting alone. It is GTK's
// application-wide setting, so the windows change along with the page.
void TCustomBrowser::SetPreferredColorScheme(int Value) {
  if (Value == 1 || Value == 2) {
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = (Value == 2);
  }
}

// Only AccessKind 1 maps the folder, replacing an earlier mapping of the same name; other kinds
// remove the mapping. The result says just that the name was not empty: the folder is not looked
// at here.
bool TCustomBrowser::SetVirtualHostNameToFolderMapping(const std::string& HostName,
                                                       const std::string& FolderPath,
                                                       int AccessKind) {
  if (HostName.empty()) {
    return false;
  }
  // Host names reach the scheme handler in lower case.
  std::string host = HostName;
  for (char& ch : host) ch = g_ascii_tolower(ch);
  if (AccessKind == 1) {
    FHostFolders[host] = FolderPath;
  } else {
    FHostFolders.erase(host);
  }
  return true;
}

// With "document/fonts" mapped, host "document" and path "/fonts/a.woff" give that folder and
// "/a.woff". Path "/a.png" has no second "/", so it is looked up under the host alone and stays
// whole. An unknown host gives the end iterator, which the caller must check before using it.
std::pair<std::map<std::string, std::string>::const_iterator, std::string> TCustomBrowser::MappedFolderOf(
    const std::string& Host, const std::string& Path) const {
  // A folder mapped under the first segment of the path ("host/fonts") serves the rest of it.
  const size_t segmentEnd = Path.find('/', 1);
  if (segmentEnd != std::string::npos) {
    const auto folder = FHostFolders.find(Host + Path.substr(0, segmentEnd));
    if (folder != FHostFolders.end()) return {folder, Path.substr(segmentEnd)};
  }
  return {FHostFolders.find(Host), Path};
}

void TCustomBrowser::SchemeRequest(WebKitURISchemeRequest* Request, gpointer Self) {
  static_cast<TCustomBrowser*>(Self)->ServeRequest(Request);
}

// Serves each address of the viewer's scheme: first the generated page from memory, then files of
// mapped folders. Each way out finishes the request exactly once, with bytes or with an error; a
// request left unfinished would keep the page waiting.
void TCustomBrowser::ServeRequest(WebKitURISchemeRequest* Request) {
  const char* uriText = webkit_uri_scheme_request_get_uri(Request);
  // The flag keeps percent escapes in the path as they are written, so "%20" reaches
  // ResolveHostPath undecoded.
  GUri* uri = g_uri_parse(uriText, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED), nullptr);
  if (uri == nullptr) {
    FinishWithError(Request, G_IO_ERROR_INVALID_ARGUMENT, "Malformed address");
    return;
  }
  // Copied into strings because the parts belong to uri, which is released just below.
  const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
  const std::string path = g_uri_get_path(uri) != nullptr ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);

  // Comes before any content is chosen, so that it covers the generated page as well as the mapped
  // files.
  if (!IsRequestOfViewerPage(Request)) {
    g_message("Refused a request of a web page for the viewer's address %s", uriText);
    FinishWithError(Request, G_IO_ERROR_PERMISSION_DENIED, "The address is the viewer's own");
    return;
  }
  // The generated page itself, also when the history brings it back.
  if (host == FGeneratedPageHost && (path == FGeneratedPagePath || (path.empty() && FGeneratedPagePath == "/"))) {
    FinishWithBytes(Request, FGeneratedPage, "text/html; charset=utf-8", FGeneratedPagePolicy);
    return;
  }
  const auto [folder, folderPath] = MappedFolderOf(host, path);
  if (folder == FHostFolders.end()) {
    FinishWithError(Request, G_IO_ERROR_NOT_FOUND, "Unknown host");
    return;
  }
  // No value means that the path did not resolve to a file of the folder; the request is then
  // refused and nothing is read.
  const auto file = ResolveHostPath(folder->second, folderPath);
  if (!file) {
    FinishWithError(Request, G_IO_ERROR_PERMISSION_DENIED,
                    "The address is not a file of the mapped folder");
    return;
  }
  // WebKit calls this through a C callback, which an exception must not cross, so a failed read
  // becomes an error answer.
  try {
    std::string bytes = ReadFileBytes(*file);
    // The type is guessed while the bytes are still here; the next call moves them away.
    const std::string type = ContentTypeOf(*file, bytes);
    FinishWithBytes(Request, std::move(bytes), type, FOtherPagePolicy);
  } catch (const std::exception& error) {
    FinishWithError(Request, G_IO_ERROR_FAILED, error.what());
  }
}

// TRUE tells WebKit that the decision has been made here, FALSE leaves it to WebKit's default.
// Responses are settled first; navigations and new windows then pass AdmitRequest before a handler
// hears of them.
gboolean TCustomBrowser::DecidePolicy(WebKitWebView*, WebKitPolicyDecision* Decision,
                                      WebKitPolicyDecisionType Type, gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  if (Type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The view downloads nothing: a response it cannot show is dropped.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(Decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
      self->RefuseDownload(request != nullptr ? webkit_uri_request_get_uri(request) : nullptr);
      webkit_policy_decision_ignore(Decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(Decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  // Responses have returned above, so what is not a navigation here is a request for a new window.
  const bool newWindow = Type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION;
  if (!self->AdmitRequest(action, uri != nullptr ? uri : "", newWindow)) {
    webkit_policy_decision_ignore(Decision);
    return TRUE;
  }
  if (!newWindow) {
    if (!self->OnNavigationStarting) return FALSE;
    TNavigationStartingArgs args;
    args.Decision = navigation;
    args.Uri = uri != nullptr ? uri : "";
    self->OnNavigationStarting(args);
    // The handler answers through args: with Cancel set the navigation is dropped and the shown
    // page stays.
    if (args.Cancel) {
      webkit_policy_decision_ignore(Decision);
      return TRUE;
    }
    return FALSE;
  }
  if (!self->OnNewWindowRequested) return FALSE;
  TNewWindowRequestedArgs args;
  args.Uri = uri != nullptr ? uri : "";
  self->OnNewWindowRequested(args);
  // A request left unhandled goes on to the "create" signal, where CreateView offers it to the
  // handler again and opens no view.
  if (args.Handled) {
    webkit_policy_decision_ignore(Decision);
    return TRUE;
  }
  return FALSE;
}

// Compares without the fragment, so the page still counts as shown after a jump to one of its
// headings.
bool TCustomBrowser::IsGeneratedPageShown() const {
  const gchar* uri = webkit_web_view_get_uri(FView);
  return uri != nullptr && WithoutFragment(uri) == FGeneratedPageUri;
}

void TCustomBrowser::LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  const gchar* uri = webkit_web_view_get_uri(self->FView);
  // Counts off an expected load only when its own address commits; the commit of another page
  // leaves the count as it is.
  if (Event == WEBKIT_LOAD_COMMITTED && self->FViewerLoads > 0 && uri != nullptr &&
      uri == self->FViewerLoadUri) {
    --self->FViewerLoads;  // later requests for the address come from the page
  }
  if (Event == WEBKIT_LOAD_COMMITTED) {
    const std::string scheme = uri != nullptr ? SchemeOf(uri) : "";
    // Remembers at the commit whether the page now in the view is the viewer's own. A missing
    // address gives an empty scheme and counts as the viewer's, like "about:".
    self->FViewerPageCommitted = scheme == BrowserScheme || scheme == "about" || scheme.empty();
  }
  // WebKit also ends a failed load with this event, so the handler learns that loading is over,
  // not that it succeeded.
  if (Event == WEBKIT_LOAD_FINISHED && self->OnNavigationCompleted) {
    self->OnNavigationCompleted();
  }
}

GtkWidget* TCustomBrowser::CreateView(WebKitWebView*, WebKitNavigationAction* Action,
                                      gpointer Self) {
  // A page that opens a window (a script, or a link with a target) reaches this point when the
  // request was not handled as a new-window request; no second view is made.
  auto* self = static_cast<TCustomBrowser*>(Self);
  WebKitURIRequest* request = webkit_navigation_action_get_request(Action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  // The same admission check as in DecidePolicy applies. Handled is not read afterwards, since the
  // answer is no view in either case.
  if (self->OnNewWindowRequested && uri != nullptr && self->AdmitRequest(Action, uri, true)) {
    TNewWindowRequestedArgs args;
    args.Uri = uri;
    self->OnNewWindowRequested(args);
  }
  return nullptr;
}

gboolean TCustomBrowser::ContextMenu(WebKitWebView*, WebKitContextMenu* Menu, GdkEvent*,
                                     WebKitHitTestResult*, gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  // The handler works on the menu WebKit has already filled, before it appears, so its changes
  // show up in that menu.
  if (self->FContextMenuHandler) {
    self->FContextMenuHandler(Menu);
  }
  return FALSE;  // the browser shows its menu
}

void TCustomBrowser::ScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* Result,
                                   gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  // The channel lives in the viewer's script world, which only the generated page has.
  if (!self->OnWebMessageReceived || !self->IsGeneratedPageShown()) return;
  // The value is borrowed from Result and not released here; only the JSON text made from it is
  // freed.
  JSCValue* value = webkit_javascript_result_get_js_value(Result);
  gchar* json = jsc_value_to_json(value, 0);
  const std::string text = json != nullptr ? json : "";
  g_free(json);
  self->OnWebMessageReceived(text);
}

// Answers a script's message at once, while the script waits on a promise. Both paths send a
// reply, without which that promise would stay open, and TRUE tells WebKit that the message was
// taken care of.
gboolean TCustomBrowser::ScriptRequest(WebKitUserContentManager*, JSCValue* Value,
                                       WebKitScriptMessageReply* Reply, gpointer Self) {
  auto* self = static_cast<TCustomBrowser*>(Self);
  JSCContext* context = jsc_value_get_context(Value);
  if (!self->OnPageRequest || !self->IsGeneratedPageShown()) {
    // Another page gets nothing: a null answer ends its requests.
    TGObjectRef<JSCValue> nothing(jsc_value_new_null(context));
    webkit_script_message_reply_return_value(Reply, nothing.Object);
    return TRUE;
  }
  const TGCharPtr json(jsc_value_to_json(Value, 0));
  const std::string answer = self->OnPageRequest(json ? json.get() : "");
  // The answer goes back as a JavaScript string even when it holds JSON, so the script has to
  // parse it itself.
  TGObjectRef<JSCValue> reply(jsc_value_new_string(context, answer.c_str()));
  webkit_script_message_reply_return_value(Reply, reply.Object);
  return TRUE;
}

}  // namespace pevrana
