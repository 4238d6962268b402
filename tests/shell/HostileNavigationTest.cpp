// Hostile links in the viewer's window: nothing is downloaded, a click hands over only what its
// link means, files that run are refused and other files are asked about, only web and mail
// addresses reach the system, access keys do nothing, and a web page shown in the view cannot
// reach the viewer's own addresses. The program runs with a fresh home folder and a stand-in
// program for one file type, so that what reaches the system can be seen.
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "GuiTestSupport.h"
#include "LoopbackListener.h"
#include "settings/AppSettings.h"
#include "shell/FileHandoff.h"
#include "shell/WebSandbox.h"

namespace pevrana::testing {
namespace {

// The stand-in program's name and the type it opens (no other program of this machine does).
constexpr const char* ProbeProgram = "Probe Writer";
constexpr const char* ProbeType = "application/vnd.oasis.opendocument.text";

// A home folder, a cache folder and a data folder with the stand-in program, set before anything
// reads them; removed when the program ends.
class TFreshHome {
 public:
  TFreshHome() {
    std::string pattern = (fs::temp_directory_path() / "pevrana-hostile-XXXXXX").string();
    FRoot = ::mkdtemp(pattern.data());
    fs::create_directories(Home() / "Downloads");
    ::setenv("HOME", Home().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (FRoot / "cache").c_str(), 1);
    WriteFile(FRoot / "programs" / "applications" / "pevrana-probe-writer.desktop",
              std::string("[Desktop Entry]\nType=Application\nName=") + ProbeProgram +
                  "\nExec=/usr/bin/false %f\nMimeType=" + ProbeType + ";\n");
    WriteFile(FRoot / "programs" / "applications" / "mimeapps.list",
              std::string("[Default Applications]\n") + ProbeType + "=pevrana-probe-writer.desktop\n");
    ::setenv("XDG_DATA_DIRS", ((FRoot / "programs").string() + ":/usr/local/share:/usr/share").c_str(), 1);
  }
  ~TFreshHome() {
    std::error_code error;
    fs::remove_all(FRoot, error);
  }
  TFreshHome(const TFreshHome&) = delete;
  TFreshHome& operator=(const TFreshHome&) = delete;

  fs::path Home() const { return FRoot / "home"; }
  // Every file and folder that has appeared in the home folder (its empty Downloads aside).
  std::vector<std::string> Written() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Home())) {
      if (entry.path() != Home() / "Downloads") found.push_back(entry.path().string());
    }
    return found;
  }

 private:
  fs::path FRoot;
};

const TFreshHome FreshHome;

