// The window's menus and captions in a virtual display: the language switch, the recent-file
// menus and their clear command, the style, design and template menus, the window caption, and
// the settings dialog with the values it reads and stores.
#include "GuiTestSupport.h"

#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "shell/SettingsDialog.h"

namespace pevrana::testing {
namespace {

// Every caption of the language table with the key it follows.
const char* const TableKeys[] = {
    "Main.Menu.File", "Main.Menu.File.Open", "Main.Menu.File.Open.Hint", "Main.Menu.File.OpenRecent",
    "Main.Menu.File.Reload", "Main.Menu.File.Reload.Hint", "Main.Menu.File.RevealInExplorer",
    "Main.Menu.File.SaveAsPDF", "Main.Menu.File.SaveAsPDF.Hint", "Main.Menu.File.SaveAsPNG",
    "Main.Menu.File.SaveAsPNG.Hint", "Main.Menu.File.SaveAsHTML", "Main.Menu.File.SaveAsHTML.Hint",
    "Main.Menu.File.Print", "Main.Menu.File.Exit", "Main.Menu.View",
    "Main.Menu.View.Toc", "Main.Menu.View.Back", "Main.Menu.View.Back.Hint", "Main.Menu.View.Forward",
    "Main.Menu.View.Forward.Hint", "Main.Menu.Settings", "Main.Menu.Settings.Style", "Main.Menu.Settings.Design",
    "Main.Menu.Settings.Template", "Main.Menu.Settings.Language", "Main.Menu.Settings.App",
    "Notation.Markdown", "Notation.Pukiwiki", "Dialog.Open.Filter", "Dialog.SavePDF.Filter",
    "Dialog.SavePNG.Filter", "Dialog.SaveHTML.Filter",
    "Main.Menu.View.Find", "Main.Menu.View.FindNext", "Main.Menu.View.FindPrevious",
    "Main.Menu.View.ZoomIn", "Main.Menu.View.ZoomOut", "Main.Menu.View.ZoomReset", "Main.Menu.View.Encoding",
    "Main.Menu.File.OpenFolder", "Main.Menu.File.OpenRecentFolder"};

// The text a label shows (after its access key is taken out).
std::string ShownText(Gtk::MenuItem& Item) {
  // A child that is not a plain label gives an empty string, so a failed comparison shows up as ""
  // and not as a crash. get_text() drops the access key mark but keeps an underscore that is part
  // of the text, which is what tells it apart from get_label().
  auto* label = dynamic_cast<Gtk::Label*>(Item.get_child());
  return label != nullptr ? std::string(label->get_text()) : std::string();
}

// The items of a menu, separators included.
std::vector<Gtk::MenuItem*> ItemsOf(Gtk::MenuShell& Menu) {
  std::vector<Gtk::MenuItem*> items;
  for (auto* child : Menu.get_children()) {
    // Children that are not menu items are skipped, so the positions tests use, such as [0] and
    // back(), count items alone.
    if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) items.push_back(item);
  }
  return items;
}

// The item whose label (as set, with its access key) is Label, searched through every sub-menu.
Gtk::MenuItem* FindItem(Gtk::MenuShell& Menu, const std::string& Label) {
  for (auto* item : ItemsOf(Menu)) {
    // The match is exact and on the raw label: "Light" does not find "Windows11 Modern Light", and
    // "Open Recent" does not find "Open _Recent". An item is tested before its sub-menu, and the
    // first match in menu order wins.
    if (item->get_label() == Label) return item;
    if (auto* sub = item->get_submenu()) {
      if (auto* found = FindItem(*sub, Label)) return found;
    }
  }
  return nullptr;
}

// The labels of the menu bar and its sub-menus, depth first, run-time items left out.
void CollectLabels(Gtk::MenuShell& Menu, Gtk::Menu* RecentMenu, std::vector<std::string>& Labels) {
  for (auto* item : ItemsOf(Menu)) {
    // Radio items stand for the choices found at run time (languages, styles, designs, templates).
    // Their number depends on the files present, so counting them would make the size of the list
    // unstable.
    if (dynamic_cast<Gtk::SeparatorMenuItem*>(item) || dynamic_cast<Gtk::RadioMenuItem*>(item)) continue;
    // The label is taken before the sub-menu is looked at, so the item that opens the recent files
    // is listed although its entries are not. It also makes the first menu's own caption the first
    // element.
    Labels.push_back(item->get_label());
    // A null RecentMenu excludes nothing: each sub-menu is then walked.
    if (auto* sub = item->get_submenu(); sub != nullptr && sub != RecentMenu) {
      CollectLabels(*sub, RecentMenu, Labels);
    }
  }
}

// The tool tips of the tool bar's buttons, left to right, and the notation items.
void CollectToolBar(Gtk::Widget& Widget, std::vector<std::string>& Tips, std::vector<std::string>& Notations) {
  if (auto* button = dynamic_cast<Gtk::ToolButton*>(&Widget)) {
    // A tool item keeps its tool tip on its inner button.
    Gtk::Widget* inner = button->get_child();
    Tips.push_back(inner != nullptr ? std::string(inner->get_tooltip_text()) : std::string());
  }
  // The notation names are read from column 0 of the combo box's model, so the entries that are
  // not selected are seen too.
  if (auto* combo = dynamic_cast<Gtk::ComboBoxText*>(&Widget)) {
    auto model = combo->get_model();
    for (const auto& row : model->children()) {
      Glib::ustring text;
      row.get_value(0, text);
      Notations.push_back(text);
    }
  }
  // The walk stops at the menu bar, whose captions CollectLabels gathers.
  if (dynamic_cast<Gtk::MenuBar*>(&Widget)) return;
  if (auto* container = dynamic_cast<Gtk::Container*>(&Widget)) {
    for (auto* child : container->get_children()) CollectToolBar(*child, Tips, Notations);
  }
}

// Everything of the window that follows the language, in a fixed order.
std::vector<std::string> VisibleCaptions(TfrmMain& Window) {
  std::vector<std::string> all;
  // The item is looked up by its caption in the current language, so this also works after a
  // switch. MnemonicOf turns the table's "&" mark into the "_" that menu labels carry.
  Gtk::MenuItem* recent = FindItem(Window.MainMenu(), MnemonicOf(Window.CaptionText("Main.Menu.File.OpenRecent")));
  CollectLabels(Window.MainMenu(), recent != nullptr ? recent->get_submenu() : nullptr, all);
  std::vector<std::string> notations;
  // Tool tips go straight into the result, while the notations wait in their own list. The order
  // is therefore menus, tips, notations, filters, wherever the combo box sits among the buttons,
  // and two calls can be compared index by index.
  CollectToolBar(Window, all, notations);
  all.insert(all.end(), notations.begin(), notations.end());
  for (const char* key :
       {"Dialog.Open.Filter", "Dialog.SavePDF.Filter", "Dialog.SavePNG.Filter", "Dialog.SaveHTML.Filter"}) {
    // No widget shows the filters until a file dialog opens, so they are asked from the window as
    // raw table text, with "&" left as it is.
    all.push_back(Window.CaptionText(key));
  }
  return all;
}

// Fixture that keeps dialogs from waiting for a user: Start routes each dialog the window runs to
// FAnswer. The hook looks FAnswer up at the moment a dialog runs, so AnswerDialogs may be called
// before Start or again between two commands.
class MenuTest : public GuiTest {
 protected:
  // Activates an action of the window by name.
  void Activate(const char* Action) { FWindow->lookup_action(Action)->activate(); }

