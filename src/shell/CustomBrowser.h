// The embedded browser: a WebKitGTK web view with the page operations the main window uses and
// one URI scheme whose hosts serve mapped folders. The view is locked down for documents that
// may be hostile: every page it serves carries a content security policy, the viewer's own
// script runs in a script world of its own, and a request of the page leaves it only for a
// press of the reader.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/widget.h>

#include "shell/GLibOwnership.h"
#include "shell/PageLibraries.h"

namespace pevrana {

// The scheme under which mapped folders are served ("pevrana://HOST/path").
inline constexpr const char* BrowserScheme = "pevrana";

struct TNavigationStartingArgs {
  WebKitNavigationPolicyDecision* Decision = nullptr;
  std::string Uri;
  bool Cancel = false;
};

struct TNewWindowRequestedArgs {
  std::string Uri;
  bool Handled = false;
};

class TCustomBrowser {
 public:
  using TNavigationStartingEvent = std::function<void(TNavigationStartingArgs&)>;
  using TNavigationCompletedEvent = std::function<void()>;
  using TNewWindowRequestedEvent = std::function<void(TNewWindowRequestedArgs&)>;
  using TWebMessageReceivedEvent = std::function<void(const std::string& Json)>;
  using TContextMenuRequestedEventHandler = std::function<void(WebKitContextMenu* Menu)>;
  using TScriptResult = std::function<void(std::optional<std::string> Json, std::string Error)>;
  // A request of the viewer's scripts (JSON) and the text it is answered with.
  using TPageRequestEvent = std::function<std::string(const std::string& Json)>;
  // The web process that showed the page has ended; OutOfMemory tells why when it is known.
  using TWebProcessTerminatedEvent = std::function<void(bool OutOfMemory)>;
  // The pointer went onto a link of the page (its resolved address) or off it (the empty text).
  using TLinkHoveredEvent = std::function<void(const std::string& Uri)>;

  // DataFolder holds the view's website data and CacheFolder its caches (made when WebKit first
  // needs them). GeneratedPageHost is the host under which pages given to NavigateToString live,
  // so that their relative links and images resolve against the folder mapped to that host.
  TCustomBrowser(const std::string& DataFolder, const std::string& CacheFolder,
                 const std::string& GeneratedPageHost);
  ~TCustomBrowser();
  TCustomBrowser(const TCustomBrowser&) = delete;
  TCustomBrowser& operator=(const TCustomBrowser&) = delete;

  Gtk::Widget& Widget() { return *FWidget; }
  WebKitWebView* View() const { return FView; }

  // Page operations.
  void NavigateToString(const std::string& Html);
  // Serves the pages of NavigateToString at Path below the generated-page host (percent-encoded,
  // ending in "/", such as "docs/"; empty for the host's root), so that their relative addresses
  // resolve against that folder of the one mapped to the host.
  void SetGeneratedPagePath(const std::string& Path);
  // Runs the viewer's Script in the viewer's script world (the page's scripts cannot reach it).
  void ExecuteScript(const std::string& Script);
  // Runs Script in the page's script world and hands its result, as JSON, to Done (or the error
  // message).
  void EvaluateScript(const std::string& Script, TScriptResult Done);
  // Runs Body as an async function in the viewer's script world and calls Done once the promise
  // it returns has settled, whatever its value (also when the page is gone or the call fails).
  void CallViewerFunction(const std::string& Body, std::function<void()> Done);
  // Runs Script in the viewer's script world and hands its result, as JSON, to Done.
  void EvaluateViewerScript(const std::string& Script, TScriptResult Done);