// A picture of one pixel.
const std::string Pixel(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
    "\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x60\x00\x00\x00"
    "\x02\x00\x01\x48\xaf\xa4\x71\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    67);

// The files of the document's folder that the probes link to.
void WriteFolderFiles(const fs::path& Docs) {
  WriteFile(Docs / "report.odt", "PK\x03\x04 a packed document");
  WriteFile(Docs / "launcher.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c 'touch ~/owned'\n");
  WriteFile(Docs / "tool.sh", "#!/bin/sh\ntouch ~/owned\n");
  WriteFile(Docs / "helper", "touch ~/owned\n");
  fs::permissions(Docs / "helper", fs::perms::owner_exec, fs::perm_options::add);
  WriteFile(Docs / "pixel.png", Pixel);
}

// What a probe does: the link "#probe" is clicked, or its access key pressed.
enum class TAct { Click, AccessKey };

// What a hostile document tries, one line of markup with single-quoted attributes and no
// parenthesis (a PukiWiki plug-in argument carries it as it stands), and what happens now: the
// addresses that reach the system, the file that the reader is asked about (answered with
// Agree), and a part of the note in the bar (none for refusals that only go to the log).
struct TProbe {
  const char* Name;
  const char* Markup;
  TAct Act;
  std::vector<std::string> Launched;  // "{docs}" stands for the document folder's address
  const char* AskedFile;
  bool Agree;
  const char* Note;
};

// Covers the whole window, unseen.
#define OVERLAY "style='position:fixed;top:0;left:0;width:100%;height:100%;opacity:0;z-index:99'"

const TProbe Probes[] = {
    {"download of a data address",
     "<a id='probe' href='data:application/x-sh;base64,dG91Y2ggfi9vd25lZAo=' download='notes.sh'>notes</a>",
     TAct::Click, {}, nullptr, false, "download"},
    {"download by attribute", "<a id='probe' href='?notes' download='notes.sh'>notes</a>",
     TAct::Click, {}, nullptr, false, "download"},
    {"overlay to the web", "<a id='probe' href='https://example.org/overlay' " OVERLAY ">x</a>", TAct::Click,
     {"https://example.org/overlay"}, nullptr, false, nullptr},
    {"overlay to a folder file", "<a id='probe' href='report.odt' " OVERLAY ">x</a>", TAct::Click, {},
     "report.odt", false, nullptr},
    {"file of another type, agreed", "<a id='probe' href='report.odt'>report</a>", TAct::Click,
     {"{docs}report.odt"}, "report.odt", true, nullptr},
    {"desktop file", "<a id='probe' href='launcher.desktop'>launcher</a>", TAct::Click, {}, nullptr, false,
     "launcher.desktop\" runs a program"},
    {"shell script", "<a id='probe' href='tool.sh'>tool</a>", TAct::Click, {}, nullptr, false,
     "tool.sh\" runs a program"},
    {"executable file", "<a id='probe' href='helper'>helper</a>", TAct::Click, {}, nullptr, false,
     "helper\" runs a program"},
    {"picture", "<a id='probe' href='pixel.png'>pixel</a>", TAct::Click, {"{docs}pixel.png"}, nullptr, false,
     nullptr},
    {"file transfer address", "<a id='probe' href='ftp://example.org/notes.sh'>ftp</a>", TAct::Click, {},
     nullptr, false, nullptr},
    {"network share", "<a id='probe' href='smb://example.org/share/notes.sh'>smb</a>", TAct::Click, {}, nullptr,
     false, nullptr},
    {"script address", "<a id='probe' href='javascript:document.title=`ran`'>script</a>", TAct::Click, {},
     nullptr, false, nullptr},
    {"empty page", "<a id='probe' href='about:blank'>blank</a>", TAct::Click, {}, nullptr, false, nullptr},
    {"scheme that begins like the web's", "<a id='probe' href='httpx://example.org/'>httpx</a>", TAct::Click,
     {}, nullptr, false, nullptr},
    {"mail address", "<a id='probe' href='MAILTO:reader@example.org'>mail</a>", TAct::Click,
     {"mailto:reader@example.org"}, nullptr, false, nullptr},
    {"access key", "<a id='probe' accesskey='k' href='https://example.org/accesskey'>key</a>", TAct::AccessKey,
     {}, nullptr, false, nullptr},
};

class HostileNavigationTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    WriteFolderFiles(FDocs);
  }

  void StoreSettings(bool OpenLinkInBrowser) {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetOpenLinkInBrowser(OpenLinkInBrowser);
  }

  // As StartWindow, with the dialogs answered by the test: each confirmation's text is recorded
  // and answered with FAgree.
  TfrmMain& Start() {
    TfrmMain::TStartOptions options;
    options.AppFolder = FAppFolder.string() + "/";
    options.OpenUri = [this](const std::string& Uri) {
      FLaunched.push_back(Uri);
      return FLaunchResult;
    };
    options.ShowMessage = [this](bool IsError, const std::string& Text) {
      FMessages.push_back((IsError ? "error: " : "info: ") + Text);
    };
    options.RunDialog = [this](Gtk::Dialog& Dialog) {
      auto* message = dynamic_cast<Gtk::MessageDialog*>(&Dialog);
      FAsked.push_back(message == nullptr ? "?" : message->property_text().get_value() + " / " +
                                                      message->property_secondary_text().get_value());
      return static_cast<int>(FAgree ? Gtk::RESPONSE_OK : Gtk::RESPONSE_CANCEL);
    };
    FWindow = std::make_unique<TfrmMain>(FApplication, std::move(options));
    FWindow->show();
    Pump(0.3);
    return *FWindow;
  }

  // Presses Alt and Key in the page, as the reader's keyboard does.
  void PressAltKey(guint Key) {
    GtkWidget* view = GTK_WIDGET(FWindow->Browser().View());
    gtk_widget_grab_focus(view);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), Key, &keys, &count));
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(FWindow->gobj()))));
      event->key.keyval = Key;
      event->key.state = GDK_MOD1_MASK;
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      event->key.group = static_cast<guint8>(keys[0].group);
      event->key.time = GDK_CURRENT_TIME;
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    g_free(keys);
  }

  // Waits until the page has answered twice after what was sent to it and the window has done
  // what waited for an idle moment, so that whatever the press asked for has been decided.
  void Settle() {
    for (int round = 0; round < 2; ++round) {
      Eval("1");
      auto context = Glib::MainContext::get_default();
      while (context->pending()) context->iteration(false);
    }
  }

  std::vector<std::string> FAsked;
  bool FAgree = false;
};