  // The settings database as the window leaves it (read through a second connection).
  TAppSettings StoredSettings() {
    // Each call opens a new connection, so a test reads what is in the database now and not values
    // loaded earlier. A call used inside one statement closes its connection when that statement
    // ends.
    return TAppSettings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
  }

  // Answers every dialog the window runs with Answer(Dialog); records the dialogs' texts.
  void AnswerDialogs(std::function<int(Gtk::Dialog&)> Answer) { FAnswer = std::move(Answer); }

  TfrmMain& Start() {
    StartWindowWith([this](TfrmMain::TStartOptions& Options) {
      Options.RunDialog = [this](Gtk::Dialog& Dialog) {
        // The count rises before the answer is given. A test that waits for FDialogs to reach a
        // number must therefore still call Settle() before it checks what the answer did.
        ++FDialogs;
        // Other dialogs, such as the settings dialog, are counted but leave no entry in
        // FDialogTexts, so the two can differ in size.
        if (auto* message = dynamic_cast<Gtk::MessageDialog*>(&Dialog)) {
          FDialogTexts.push_back(message->property_text().get_value());
        }
        // Without an answer set, a dialog counts as cancelled, so a test that expects none cannot
        // hang on one.
        return FAnswer ? FAnswer(Dialog) : static_cast<int>(Gtk::RESPONSE_CANCEL);
      };
    });
    return *FWindow;
  }