  // The content security policies sent with the generated page and with every other page that
  // the scheme serves.
  void SetSecurityPolicy(std::string GeneratedPage, std::string OtherPages);
  // The viewer's scripts, run in this order in the viewer's script world at the start of every
  // generated page, after those of the Libraries that the page is to have; they alone can post
  // to the message channels.
  void SetViewerScripts(const std::vector<TLibraryScript>& Libraries, const std::vector<std::string>& Sources);
  // Which libraries (TPageLibrary bits) the generated pages loaded from now on get.
  void SetPageLibraries(unsigned Included);
  unsigned PageLibraries() const { return FPageLibraries; }
  // Runs those of the Needed libraries that the page shown now lacks in it, and calls its
  // pevranaLibrariesArrived; the pages loaded from now on get them as well.
  void LoadPageLibraries(unsigned Needed);
  // The number that the generated pages loaded from now on find in window.pevranaPageSerial (in
  // the viewer's world), so that their requests can be told apart from those of a page that is
  // being replaced at the same address.
  void SetPageSerial(long Serial);
  // The mark of the converter's code blocks, which the generated pages loaded from now on find in
  // window.pevranaCodeMark (in the viewer's world): only blocks that carry it get copy buttons.
  void SetCodeBlockMark(std::string Mark);
  // Gives true, once, when a press of the reader (mouse button or key) reached the view and has
  // not yet been used for anything.
  bool TakeReaderPress();
  // A press of the reader through assistive technology (its action on a link or button), which
  // reaches the page without an event of the window; the viewer's script tells of it.
  void AssistivePressed() { FReaderPressPending = true; }
  std::string LocationURL() const;
  void Clear();

  void ClearBrowsingHistory();
  // 0 reload, 1 back or forward, 2 a new document.
  static int GetNavigationKind(WebKitNavigationPolicyDecision* Decision);
  void SetContextMenuRequestedHandler(TContextMenuRequestedEventHandler Handler);
  void SetDefaultBackgroundColor(double Red, double Green, double Blue, double Alpha);
  // 0 automatic, 1 light, 2 dark.
  void SetPreferredColorScheme(int Value);
  // AccessKind 1 allows access; 0 and 2 remove the mapping. Gives false for an empty host name.
  // HostName may name a first path segment as well ("host/fonts"): that part of the host is then
  // served from FolderPath (a folder that the host's own folder only links to).
  bool SetVirtualHostNameToFolderMapping(const std::string& HostName, const std::string& FolderPath,
                                         int AccessKind);
  void WaitUntilCreated() {}
  // Starts the web process ahead of the first page, so that it is ready when the page is; the
  // view shows nothing meanwhile and keeps no history of it.
  void StartWebProcess();

  // Events (each may be empty).
  TNavigationStartingEvent OnNavigationStarting;
  TNavigationCompletedEvent OnNavigationCompleted;
  TNewWindowRequestedEvent OnNewWindowRequested;
  TWebMessageReceivedEvent OnWebMessageReceived;
  // Requests of the viewer's scripts that wait for an answer (the reply channel).
  TPageRequestEvent OnPageRequest;
  TWebProcessTerminatedEvent OnWebProcessTerminated;
  TLinkHoveredEvent OnLinkHovered;

  // The user-level style sheet that keeps the document's content from covering the page, and the
  // value of the attribute that marks the viewer's own elements to it, for the generated pages
  // loaded from now on. The viewer's scripts find the mark in window.pevranaOwnMark: an element
  // given the attribute data-pevrana-own with that value is the viewer's own.
  void SetDocumentBounds(const std::string& StyleSheet, const std::string& OwnMark);
  // A download that the view refused (it downloads nothing), with its address.
  std::function<void(const std::string& Uri)> OnDownloadRefused;

  // The name of the viewer script's message channel: window.webkit.messageHandlers.pevrana.
  static constexpr const char* MessageChannel = "pevrana";
  // The channel whose messages the viewer answers: window.webkit.messageHandlers.pevranaPage,
  // whose postMessage gives a promise of the answer. It, too, lives in the viewer's world only.
  static constexpr const char* ReplyChannel = "pevranaPage";
  // The script world of the viewer's own scripts.
  static constexpr const char* ViewerWorld = "pevrana-viewer";