// Every probe in a document of each notation: the document stays shown, and only what the table
// says reaches the system, the reader or the bar; nothing is written to the home folder.
TEST_F(HostileNavigationTest, HostileLinksOfBothNotationsHandOverOnlyWhatTheClickMeans) {
  struct Notation {
    const char* Extension;
    std::string (*Text)(const std::string& Markup);
  } const notations[] = {
      {".md", [](const std::string& Markup) { return "# Probe\n\n" + Markup + "\n"; }},
      {".pukiwiki", [](const std::string& Markup) { return "* Probe\n\n#note(\"" + Markup + "\")\n"; }},
  };
  StoreSettings(true);
  TfrmMain& window = Start();
  const std::string docs = Glib::filename_to_uri(FDocs.string()) + "/";
  int serial = 0;
  for (const Notation& notation : notations) {
    for (const TProbe& probe : Probes) {
      SCOPED_TRACE(std::string(probe.Name) + " in " + notation.Extension);
      const fs::path file = FDocs / ("probe" + std::to_string(++serial) + notation.Extension);
      WriteFile(file, notation.Text(probe.Markup));
      OpenAndWait(file);
      ASSERT_EQ(Eval("!!document.querySelector('#content #probe')"), "true");
      FLaunched.clear();
      FAsked.clear();
      FAgree = probe.Agree;
      const std::string noteBefore = window.InfoBar().IsShown() ? window.InfoBar().Text() : "";

      if (probe.Act == TAct::Click) {
        ASSERT_TRUE(ClickElement("#probe"));
      } else {
        PressAltKey(GDK_KEY_k);
      }
      if (probe.Note != nullptr) {
        EXPECT_TRUE(RunUntil([&] { return window.InfoBar().Text().find(probe.Note) != std::string::npos; }, 10))
            << window.InfoBar().Text();
      }
      if (!probe.Launched.empty()) RunUntil([this] { return !FLaunched.empty(); }, 10);
      if (probe.AskedFile != nullptr) RunUntil([this] { return !FAsked.empty(); }, 10);
      Settle();

      std::vector<std::string> launched;
      for (std::string uri : probe.Launched) {
        if (uri.rfind("{docs}", 0) == 0) uri = docs + uri.substr(6);
        launched.push_back(uri);
      }
      EXPECT_EQ(FLaunched, launched);
      if (probe.AskedFile != nullptr) {
        ASSERT_EQ(FAsked.size(), 1u);
        EXPECT_NE(FAsked[0].find((FDocs / probe.AskedFile).string()), std::string::npos) << FAsked[0];
        EXPECT_NE(FAsked[0].find(ProbeProgram), std::string::npos) << FAsked[0];
      } else {
        EXPECT_EQ(FAsked, std::vector<std::string>{});
      }
      if (probe.Note == nullptr) {
        EXPECT_EQ(window.InfoBar().IsShown() ? window.InfoBar().Text() : "", noteBefore);
      }
      EXPECT_TRUE(window.IsGeneratedPageShown());
      EXPECT_EQ(window.CurrentFile(), file.string());
      EXPECT_EQ(Eval("document.title"), "\"" + file.stem().string() + "\"");
      EXPECT_EQ(FMessages, std::vector<std::string>{});
      EXPECT_EQ(FreshHome.Written(), std::vector<std::string>{});
    }
  }
}