  // As StartWindow, with a hook to change the options first.
  void StartWindowWith(const std::function<void(TfrmMain::TStartOptions&)>& Change) {
    // The usual options are built first and changed afterwards, so the hook replaces single
    // settings and keeps the rest. The change must come before ShowWindow, which takes the options
    // over.
    TfrmMain::TStartOptions options = WindowOptions();
    Change(options);
    ShowWindow(std::move(options));
  }

  // Empty until AnswerDialogs is called, and tested for that before use. Whatever a stored answer
  // captures by reference must outlive the dialogs it is used for.
  std::function<int(Gtk::Dialog&)> FAnswer;
  int FDialogs = 0;
  std::vector<std::string> FDialogTexts;
};

// Compares snapshots of the captions taken before and after each switch. One language file gives
// each key a value that names the key, so a caption that was missed, or that follows the wrong
// key, can be seen in the result.
TEST_F(MenuTest, SwitchingTheLanguageChangesEveryCaptionOfTheTableAndLeavesTheOthers) {
  std::string all;
  for (const char* key : TableKeys) all += std::string(key) + "=X " + key + " &x\n";
  // The file name gives the menu entry: the part before the first underscore is the id and the
  // rest is the caption. "xx_All keys.txt" becomes "All keys [xx]", and "yy_Only_File.txt" keeps
  // its second underscore as "Only_File [yy]".
  WriteFile(FAppFolder / "language" / "xx_All keys.txt", all);
  WriteFile(FAppFolder / "language" / "yy_Only_File.txt", "Main.Menu.File=Only &file\n");
  TfrmMain& window = Start();
  // The window opens a document by itself at the start. Waiting for it keeps that conversion from
  // overlapping with the steps below.
  RunUntil([&] { return !window.CurrentFile().empty(); });

  const std::vector<std::string> english = VisibleCaptions(window);
  ASSERT_EQ(english.size(), 40u);  // 29 menu captions, 5 tool tips, 2 notations, 4 filters
  EXPECT_EQ(english.front(), "_File");

  // The language menu lists every file as "caption [id]", the current one checked.
  Gtk::MenuItem* languageEn = FindItem(window.MainMenu(), "English [en]");
  ASSERT_NE(languageEn, nullptr);
  EXPECT_TRUE(dynamic_cast<Gtk::RadioMenuItem*>(languageEn)->get_active());
  Gtk::MenuItem* languageAll = FindItem(window.MainMenu(), "All keys [xx]");
  Gtk::MenuItem* languageOnly = FindItem(window.MainMenu(), "Only_File [yy]");
  ASSERT_NE(languageAll, nullptr);
  ASSERT_NE(languageOnly, nullptr);
  EXPECT_NE(FindItem(window.MainMenu(), "日本語 [ja]"), nullptr);

  // PukiWiki is chosen before the switch because it is not the first entry: if renaming the
  // entries reset the combo box to index 0, the check of the notation below would fail.
  window.SetNotationIndex(1);
  ASSERT_TRUE(RunUntil([&] { return !window.IsConverting(); }));
  languageAll->activate();
  Settle();
  const std::vector<std::string> changed = VisibleCaptions(window);
  // Must be an ASSERT: the loop below indexes both lists with the same i.
  ASSERT_EQ(changed.size(), english.size());
  for (size_t i = 0; i < changed.size(); ++i) {
    SCOPED_TRACE(english[i]);
    EXPECT_NE(changed[i], english[i]);
    // rfind with position 0 looks at the start of the string alone, so the result is 0 exactly
    // when the caption begins with "X ".
    EXPECT_EQ(changed[i].rfind("X ", 0), 0u) << changed[i];
  }
  // The table's value is "X Main.Menu.File &x"; in the menu the "&" has become "_". The filter
  // checked next comes without that step and keeps its "&".
  EXPECT_EQ(changed.front(), "X Main.Menu.File _x");
  EXPECT_EQ(window.CaptionText("Dialog.Open.Filter"), "X Dialog.Open.Filter &x");
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Pukiwiki);  // the selection stays
  EXPECT_TRUE(dynamic_cast<Gtk::RadioMenuItem*>(languageAll)->get_active());
  EXPECT_FALSE(dynamic_cast<Gtk::RadioMenuItem*>(languageEn)->get_active());