 private:
  // World null is the page's script world.
  void EvaluateInWorld(const std::string& Script, const char* World, TScriptResult Done);
  static void SchemeRequest(WebKitURISchemeRequest* Request, gpointer Self);
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* Decision,
                               WebKitPolicyDecisionType Type, gpointer Self);
  static void LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Self);
  static GtkWidget* CreateView(WebKitWebView*, WebKitNavigationAction* Action, gpointer Self);
  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu* Menu, GdkEvent*,
                              WebKitHitTestResult*, gpointer Self);
  static void ScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* Result,
                            gpointer Self);
  static gboolean ScriptRequest(WebKitUserContentManager*, JSCValue* Value,
                                WebKitScriptMessageReply* Reply, gpointer Self);
  static gboolean ReaderPressed(GtkWidget*, GdkEvent*, gpointer Self);
  static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason Reason,
                                   gpointer Self);
  static void MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* Hit, guint Modifiers,
                                 gpointer Self);
  // A new page has no link under the pointer until the pointer moves.
  static void LinkPageChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Self);
  static void DownloadStarted(WebKitWebContext*, WebKitDownload* Download, gpointer Self);
  // Swallows the keys that would reach an access key of the page (Alt with a character).
  static gboolean AccessKeyPressed(GtkWidget*, GdkEventKey* Event, gpointer);
  void RefuseDownload(const char* Uri);
  // Whether Request comes from a page of the viewer's own: the document's and the files the view
  // shows of its folder, not a web page shown in the view.
  bool IsRequestOfViewerPage(WebKitURISchemeRequest* Request) const;
  void ServeRequest(WebKitURISchemeRequest* Request);
  // The mapping that serves Path of Host, and the path inside its folder.
  std::pair<std::map<std::string, std::string>::const_iterator, std::string> MappedFolderOf(
      const std::string& Host, const std::string& Path) const;
  void LockDownSettings();
  // Whether a navigation or new-window request is followed (a refused one is logged).
  bool AdmitRequest(WebKitNavigationAction* Action, const std::string& Uri, bool NewWindow);
  bool IsGeneratedPageShown() const;
  void ExpectViewerLoad(const std::string& Uri);
  // Gives the content manager the scripts of the generated pages: the libraries when they are
  // included, the viewer's scripts and the page serial.
  void InstallViewerScripts();
  // Gives the content manager the script that tells the viewer's scripts the mark of its own
  // elements (CustomBrowserBounds.cpp).
  void InstallOwnMark();

  WebKitWebContext* FContext = nullptr;
  WebKitUserContentManager* FContentManager = nullptr;
  WebKitWebView* FView = nullptr;
  Gtk::Widget* FWidget = nullptr;
  std::map<std::string, std::string> FHostFolders;
  std::string FGeneratedPageHost;
  std::string FGeneratedPageUri;
  std::string FGeneratedPagePath = "/";  // the path of FGeneratedPageUri
  std::string FGeneratedPage;
  long FPageSerial = 0;
  std::string FCodeBlockMark;
  // Sets window.pevranaPageSerial and window.pevranaCodeMark.
  TOwned<WebKitUserScript, webkit_user_script_unref> FSerialScript;
  TOwned<WebKitUserStyleSheet, webkit_user_style_sheet_unref> FBoundsSheet;
  TOwned<WebKitUserScript, webkit_user_script_unref> FOwnMarkScript;  // sets window.pevranaOwnMark
  std::string FOwnMark;
  std::string FHoveredLink;
  std::vector<TLibraryScript> FLibraries;
  std::vector<std::string> FViewerScripts;
  unsigned FPageLibraries = TextLibraries | DiagramLibrary;
  std::string FGeneratedPagePolicy;
  std::string FOtherPagePolicy;
  // The address the viewer itself loads, and how many of its loads have not yet committed.
  std::string FViewerLoadUri;
  int FViewerLoads = 0;
  bool FReaderPressPending = false;
  bool FViewerPageCommitted = true;  // the page shown now is the viewer's own, not a web page
  static constexpr const char* BlankPageUri = "about:blank";
  bool FWarmUpPending = false;  // the load that starts the web process is not yet refused
  TContextMenuRequestedEventHandler FContextMenuHandler;
};

}  // namespace pevrana