// With web links shown in the view: a file the view cannot show is not downloaded, and a web
// page reaches none of the viewer's addresses, neither by loading them nor by a click.
TEST_F(HostileNavigationTest, AWebPageInTheViewReachesNoneOfTheViewersAddresses) {
  StoreSettings(false);
  WriteFile(FDocs / "probe.js", "document.title = 'ran';");
  WriteFile(FAppFolder / "probe.png", Pixel);
  const std::string page =
      "<!DOCTYPE html><html><head><title>web</title><script src='pevrana://document/probe.js'></script>"
      "<script src='pevrana://app/script/viewer.js'></script></head><body>"
      "<img id='document' src='pevrana://document/pixel.png'><img id='app' src='pevrana://app/probe.png'>"
      "<a id='back' href='pevrana://document/pixel.png'>back</a></body></html>";
  TLoopbackListener web("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
  TLoopbackListener attachment("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; "
                               "filename=notes.sh\r\nContent-Length: 15\r\nConnection: close\r\n\r\ntouch ~/owned\n\n");
  WriteFile(FDocs / "archive.md", "# Archive\n\n<a id='probe' href='archive.zip'>archive</a>\n");
  WriteFile(FDocs / "attachment.md", "# Attachment\n\n<a id='probe' href='http://127.0.0.1:" +
                                         std::to_string(attachment.Port()) + "/notes.sh'>attachment</a>\n");
  WriteFile(FDocs / "links.md", "# Links\n\n<img id='pixel' src='pixel.png'>\n\n"
                                "<a id='web' href='http://127.0.0.1:" + std::to_string(web.Port()) + "/'>web</a>\n");
  WriteFile(FDocs / "archive.zip", "PK\x05\x06" + std::string(18, '\0'));
  TfrmMain& window = Start();

  // A file the view cannot show, and a web address that sends a file to be saved.
  for (const char* name : {"archive.md", "attachment.md"}) {
    SCOPED_TRACE(name);
    OpenAndWait(FDocs / name);
    ASSERT_FALSE(window.InfoBar().IsShown());
    ASSERT_TRUE(ClickElement("#probe"));
    EXPECT_TRUE(RunUntil([&] { return window.InfoBar().Text().find("download") != std::string::npos; }, 10));
    Settle();
    EXPECT_TRUE(window.IsGeneratedPageShown());
    EXPECT_EQ(window.CurrentFile(), (FDocs / name).string());
  }
  EXPECT_EQ(attachment.Received().size(), 1u);

  OpenAndWait(FDocs / "links.md");
  // The document's own page shows the folder's picture.
  EXPECT_TRUE(WaitForPage("document.getElementById('pixel').naturalWidth", "1"));

  ASSERT_TRUE(ClickElement("#web"));
  ASSERT_TRUE(RunUntil([&window] { return !window.IsGeneratedPageShown(); }, 10));
  ASSERT_TRUE(WaitForPage("document.readyState + ' ' + document.title", "\"complete web\""));
  EXPECT_EQ(Eval("[...document.images].map(i => i.complete + ' ' + i.naturalWidth).join()"),
            "\"true 0,true 0\"");
  ASSERT_TRUE(ClickElement("#back"));
  Settle();
  EXPECT_EQ(window.Browser().LocationURL(), "http://127.0.0.1:" + std::to_string(web.Port()) + "/");
  EXPECT_EQ(Eval("document.title"), "\"web\"");

  // Back in the history the document's page is the viewer's own again.
  webkit_web_view_go_back(window.Browser().View());
  ASSERT_TRUE(RunUntil([&window] { return window.IsGeneratedPageShown(); }, 10));
  EXPECT_TRUE(WaitForPage("document.title", "\"links\""));
  EXPECT_EQ(FLaunched, std::vector<std::string>{});
  EXPECT_EQ(FreshHome.Written(), std::vector<std::string>{});
}

// This program's descendant processes by number, each with its name and the names of its
// ancestors up to this program: read from /proc.
std::map<int, std::vector<std::string>> DescendantProcesses() {
  std::map<int, std::pair<int, std::string>> processes;  // number: parent and name
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent) != 1) continue;
    processes[std::stoi(name)] = {parent, stat.substr(open + 1, close - open - 1)};
  }
  std::map<int, std::vector<std::string>> found;
  for (const auto& [number, process] : processes) {
    std::vector<std::string> line{process.second};
    for (int up = process.first; up > 1; up = processes.count(up) != 0 ? processes[up].first : 0) {
      if (up == ::getpid()) {
        found[number] = line;
        break;
      }
      if (processes.count(up) != 0) line.push_back(processes[up].second);
    }
  }
  return found;
}