  // A language with one key changes that caption and leaves the previous language's others.
  languageOnly->activate();
  Settle();
  // The expected list is the previous snapshot with its first element replaced. It holds only if
  // the new file is laid over the captions already in use; starting again from English would
  // change the other 39.
  std::vector<std::string> expected = changed;
  expected.front() = "Only _file";
  EXPECT_EQ(VisibleCaptions(window), expected);
  // Texts outside the table fall back to their defaults.
  EXPECT_NE(FindItem(window.MainMenu(), MnemonicOf("最近使ったファイルのクリア(&C)...")), nullptr);
  // GoogleTest evaluates the streamed text only when the check fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

// The directory "R&D" and the file "plan_1.md" hold both characters that can mark an access key. A
// path used as a label without protection would lose one of them on screen.
TEST_F(MenuTest, RecentFileMenusShowPathsAsTheyStandAndOpenThem) {
  const fs::path odd = FDocs / "R&D" / "plan_1.md";
  const fs::path plain = FDocs / "plain.md";
  WriteFile(odd, "# Plan\n");
  WriteFile(plain, "# Plain\n");
  TfrmMain& window = Start();
  // An empty list: only the separator and the clear command; the drop-down is empty.
  Gtk::MenuItem* recentItem = FindItem(window.MainMenu(), "Open _Recent");
  ASSERT_NE(recentItem, nullptr);
  // This reference is used until the end of the test, so the window has to refill the same menu
  // object when the list changes and not put a new one in its place.
  Gtk::Menu& recentMenu = *recentItem->get_submenu();
  ASSERT_EQ(ItemsOf(recentMenu).size(), 2u);
  EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(ItemsOf(recentMenu)[0]), nullptr);
  EXPECT_EQ(ItemsOf(recentMenu)[1]->get_label(), "_Clear Recent Files...");
  EXPECT_TRUE(ItemsOf(window.OpenButtonMenu()).empty());

  // The order matters: the file opened last stands first, so plain is expected at index 0 and odd
  // at index 1.
  OpenAndWait(odd);
  OpenAndWait(plain);
  for (Gtk::MenuShell* menu : {static_cast<Gtk::MenuShell*>(&recentMenu),
                               static_cast<Gtk::MenuShell*>(&window.OpenButtonMenu())}) {
    const auto items = ItemsOf(*menu);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(ShownText(*items[0]), plain.string());
    EXPECT_EQ(ShownText(*items[1]), odd.string());  // "&" and "_" shown as they stand
  }
  // Two files plus the separator and the clear command make four. The drop-down of the open button
  // has no such tail and holds the two files alone.
  EXPECT_EQ(ItemsOf(recentMenu).size(), 4u);
  EXPECT_EQ(ItemsOf(window.OpenButtonMenu()).size(), 2u);

  // Choosing an entry opens it, and it moves to the top.
  ItemsOf(window.OpenButtonMenu())[1]->activate();
  ASSERT_TRUE(RunUntil([&] { return window.CurrentFile() == odd.string(); }));
  // Opening a file that is already listed moves its entry. A second entry would make three
  // elements here.
  EXPECT_EQ(window.RecentFiles(), (std::vector<std::string>{odd.string(), plain.string()}));
  EXPECT_EQ(ShownText(*ItemsOf(recentMenu)[0]), odd.string());
}

TEST_F(MenuTest, ClearingRecentFilesAsksFirstAndEmptiesBothMenus) {
  // The list is stored before the window starts, as it is read from there. Neither file exists,
  // which shows that missing files stay listed.
  StoredSettings().SetRecentFile({(FDocs / "a.md").string(), (FDocs / "b.md").string()});
  TfrmMain& window = Start();
  Gtk::Menu& recentMenu = *FindItem(window.MainMenu(), "Open _Recent")->get_submenu();
  // Looked up again for each use, because changing the list may rebuild the items and leave a kept
  // pointer dangling. The clear command is the last item whatever the number of files.
  const auto clearItem = [&] { return ItemsOf(recentMenu).back(); };

  AnswerDialogs([](Gtk::Dialog&) { return Gtk::RESPONSE_CANCEL; });
  clearItem()->activate();
  ASSERT_TRUE(RunUntil([&] { return FDialogs == 1; }));
  Settle();
  EXPECT_EQ(FDialogTexts, (std::vector<std::string>{"The list of recent files will be cleared."}));
  EXPECT_EQ(window.RecentFiles().size(), 2u);
  EXPECT_EQ(ItemsOf(window.OpenButtonMenu()).size(), 2u);

  // Answered through the dialog's own OK button.
  AnswerDialogs([](Gtk::Dialog& Dialog) {
    // The response is queued before run() starts its own main loop, which then delivers it. Sent
    // directly, it would come before run() was there to receive it.
    Glib::signal_idle().connect_once([&Dialog] { Dialog.response(Gtk::RESPONSE_OK); });
    return Dialog.run();
  });
  clearItem()->activate();
  // The count is not reset between the two attempts, so the second dialog brings it to 2.
  ASSERT_TRUE(RunUntil([&] { return FDialogs == 2; }));
  Settle();
  EXPECT_TRUE(window.RecentFiles().empty());
  EXPECT_TRUE(ItemsOf(window.OpenButtonMenu()).empty());
  EXPECT_EQ(ItemsOf(recentMenu).size(), 2u);
  // The stored list changes when the window closes.
  EXPECT_EQ(StoredSettings().GetRecentFile().size(), 2u);
  CloseWindow();
  EXPECT_TRUE(StoredSettings().GetRecentFile().empty());
}

// Follows one choice through the menu, the message and the database, then starts a second window
// on a stored name that matches no style.
TEST_F(MenuTest, StyleIsStoredAtOnceAndTakesEffectNextTime) {
  TfrmMain& window = Start();
  auto* light = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Windows11 Modern Light"));
  auto* dark = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Windows11 Modern Dark"));
  ASSERT_NE(light, nullptr);
  ASSERT_NE(dark, nullptr);
  // The style menu is reached through the parent of one of its items, so the test does not depend
  // on the caption of the menu.
  auto* styleMenu = dynamic_cast<Gtk::Menu*>(light->get_parent());
  ASSERT_NE(styleMenu, nullptr);
  const auto styleItems = ItemsOf(*styleMenu);
  ASSERT_EQ(styleItems.size(), 2u);
  EXPECT_EQ(styleItems[0], dark);  // sorted
  EXPECT_TRUE(light->get_active());
  // Drops messages from the start, so that the checks below see those caused by the style menu
  // alone.
  FMessages.clear();

  light->activate();  // already checked: nothing
  Settle();
  EXPECT_TRUE(FMessages.empty());
  dark->activate();
  Settle();
  EXPECT_EQ(FMessages, (std::vector<std::string>{"info: The setting takes effect the next time Pevrana starts."}));
  EXPECT_TRUE(dark->get_active());
  EXPECT_FALSE(light->get_active());
  EXPECT_EQ(StoredSettings().GetStyle(), "Windows11 Modern Dark");
  dark->activate();
  Settle();
  // Choosing the checked style again adds no message: the count stays at the 1 from the first
  // choice.
  EXPECT_EQ(FMessages.size(), 1u);
  CloseWindow();

  // An unknown stored style: no item is checked, and the viewer goes on.
  StoredSettings().SetStyle("Windows99");
  TfrmMain& next = Start();
  // The items found before belonged to the closed window, so both pointers must be fetched again
  // from the new one.
  light = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(next.MainMenu(), "Windows11 Modern Light"));
  dark = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(next.MainMenu(), "Windows11 Modern Dark"));
  ASSERT_NE(light, nullptr);
  EXPECT_FALSE(light->get_active());
  EXPECT_FALSE(dark->get_active());
  light->activate();
  Settle();
  EXPECT_TRUE(light->get_active());
  EXPECT_EQ(StoredSettings().GetStyle(), "Windows11 Modern Light");
}