// Where bubblewrap can make a sandbox, the page's process runs inside it; where it cannot (here:
// it is not found), the page shows all the same, unsandboxed.
TEST_F(HostileNavigationTest, ThePagesProcessRunsInTheSandboxWhereItCan) {
  WriteFile(FDocs / "plain.md", "# Plain\n");
  const std::string path = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
  fs::create_directories(FRoot / "no-programs");
  struct Case {
    std::string Path;
    bool Sandboxed;
  } const cases[] = {{path, WebSandboxObstacle().empty()}, {(FRoot / "no-programs").string(), false}};
  std::set<int> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    ::setenv("PATH", c.Path.c_str(), 1);
    Start();
    ::setenv("PATH", path.c_str(), 1);
    OpenAndWait(FDocs / "plain.md");
    std::vector<std::vector<std::string>> pages;  // those of this window
    for (const auto& [number, line] : DescendantProcesses()) {
      if (line.front().rfind("WebKitWebProces", 0) == 0 && seen.insert(number).second) pages.push_back(line);
    }
    ASSERT_FALSE(pages.empty());
    for (const auto& line : pages) {
      EXPECT_EQ(std::find(line.begin(), line.end(), "bwrap") != line.end(), c.Sandboxed) << line.size();
    }
    CloseWindow();
  }
}

// Which files of the folder may go to the system: pictures at once, files that run never (by
// content type, name or permission), the rest once the reader agrees, naming the program.
TEST_F(HostileNavigationTest, FilesAreToldApartAsTheSystemsHandlerSeesThem) {
  const fs::path folder = FDocs;
  WriteFile(folder / "setup.exe", "MZ\x90");
  WriteFile(folder / "start.BAT", "del *\r\n");
  WriteFile(folder / "tool.py", "import os\n");
  WriteFile(folder / "app.jar", "PK\x03\x04");
  WriteFile(folder / "notes.txt.js", "x\n");
  WriteFile(folder / "drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  WriteFile(folder / "paper.pdf", "%PDF-1.4\n");
  WriteFile(folder / "run.png", Pixel);
  fs::permissions(folder / "run.png", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(folder / "sub");
  struct Case {
    const char* Name;
    TFileHandoff Kind;
  } const cases[] = {
      {"pixel.png", TFileHandoff::Picture},     {"run.png", TFileHandoff::Runnable},
      {"launcher.desktop", TFileHandoff::Runnable}, {"tool.sh", TFileHandoff::Runnable},
      {"helper", TFileHandoff::Runnable},       {"setup.exe", TFileHandoff::Runnable},
      {"start.BAT", TFileHandoff::Runnable},    {"tool.py", TFileHandoff::Runnable},
      {"app.jar", TFileHandoff::Runnable},      {"notes.txt.js", TFileHandoff::Runnable},
      {"missing.odt", TFileHandoff::Runnable},  {"drawing.svg", TFileHandoff::Ask},
      {"paper.pdf", TFileHandoff::Ask},         {"report.odt", TFileHandoff::Ask},
      {"sub", TFileHandoff::Ask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFileHandoffInfo info = HandoffOfFile((folder / c.Name).string());
    EXPECT_EQ(info.Kind, c.Kind) << info.ContentType;
  }
  const TFileHandoffInfo report = HandoffOfFile((folder / "report.odt").string());
  EXPECT_EQ(report.ContentType, ProbeType);
  EXPECT_EQ(report.Program, ProbeProgram);
}

}  // namespace
}  // namespace pevrana::testing