// The folders are removed while the window is open, so their menu items still exist and can be
// chosen. The two cases differ: a missing design still gives a page, a missing template gives an
// error.
TEST_F(MenuTest, DesignAndTemplateMenusRebuildThePageAndSurviveVanishedFolders) {
  const fs::path doc = FDocs / "d.md";
  WriteFile(doc, "# D\n");
  TfrmMain& window = Start();
  OpenAndWait(doc);
  auto* light = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Light"));
  auto* dark = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Dark"));
  auto* sepia = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Sepia"));
  auto* normal = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Normal"));
  auto* wide = dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), "Wide"));
  ASSERT_TRUE(light && dark && sepia && normal && wide);
  EXPECT_TRUE(light->get_active());
  EXPECT_TRUE(normal->get_active());

  dark->activate();
  // Eval-style results come back as JSON text, hence "true" here and "\"d\"" with inner quotes for
  // a string below.
  EXPECT_TRUE(WaitForPage("!!document.querySelector('link[href=\"pevrana://app/css/dark/style.css\"]')", "true"));

  // A design folder removed after the start: the page is rebuilt without its style sheet.
  fs::remove_all(FAppFolder / "css" / "sepia");
  sepia->activate();
  // The link element is expected although its file is gone. With && the expression gives the title
  // only when the link is there, so one comparison proves both that the page was rebuilt and that
  // it is still the document d.md.
  EXPECT_TRUE(WaitForPage("!!document.querySelector('link[href=\"pevrana://app/css/sepia/style.css\"]') && "
                          "document.title", "\"d\""));
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();

  // A template folder removed after the start: the error box, and the choice stays.
  fs::remove_all(FAppFolder / "template" / "wide");
  wide->activate();
  ASSERT_TRUE(RunUntil([this] { return !FMessages.empty(); }));
  // Gives a second message time to arrive, so that the count of exactly one means something.
  Settle();
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0].rfind("error: ", 0), 0u) << FMessages[0];
  EXPECT_TRUE(wide->get_active());
  CloseWindow();
  // Read after closing the window. The template is stored even though building the page with it
  // failed.
  EXPECT_EQ(StoredSettings().GetDesign(), "sepia");
  EXPECT_EQ(StoredSettings().GetTemplate(), "wide");
}

TEST_F(MenuTest, TitleAndFileActionsFollowTheDocument) {
  // With these files present the window would open a document at the start, and the state without
  // a document could not be checked.
  fs::remove(FAppFolder / "Readme.txt");
  fs::remove(FAppFolder / "Readme-en.txt");
  const fs::path doc = FDocs / "notes.md";
  WriteFile(doc, "# N\n");
  TfrmMain& window = Start();
  // The commands that work on the document are offered only while there is one.
  const char* const documentActions[] = {"reload",   "reveal-in-explorer", "save-pdf",
                                         "save-png", "save-html",          "print"};
  EXPECT_EQ(window.get_title(), "Pevrana");
  for (const char* action : documentActions) {
    EXPECT_FALSE(window.lookup_action(action)->get_enabled()) << action;
  }
  for (const char* always : {"open", "settings", "toggle-toc"}) {
    EXPECT_TRUE(window.lookup_action(always)->get_enabled()) << always;
  }
  OpenAndWait(doc);
  EXPECT_EQ(window.get_title(), "notes.md - Pevrana");
  for (const char* action : documentActions) {
    EXPECT_TRUE(window.lookup_action(action)->get_enabled()) << action;
  }
  window.CloseDocument();
  for (const char* action : documentActions) {
    EXPECT_FALSE(window.lookup_action(action)->get_enabled()) << action;
  }
  window.OpenFile(doc.string(), false);

  // The View menu's check mark follows the table of contents.
  auto* toc = dynamic_cast<Gtk::CheckMenuItem*>(FindItem(window.MainMenu(), "_Table of Contents"));
  ASSERT_NE(toc, nullptr);
  EXPECT_TRUE(toc->get_active());
  // Activating a check item flips it, so the visible table of contents is hidden, and the item and
  // the window must agree afterwards.
  toc->activate();
  Settle();
  EXPECT_FALSE(window.IsTocShown());
  EXPECT_FALSE(toc->get_active());
}

// Sets every control of the settings dialog to the opposite of its default.
void ChangeEveryControl(TfrmSettings& Dialog) {
  Dialog.ckbOpenLinkInBrowser.set_active(false);
  Dialog.ckbLoadRemoteImages.set_active(true);
  Dialog.ckbPDFPrintHeaderFooter.set_active(false);
  Dialog.rdbHeaderString.set_active(true);
  // The spaces around the word are deliberate: the text must be stored without trimming.
  Dialog.edtHeaderString.set_text(" head ");
  Dialog.rdbFooterFileName.set_active(true);
  // The footer is set to the file name, yet its text is filled in too. The test expects both to be
  // stored, so the text is kept while it is not in use.
  Dialog.edtFooterString.set_text("foot");
  Dialog.rdbLandscape.set_active(true);
}

TEST_F(MenuTest, SettingsDialogStoresOnlyOnOk) {
  Start();
  // Cancel comes first and both passes share one window and one database. The second pass
  // therefore also proves that the cancelled changes do not come back when the dialog opens again.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::vector<std::string> seen;
    AnswerDialogs([&seen, ok](Gtk::Dialog& Dialog) {
      auto* frmSettings = dynamic_cast<TfrmSettings*>(&Dialog);
      // The cast is needed because a lambda without a declared return type must return one type,
      // and Dialog.run() below returns int.
      if (frmSettings == nullptr) return static_cast<int>(Gtk::RESPONSE_CANCEL);
      // The defaults as read from the settings, with the language's captions.
      seen = {frmSettings->get_title(), frmSettings->ckbOpenLinkInBrowser.get_label(),
              frmSettings->ckbLoadRemoteImages.get_label(),
              frmSettings->rdbHeaderString.get_label(), frmSettings->btnCancel.get_label(),
              std::to_string(frmSettings->ckbOpenLinkInBrowser.get_active()) +
                  std::to_string(frmSettings->ckbLoadRemoteImages.get_active()) +
                  std::to_string(frmSettings->ckbPDFPrintHeaderFooter.get_active()) +
                  std::to_string(frmSettings->rdbHeaderFileName.get_active()) +
                  std::to_string(frmSettings->rdbFooterString.get_active()) +
                  std::to_string(frmSettings->rdbPortrait.get_active())};
      ChangeEveryControl(*frmSettings);
      Gtk::Button& button = ok ? frmSettings->btnOK : frmSettings->btnCancel;
      // Queued before run() for the same reason as a response: the click is delivered by the
      // dialog's own loop and so takes the path of a real one.
      Glib::signal_idle().connect_once([&button] { button.clicked(); });
      return Dialog.run();
    });
    Activate("settings");
    Settle();
    // The digits follow the order in which the controls were read: browser links on, remote images
    // off, header and footer printed, header as file name, footer as text, portrait.
    EXPECT_EQ(seen, (std::vector<std::string>{"Pevrana Settings", "Open web links in the default browser",
                                              "Load images from secure web addresses (https)",
                                              "Custom text", "Cancel", "101111"}));
    TAppSettings stored = StoredSettings();
    if (!ok) {
      // Nothing was written: the defaults stand and no row exists.
      EXPECT_TRUE(stored.GetOpenLinkInBrowser());
      EXPECT_FALSE(stored.GetLoadRemoteImages());
      EXPECT_TRUE(stored.GetPrintPDFHeaderFooter());
      EXPECT_EQ(stored.GetPDFHeaderType(), 0);
      // A number alone cannot tell a stored 0 from a default 0. Asking for the same row as text
      // with the fallback "none", which the dialog never stores, shows that no row was written.
      EXPECT_EQ(stored.GetString("PDFHeaderType", "none"), "none");
      EXPECT_EQ(stored.GetString("PDFOrientation", "none"), "none");
      EXPECT_EQ(stored.GetString("PDFFooterString", "none"), "none");
    } else {
      EXPECT_FALSE(stored.GetOpenLinkInBrowser());
      EXPECT_TRUE(stored.GetLoadRemoteImages());
      EXPECT_FALSE(stored.GetPrintPDFHeaderFooter());
      // For header and footer, 1 stands for the custom text and 0 for the file name; for the
      // orientation, 1 is landscape.
      EXPECT_EQ(stored.GetPDFHeaderType(), 1);
      EXPECT_EQ(stored.GetPDFHeaderString(), " head ");
      EXPECT_EQ(stored.GetPDFFooterType(), 0);
      EXPECT_EQ(stored.GetPDFFooterString(), "foot");
      EXPECT_EQ(stored.GetPDFOrientation(), 1);
    }
  }
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

TEST_F(MenuTest, SettingsDialogOpensWithTheStoredValues) {
  {
    // The block ends the connection before the window starts, and the values must be there by then
    // because the window reads its language at the start.
    TAppSettings stored = StoredSettings();
    stored.SetPDFHeaderType(1);
    stored.SetPDFHeaderString("Mine");
    stored.SetPDFFooterType(0);
    stored.SetPDFOrientation(1);
    stored.SetOpenLinkInBrowser(false);
    stored.SetLanguage("ja");
  }
  Start();
  std::vector<std::string> seen;
  AnswerDialogs([&seen](Gtk::Dialog& Dialog) {
    // The cast to a reference throws std::bad_cast for any other kind of dialog, where the pointer
    // form in the test before gives null.
    auto& frmSettings = dynamic_cast<TfrmSettings&>(Dialog);
    // The controls are read without running the dialog, so they must be filled before the window
    // hands it over. Each radio button adds its caption only when it is active; "?" marks a wrong
    // choice.
    seen = {frmSettings.get_title(),
            frmSettings.rdbHeaderString.get_active() ? "header: " + frmSettings.rdbHeaderString.get_label() : "?",
            frmSettings.edtHeaderString.get_text(),
            frmSettings.rdbFooterFileName.get_active() ? "footer: " + frmSettings.rdbFooterFileName.get_label() : "?",
            frmSettings.rdbLandscape.get_active() ? "landscape" : "portrait",
            frmSettings.ckbOpenLinkInBrowser.get_active() ? "links out" : "links in"};
    return Gtk::RESPONSE_DELETE_EVENT;  // closed by the window's close button
  });
  Activate("settings");
  Settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"Pevranaの設定", "header: 任意の文字列", "Mine",
                                            "footer: ファイル名", "landscape", "links in"}));
  EXPECT_EQ(StoredSettings().GetPDFHeaderString(), "Mine");
}

TEST_F(MenuTest, DesignAndTemplateMenusShowCaptionsOfTheLanguageOrTheFolderName) {
  WriteFile(FAppFolder / "css" / "mine" / "style.css", "body { color: black; }\n");
  TfrmMain& window = Start();
  struct Case {
    const char* Language;  // the language menu's item; empty for the one at the start
    std::vector<std::string> Captions;
  };
  // The folder mine has no caption in either language, so its own name stands in both lists. The
  // cases run in order in one window, and the second one changes the language for good.
  const Case cases[] = {{"", {"Light", "Dark", "Sepia", "mine", "Normal", "Wide"}},
                        {"日本語 [ja]", {"ライト", "ダーク", "セピア", "mine", "標準", "ワイド"}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Language);
    if (*test.Language != '\0') {
      Gtk::MenuItem* language = FindItem(window.MainMenu(), test.Language);
      ASSERT_NE(language, nullptr);
      language->activate();
      Settle();
    }
    for (const std::string& caption : test.Captions) {
      // The cast makes sure the caption belongs to a choice in a radio group and not to another
      // item with the same text.
      EXPECT_NE(dynamic_cast<Gtk::RadioMenuItem*>(FindItem(window.MainMenu(), caption)), nullptr) << caption;
    }
  }
}

TEST_F(MenuTest, MenusShowTheKeyboardShortcuts) {
  TfrmMain& window = Start();
  struct Case {
    const char* Label;
    guint Key;
    GdkModifierType Modifiers;
  };
  const Case cases[] = {{"_Open...", GDK_KEY_o, GDK_CONTROL_MASK},
                        {"_Reload", GDK_KEY_r, GDK_CONTROL_MASK},
                        {"_Print...", GDK_KEY_p, GDK_CONTROL_MASK},
                        {"E_xit", GDK_KEY_q, GDK_CONTROL_MASK},
                        {"_Find in Page...", GDK_KEY_f, GDK_CONTROL_MASK},
                        {"Find _Next", GDK_KEY_F3, GdkModifierType(0)},
                        {"Find Pre_vious", GDK_KEY_F3, GDK_SHIFT_MASK},
                        {"Zoom _In", GDK_KEY_plus, GDK_CONTROL_MASK},
                        {"Zoom _Out", GDK_KEY_minus, GDK_CONTROL_MASK},
                        {"_Actual Size", GDK_KEY_0, GDK_CONTROL_MASK}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Label);
    Gtk::MenuItem* item = FindItem(window.MainMenu(), test.Label);
    ASSERT_NE(item, nullptr);
    // The key is read from the label inside the item, through the C interface. This gives the key
    // set on the label itself, so the test covers what the menu shows, not whether pressing the
    // keys runs the command.
    auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item->gobj())));
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accel_label_get_accel(label, &key, &modifiers);
    EXPECT_EQ(key, test.Key);
    EXPECT_EQ(modifiers, test.Modifiers);
  }
}

TEST_F(MenuTest, OpenDialogTitleHasNoAccessKeyMark) {
  std::string title;
  // Set before Start, which works because the hook looks the answer up only when a dialog runs.
  AnswerDialogs([&title](Gtk::Dialog& Dialog) {
    title = Dialog.get_title();
    return static_cast<int>(Gtk::RESPONSE_CANCEL);
  });
  Start();
  Activate("open");
  // Checked without waiting, so the dialog has to run inside the call that activates the action.
  // The menu shows the same command as "_Open...", while the title has neither the mark nor the
  // dots.
  EXPECT_EQ(title, "Open");
}

}  // namespace
}  // namespace pevrana::testing
