/*
 * Tests the settings store against real SQLite files in a temporary folder. The fixture opens the
 * settings object on first use and looks at the same file through short-lived connections of its
 * own, so a test can check what a setter really stored or plant text that no setter would write.
 * The tests run from defaults and encodings through decoding, clamping and the list of recent
 * files to files that are damaged, read-only or cannot be created. That direct access opens only
 * an existing database, so the settings object must have been created before it is used.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

using testing::TempFolder;

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so the result can be compared before and after. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An existing file is replaced as a whole. The folder must already exist, as none is created here.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Each test gets a new fixture and with it an empty folder, so no settings carry over from one
// test to another.
class SettingsTest : public ::testing::Test {
 protected:
  // The database lies two folders below the temporary folder, which do not exist yet.
  fs::path DatabaseFile() const { return FFolder.Path() / "Zerah" / "Pevrana" / "settings.db"; }

  // The database is created on the first call and not in the fixture's constructor, so a test can
  // look at or prepare the folder beforehand. Later calls return the same object.
  TAppSettings& Settings() {
    if (!FSettings) FSettings = std::make_unique<TAppSettings>(DatabaseFile().string());
    return *FSettings;
  }

  // A second, independent connection to the same file, as another running viewer would have.
  SQLite::Database Raw() const { return SQLite::Database(DatabaseFile().string(), SQLite::OPEN_READWRITE); }

  // The result tells a missing row, nullopt, from a row that holds the empty text. Several tests
  // depend on that difference, as a getter's default hides it.
  std::optional<std::string> StoredValue(const std::string& key) const {
    SQLite::Database db = Raw();
    SQLite::Statement query(db, "SELECT value FROM settings WHERE key = ?");
    query.bind(1, key);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getString();
  }

  // This goes past the setters and their comparisons, so it can store text that they would not
  // write. The whole row is replaced. The connection closes on return, before the settings object
  // reads the value.
  void Store(const std::string& key, const std::string& value) const {
    SQLite::Database db = Raw();
    SQLite::Statement upsert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    upsert.bind(1, key);
    upsert.bind(2, value);
    upsert.exec();
  }

  int RowCount() const {
    SQLite::Database db = Raw();
    return db.execAndGet("SELECT count(*) FROM settings").getInt();
  }

  // The folder is declared first and therefore destroyed last: the settings object closes its
  // database before the folder is removed.
  TempFolder FFolder;
  std::unique_ptr<TAppSettings> FSettings;
};

TEST_F(SettingsTest, FirstStartCreatesFolderAndTableAndGivesDefaults) {
  // Without this check the test could pass on folders that were there already.
  ASSERT_FALSE(fs::exists(DatabaseFile().parent_path()));
  TAppSettings& settings = Settings();
  // The constructor alone has made the folders and the file, for no value has been read or written
  // yet.
  EXPECT_TRUE(fs::is_regular_file(DatabaseFile()));

  struct Case {
    const char* Key;
    std::function<std::string(const TAppSettings&)> Read;
    std::string Expected;
  };
  // These three helpers turn a getter into a function that returns text, so that strings, numbers
  // and booleans fit in one table and print alike when they differ.
  auto text = [](std::string (TAppSettings::*getter)() const) {
    return [getter](const TAppSettings& s) { return (s.*getter)(); };
  };
  auto integer = [](int32_t (TAppSettings::*getter)() const) {
    return [getter](const TAppSettings& s) { return std::to_string((s.*getter)()); };
  };
  auto boolean = [](bool (TAppSettings::*getter)() const) {
    return [getter](const TAppSettings& s) { return std::string((s.*getter)() ? "true" : "false"); };
  };
  const std::vector<Case> cases = {
      {"Design", text(&TAppSettings::GetDesign), "light"},
      {"FormMainHeight", integer(&TAppSettings::GetFormMainHeight), "600"},
      {"FormMainLeft", integer(&TAppSettings::GetFormMainLeft), "0"},
      {"FormMainTop", integer(&TAppSettings::GetFormMainTop), "0"},
      {"FormMainWidth", integer(&TAppSettings::GetFormMainWidth), "800"},
      {"Language", text(&TAppSettings::GetLanguage), ""},
      {"Notation", [](const TAppSettings& s) { return std::to_string(static_cast<int>(s.GetNotation())); }, "1"},
      {"OpenLinkInBrowser", boolean(&TAppSettings::GetOpenLinkInBrowser), "true"},
      {"PDFFooterString", text(&TAppSettings::GetPDFFooterString), ""},
      {"PDFFooterType", integer(&TAppSettings::GetPDFFooterType), "1"},
      {"PDFHeaderString", text(&TAppSettings::GetPDFHeaderString), ""},
      {"PDFHeaderType", integer(&TAppSettings::GetPDFHeaderType), "0"},
      {"PDFOrientation", integer(&TAppSettings::GetPDFOrientation), "0"},
      {"PrintPDFHeaderFooter", boolean(&TAppSettings::GetPrintPDFHeaderFooter), "true"},
      {"RecentFile", [](const TAppSettings& s) { return std::to_string(s.GetRecentFile().size()); }, "0"},
      {"ShowToc", boolean(&TAppSettings::GetShowToc), "true"},
      {"SideBarWidth", integer(&TAppSettings::GetSideBarWidth), "150"},
      {"Style", text(&TAppSettings::GetStyle), "Windows11 Modern Light"},
      {"Template", text(&TAppSettings::GetTemplate), "normal"},
      {"Zoom", integer(&TAppSettings::GetZoom), "100"},
      {"LoadRemoteImages", boolean(&TAppSettings::GetLoadRemoteImages), "false"},
      {"RemoteImageDocuments", [](const TAppSettings& s) { return std::to_string(s.GetRemoteImageDocuments().size()); },
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(c.Read(settings), c.Expected);
  }
  // Reading a default must not store it. A value that was never set therefore stays without a row.
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(SettingsTest, EachSetterWritesItsOwnKeyInItsEncoding) {
  // Numbers are stored in decimal, false as "0", true as "-1" and the notation as its ordinal, so
  // Pukiwiki becomes "2". The negative left edge checks that the sign survives.
  TAppSettings& s = Settings();
  s.SetDesign("dark");
  s.SetFormMainHeight(480);
  s.SetFormMainLeft(-8);
  s.SetFormMainTop(12);
  s.SetFormMainWidth(1024);
  s.SetLanguage("ja");
  s.SetNotation(TNotation::Pukiwiki);
  s.SetOpenLinkInBrowser(false);
  s.SetPDFFooterString("foot");
  s.SetPDFFooterType(0);
  s.SetPDFHeaderString("head");
  s.SetPDFHeaderType(1);
  s.SetPDFOrientation(1);
  s.SetPrintPDFHeaderFooter(false);
  s.SetShowToc(false);
  s.SetSideBarWidth(230);
  s.SetStyle("Windows11 Modern Dark");
  s.SetTemplate("wide");
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"Design", "dark"}, {"FormMainHeight", "480"}, {"FormMainLeft", "-8"}, {"FormMainTop", "12"},
      {"FormMainWidth", "1024"}, {"Language", "ja"}, {"Notation", "2"}, {"OpenLinkInBrowser", "0"},
      {"PDFFooterString", "foot"}, {"PDFFooterType", "0"}, {"PDFHeaderString", "head"}, {"PDFHeaderType", "1"},
      {"PDFOrientation", "1"}, {"PrintPDFHeaderFooter", "0"}, {"ShowToc", "0"}, {"SideBarWidth", "230"},
      {"Style", "Windows11 Modern Dark"}, {"Template", "wide"},
  };
  for (const auto& [key, value] : stored) {
    SCOPED_TRACE(key);
    EXPECT_EQ(StoredValue(key), value);
  }
  // Eighteen setters have left eighteen rows, so none of them wrote a second key or shared one
  // with another.
  EXPECT_EQ(RowCount(), static_cast<int>(stored.size()));
  s.SetShowToc(true);
  EXPECT_EQ(StoredValue("ShowToc"), "-1");
  EXPECT_TRUE(s.GetShowToc());
  EXPECT_EQ(s.GetFormMainLeft(), -8);
  EXPECT_EQ(s.GetNotation(), TNotation::Pukiwiki);
}

TEST_F(SettingsTest, IntegerTextThatDoesNotDecodeGivesTheDefault) {
  // The call is made for its effect alone: it creates the file and the table that Store needs.
  Settings();
  // The whole text must be a number that fits in 32 bits, with an optional sign. Blanks on either
  // side, trailing letters or a fraction give the default 800, and so does 2147483648, one above
  // the largest value. The smallest one is written as a difference because 2147483648 does not fit
  // in an int.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"600", 600},         {"-8", -8},           {"+7", 7},         {"abc", 800},
      {"", 800},            {" 5", 800},          {"5 ", 800},       {"12abc", 800},
      {"-", 800},           {"1.5", 800},         {"2147483647", 2147483647},
      {"2147483648", 800},  {"-2147483648", -2147483647 - 1},     {"-2147483649", 800},
      {"99999999999999999999", 800},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE("stored: \"" + text + "\"");
    Store("FormMainWidth", text);
    EXPECT_EQ(Settings().GetInteger("FormMainWidth", 800), expected);
  }
}

TEST_F(SettingsTest, GeometryOutsideItsRangeIsClampedWhenRead) {
  struct Case {
    const char* Key;
    const char* Stored;
    std::function<int32_t(const TAppSettings&)> Read;
    int32_t Expected;
  };
  // A number outside the range moves to the nearest limit and does not fall back to the default: a
  // zoom of "999" reads as MaxZoom, not as 100. Values inside the range, such as a top edge of
  // -40, pass unchanged.
  const std::vector<Case> cases = {
      {"SideBarWidth", "99999", &TAppSettings::GetSideBarWidth, TAppSettings::MaxSideBarWidth},
      {"SideBarWidth", "-5", &TAppSettings::GetSideBarWidth, 0},
      {"SideBarWidth", "230", &TAppSettings::GetSideBarWidth, 230},
      {"FormMainWidth", "0", &TAppSettings::GetFormMainWidth, TAppSettings::MinWindowSize},
      {"FormMainWidth", "2000000", &TAppSettings::GetFormMainWidth, TAppSettings::MaxWindowSize},
      {"FormMainHeight", "-600", &TAppSettings::GetFormMainHeight, TAppSettings::MinWindowSize},
      {"FormMainHeight", "700", &TAppSettings::GetFormMainHeight, 700},
      {"FormMainLeft", "-2147483648", &TAppSettings::GetFormMainLeft, -TAppSettings::MaxWindowOffset},
      {"FormMainTop", "99999999", &TAppSettings::GetFormMainTop, TAppSettings::MaxWindowOffset},
      {"FormMainTop", "-40", &TAppSettings::GetFormMainTop, -40},
      {"Zoom", "999", &TAppSettings::GetZoom, TAppSettings::MaxZoom},
      {"Zoom", "0", &TAppSettings::GetZoom, TAppSettings::MinZoom},
      {"Zoom", "150", &TAppSettings::GetZoom, 150},
  };
  Settings();
  for (const auto& item : cases) {
    SCOPED_TRACE(std::string(item.Key) + "=" + item.Stored);
    Store(item.Key, item.Stored);
    EXPECT_EQ(item.Read(Settings()), item.Expected);
    EXPECT_EQ(StoredValue(item.Key), item.Stored);  // the stored text is left as it is
  }
}

TEST_F(SettingsTest, BooleanTextReadsByNumberThenByTrueOrFalse) {
  Settings();
  struct Case {
    std::string Text;
    bool Default;
    bool Expected;
  };
  // A text that is a number as a whole is true unless it is zero, so "0.0" and "-0" are false and
  // "0.5" is true. Otherwise "true" and "false" count in upper, lower or mixed case. What is left,
  // such as "yes", "1x" or " 1", gives the default, which is why "yes" and the empty text are
  // listed with both defaults.
  const std::vector<Case> cases = {
      {"0", true, false},     {"-1", false, true},     {"1", false, true},     {"2", false, true},
      {"0.0", true, false},   {"0.5", false, true},    {"1e3", false, true},   {"-0", true, false},
      {"TRUE", false, true},  {"true", false, true},   {"False", true, false}, {"FALSE", true, false},
      {"yes", true, true},    {"yes", false, false},   {"", true, true},       {"", false, false},
      {" 1", false, false},   {"1x", true, true},      {"e5", true, true},     {"Truee", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored: \"" + c.Text + "\", default " + (c.Default ? "true" : "false"));
    Store("Flag", c.Text);
    EXPECT_EQ(Settings().GetBoolean("Flag", c.Default), c.Expected);
  }
}

TEST_F(SettingsTest, WritingComparesWithTheStoredTextNotWithTheDefault) {
  TAppSettings& s = Settings();
  // Equal to the default, yet written: the comparison is made against the empty text.
  s.SetTemplate("normal");
  EXPECT_EQ(StoredValue("Template"), "normal");

  // The empty text for a key without a row writes nothing.
  s.SetPDFHeaderString("");
  EXPECT_EQ(StoredValue("PDFHeaderString"), std::nullopt);

  // The same value again leaves the row alone; another value updates its time stamp.
  {
    SQLite::Database db = Raw();
    // An old time is planted so that a later write shows at once, even when the test runs within a
    // single second.
    db.exec("UPDATE settings SET updated_at = '2000-01-01 00:00:00' WHERE key = 'Template'");
  }
  s.SetTemplate("normal");
  auto updatedAt = [&] {
    SQLite::Database db = Raw();
    return db.execAndGet("SELECT updated_at FROM settings WHERE key = 'Template'").getString();
  };
  // The planted time is still there, so setting an equal value did not touch the row.
  EXPECT_EQ(updatedAt(), "2000-01-01 00:00:00");
  // The new value differs from the stored one only in a capital letter, and that must count as a
  // change.
  s.SetTemplate("Normal");
  EXPECT_NE(updatedAt(), "2000-01-01 00:00:00");
  EXPECT_EQ(StoredValue("Template"), "Normal");

  // The empty text over a stored value keeps the row with the empty text, which reads back as such.
  s.SetTemplate("");
  EXPECT_EQ(StoredValue("Template"), "");
  // The default "normal" stands in for a missing row only, not for a row that holds the empty
  // text.
  EXPECT_EQ(s.GetTemplate(), "");
}

TEST_F(SettingsTest, KeysAndValuesAreDataNeverSql) {
  TAppSettings& s = Settings();
  // The pairs hold what would break a statement put together from text: quotes, a semicolon, a
  // comment sign and names that look like parameters. The text with a NUL is built with its length
  // of 3, because a plain literal would end after "a". Leading and trailing blanks and line ends
  // must come back unchanged as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x'); DROP TABLE settings; --", "v"},
      {"Quote", "  it's \"quoted\"; DELETE FROM settings; --  "},
      {":Value", ":Key"},
      {"Unicode", "日本語 \xF0\x9F\x98\x80 text"},
      {"Nul", std::string("a\0b", 3)},
      {"Lines", "one\r\ntwo\n"},
  };
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    s.SetString(key, value);
    EXPECT_EQ(s.GetString(key, "default"), value);
  }
  // The table still exists and holds one row for each pair, so no key or value ran as a statement.
  EXPECT_EQ(RowCount(), static_cast<int>(cases.size()));
  EXPECT_EQ(s.GetString("x'); DROP TABLE settings; --", ""), "v");
  // Keys are case-sensitive.
  EXPECT_EQ(s.GetString("quote", "none"), "none");
}

TEST_F(SettingsTest, RecentFileNotationsSitBesideTheirSlotsAndFollowTheFiles) {
  TAppSettings& s = Settings();
  // A database of an earlier version: paths without notations, one slot empty.
  Store("RecentFile0", "");
  Store("RecentFile1", "/a.txt");
  Store("RecentFile2", "/b.txt");
  Store("RecentFileNotation2", "2");
  Store("RecentFile3", "/c.txt");
  Store("RecentFileNotation3", "7");  // no notation the viewer reads
  // The empty slot 0 is skipped and the order of the others is kept.
  EXPECT_EQ(s.GetRecentFile(), (std::vector<std::string>{"/a.txt", "/b.txt", "/c.txt"}));
  // Only /b.txt is listed: /a.txt has no notation stored, and the "7" beside /c.txt is dropped.
  EXPECT_EQ(s.GetRecentFileNotations(), (std::map<std::string, TNotation>{{"/b.txt", TNotation::Pukiwiki}}));

  const std::vector<std::string> files = {"/b.txt", "/new.txt", "/a.txt"};
  s.SetRecentFile(files);
  // The notations get the same list as the paths, because the place of a file in it decides the
  // slot. The entry for /gone.txt belongs to no file in the list and is not stored.
  s.SetRecentFileNotations(files, {{"/a.txt", TNotation::Markdown}, {"/b.txt", TNotation::Pukiwiki},
                                   {"/gone.txt", TNotation::Pukiwiki}});
  EXPECT_EQ(StoredValue("RecentFileNotation0"), "2");
  // /new.txt has no notation in the map. Slot 1 had no row for one before, and the empty text for
  // a missing row writes nothing.
  EXPECT_EQ(StoredValue("RecentFileNotation1"), std::nullopt);
  // Slot 2 held "2" for /b.txt. It now belongs to /a.txt and must carry that file's notation.
  EXPECT_EQ(StoredValue("RecentFileNotation2"), "1");
  EXPECT_EQ(StoredValue("RecentFileNotation3"), "");  // emptied with its slot
  EXPECT_EQ(s.GetRecentFileNotations(),
            (std::map<std::string, TNotation>{{"/a.txt", TNotation::Markdown}, {"/b.txt", TNotation::Pukiwiki}}));
}

TEST_F(SettingsTest, RecentFileSlotsCloseGapsAndEmptyWhatTheListNoLongerHolds) {
  TAppSettings& s = Settings();
  Store("RecentFile0", "");
  Store("RecentFile1", "/a.md");
  Store("RecentFile2", "/b.md");
  Store("RecentFile9", "/z.md");
  // The slots need not follow each other: 1, 2 and 9 are read in order, and the empty or missing
  // ones between them are passed over.
  EXPECT_EQ(s.GetRecentFile(), (std::vector<std::string>{"/a.md", "/b.md", "/z.md"}));

  // Five paths fill slots 0 to 4, and the old path in slot 9 must go. The shorter list after it
  // then leaves slots 3 and 4 to be emptied.
  s.SetRecentFile({"/1", "/2", "/3", "/4", "/5"});
  s.SetRecentFile({"/x", "/y", "/z"});
  // Expected are paths in slots 0 to 2, the empty text in 3, 4 and 9, and no row in 5 to 8.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    std::optional<std::string> expected;
    if (i < 3) expected = std::vector<std::string>{"/x", "/y", "/z"}[static_cast<size_t>(i)];
    // Slots that held a path are emptied; slots that never held one get no row.
    else if (i <= 4 || i == 9) expected = "";
    EXPECT_EQ(StoredValue("RecentFile" + std::to_string(i)), expected);
  }
  EXPECT_EQ(s.GetRecentFile(), (std::vector<std::string>{"/x", "/y", "/z"}));

  // Two more than the ten slots hold: the first ten are kept in order, and the last two are
  // dropped without an error.
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("/f" + std::to_string(i));
  s.SetRecentFile(twelve);
  EXPECT_EQ(s.GetRecentFile(), std::vector<std::string>(twelve.begin(), twelve.begin() + 10));
  EXPECT_EQ(StoredValue("RecentFile10"), std::nullopt);

  // An empty list clears the slots that the ten paths have just filled.
  s.SetRecentFile({});
  EXPECT_TRUE(s.GetRecentFile().empty());
}

TEST_F(SettingsTest, NotationIsStoredAsOrdinalAndReadErrorsGiveMarkdown) {
  TAppSettings& s = Settings();
  // Text that is no number gives 1, which is Markdown. A number is taken as it stands, so "7"
  // comes back as 7 here, while the notations beside the recent files leave such a value out.
  const std::vector<std::pair<std::string, int>> cases = {{"2", 2}, {"0", 0}, {"x", 1}, {"", 1}, {"7", 7}};
  for (const auto& [text, ordinal] : cases) {
    SCOPED_TRACE(text);
    Store("Notation", text);
    EXPECT_EQ(static_cast<int>(s.GetNotation()), ordinal);
  }
  {
    SQLite::Database db = Raw();
    // The table disappears through another connection while the settings object is open, so its
    // next access fails inside SQLite.
    db.exec("DROP TABLE settings");
  }
  // This getter answers with Markdown instead of throwing.
  EXPECT_EQ(s.GetNotation(), TNotation::Markdown);
  // Every other accessor reports the error with the database's message and the file's path.
  try {
    s.GetTemplate();
    FAIL() << "no error";
  } catch (const TSettingsError& error) {
    EXPECT_NE(std::string(error.what()).find("no such table: settings"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(DatabaseFile().string()), std::string::npos) << error.what();
  }
  // Setters report the failure too, so a change that was not stored cannot go unnoticed.
  EXPECT_THROW(s.SetTemplate("x"), TSettingsError);
}

// The viewer falls back to a database in memory when its file cannot be used.
TEST(SettingsInMemoryTest, WorksWithoutAFile) {
  // SQLite takes this name as a private database in memory, which lasts as long as its connection.
  TAppSettings settings(":memory:");
  EXPECT_EQ(settings.GetFormMainWidth(), 800);
  settings.SetFormMainWidth(640);
  EXPECT_EQ(settings.GetFormMainWidth(), 640);
  settings.SetRecentFile({"/a.md"});
  EXPECT_EQ(settings.GetRecentFile(), std::vector<std::string>{"/a.md"});
  // The name must not have been treated as a path, which would leave a file in the working
  // directory.
  EXPECT_FALSE(fs::exists(":memory:"));
}

TEST_F(SettingsTest, TwoViewersShareTheFile) {
  TAppSettings first(DatabaseFile().string());
  // The second object finds the file and the table in place and must open them without an error or
  // a reset.
  TAppSettings second(DatabaseFile().string());
  first.SetFormMainWidth(1000);
  // The value written by the other object is seen at once, so a getter has to ask the database and
  // not a copy kept from before.
  EXPECT_EQ(second.GetFormMainWidth(), 1000);
  second.SetFormMainWidth(900);
  EXPECT_EQ(first.GetFormMainWidth(), 900);
  first.SetLanguage("en");
  EXPECT_EQ(second.GetLanguage(), "en");
}

// A file that SQLite cannot use is reported with SQLite's message and the path, and keeps its bytes.
TEST_F(SettingsTest, UnusableFileIsReportedAndLeftAsItIs) {
  const fs::path file = DatabaseFile();
  auto writeDamagedDatabase = [&] {
    {
      TAppSettings settings(file.string());
      // Fifty values of 100 characters are 5000 bytes, more than one page of 4096, so the file
      // goes on behind the page that is about to be destroyed. The inner block closes the database
      // before its bytes are read.
      for (int i = 0; i < 50; ++i) settings.SetString("Key" + std::to_string(i), std::string(100, 'v'));
    }
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 4096u);
    // Keep the 100-byte header and destroy the rest of the first page, which holds the schema.
    for (size_t i = 100; i < 4096; ++i) bytes[i] = '\xA5';
    WriteBytes(file, bytes);
  };
  struct Case {
    const char* Name;
    std::function<void()> Prepare;
    const char* Message;
  };
  // The two cases fail at different points: the text file has no SQLite header, while the damaged
  // one keeps its header and fails when the schema is read.
  const std::vector<Case> cases = {
      {"text file", [&] { WriteBytes(file, "Design=light\nThis is not a database.\n" + std::string(2000, 'x')); },
       "file is not a database"},
      {"damaged database", writeDamagedDatabase, "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The folder is removed with whatever the case before left there, because the last check of
    // the loop counts its entries.
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    c.Prepare();
    const std::string before = ReadBytes(file);
    try {
      TAppSettings settings(file.string());
      // The failure is recorded without leaving the test, so the file's bytes are still compared.
      ADD_FAILURE() << "opened without error";
    } catch (const TSettingsError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.Message), std::string::npos) << message;
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(file), before);
    // The file itself must be the only entry: a failed attempt leaves no journal or other file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  }
}

// Opens the file as it stands and tells how it went: 0 reported as read-only with its path,
// 1 opened without error, 2 another error.
int OpenReadOnlyFile(const fs::path& file) {
  try {
    TAppSettings settings(file.string());
    return 1;
  } catch (const TSettingsError& error) {
    const std::string message = error.what();
    // Both parts are needed for 0: the message must say that the database is read-only and must
    // name the file.
    return message.find("readonly") != std::string::npos && message.find(file.string()) != std::string::npos ? 0 : 2;
  }
}

TEST_F(SettingsTest, ReadOnlyFileIsReportedAndLeftAsItIs) {
  { TAppSettings settings(DatabaseFile().string()); settings.SetDesign("dark"); }
  const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto enterable = readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(DatabaseFile(), readable);
  // The walk starts at the folder of the database and ends with the temporary folder itself, three
  // folders in all. mkdtemp makes that one for its owner alone, so another user could not reach
  // the file without this.
  for (fs::path folder = DatabaseFile().parent_path(); folder != FFolder.Path().parent_path(); folder = folder.parent_path()) {
    // The permissions are added, not replaced. The owner keeps the right to write, which the
    // removal of the temporary folder needs.
    fs::permissions(folder, enterable, fs::perm_options::add);
  }
  const std::string before = ReadBytes(DatabaseFile());
  int outcome = -1;
  // The file has no write permission, so for an ordinary user this check fails and the test goes
  // on in its own process. It succeeds for the super-user, to whom the permission bits do not
  // apply.
  if (access(DatabaseFile().c_str(), W_OK) != 0) {
    outcome = OpenReadOnlyFile(DatabaseFile());
  } else {
    // The super-user may write any file: try as an unprivileged user in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group has to change first: once the user is changed, the process no longer has the
      // right to do it. The code 3 lies outside the results of OpenReadOnlyFile, so the parent can
      // tell the two apart.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      // _exit ends the child on the spot. It does not go on with the other tests, run exit
      // handlers or write out buffers copied from the parent.
      _exit(OpenReadOnlyFile(DatabaseFile()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal, for instance after an exception that was not caught, has no exit
    // code to read.
    ASSERT_TRUE(WIFEXITED(status));
    outcome = WEXITSTATUS(status);
    if (outcome == 3) GTEST_SKIP() << "cannot change to an unprivileged user";
  }
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadBytes(DatabaseFile()), before);
}

TEST_F(SettingsTest, FolderThatCannotBeCreatedIsReported) {
  // A plain file takes the name of the upper of the two folders, so neither of them can be
  // created.
  WriteBytes(FFolder.Path() / "Zerah", "a file where the vendor folder should be");
  try {
    TAppSettings settings(DatabaseFile().string());
    ADD_FAILURE() << "opened without error";
  } catch (const TSettingsError& error) {
    EXPECT_NE(std::string(error.what()).find(DatabaseFile().string()), std::string::npos) << error.what();
  }
  // The file in the way must not be replaced to make room for the folder.
  EXPECT_EQ(ReadBytes(FFolder.Path() / "Zerah"), "a file where the vendor folder should be");
}

// Holds the state of one environment variable and puts it back when the test ends, even if it ends
// early. Unset and empty are kept apart. The name is not copied, so it must outlive the object, as
// a literal does.
class EnvironmentVariable {
 public:
  explicit EnvironmentVariable(const char* name) : FName(name) {
    // The value is copied because the text that getenv returns may change or vanish with the next
    // setenv.
    if (const char* value = std::getenv(name)) FSaved = value;
  }
  ~EnvironmentVariable() {
    if (FSaved) setenv(FName, FSaved->c_str(), 1);
    else unsetenv(FName);
  }
  // Without a value the variable is removed, which is not the same as setting it to the empty
  // text.
  void Set(const std::optional<std::string>& value) {
    if (value) setenv(FName, value->c_str(), 1);
    else unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FSaved;
};

TEST(SettingsDirectoryTest, FollowsTheConfigurationHomeOfTheUser) {
  EnvironmentVariable configHome("XDG_CONFIG_HOME");
  EnvironmentVariable home("HOME");
  home.Set("/home/someone");
  struct Case {
    std::optional<std::string> ConfigHome;
    std::string Expected;
  };
  // Only an absolute XDG_CONFIG_HOME counts, with or without a slash at its end. When it is unset,
  // empty or relative, the folder lies below ".config" in HOME.
  const std::vector<Case> cases = {
      {"/cfg", "/cfg/Zerah/Pevrana"},
      {"/cfg/", "/cfg/Zerah/Pevrana"},
      {std::nullopt, "/home/someone/.config/Zerah/Pevrana"},
      {"", "/home/someone/.config/Zerah/Pevrana"},
      {"relative/cfg", "/home/someone/.config/Zerah/Pevrana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ConfigHome.value_or("(unset)"));
    configHome.Set(c.ConfigHome);
    // The function is called on the class, so no database is opened and the made-up home folder is
    // not touched.
    EXPECT_EQ(TSettings::GetSettingsDirectory("Zerah", "Pevrana"), c.Expected);
  }
}

TEST_F(SettingsTest, RemoteImagesAreOffUnlessStoredAndTheirDocumentsAreBounded) {
  TAppSettings& s = Settings();
  Store("LoadRemoteImages", "-1");
  // This setting is off by default, as the first test shows, so the true value can only come from
  // the stored text.
  EXPECT_TRUE(s.GetLoadRemoteImages());

  s.AddRemoteImageDocument("/d/a.md");
  s.AddRemoteImageDocument("/d/b.md");
  s.AddRemoteImageDocument("/d/a.md");  // chosen again: first, once
  s.AddRemoteImageDocument("/d/line\nbreak.md");
  s.AddRemoteImageDocument("");
  // The latest choice stands first, so choosing a, b and a again gives a, b. The path with a line
  // break and the empty one are not taken.
  EXPECT_EQ(s.GetRemoteImageDocuments(), (std::vector<std::string>{"/d/a.md", "/d/b.md"}));
  // The paths end in 0 to MaxRemoteImageDocuments + 4, five more than the list holds. The earlier
  // a and b fall out, and then 0 to 4 as well.
  for (size_t i = 0; i < TAppSettings::MaxRemoteImageDocuments + 5; ++i) {
    s.AddRemoteImageDocument("/d/" + std::to_string(i) + ".md");
  }
  const std::vector<std::string> kept = s.GetRemoteImageDocuments();
  ASSERT_EQ(kept.size(), TAppSettings::MaxRemoteImageDocuments);
  // The path added last is at the front, which shows that the oldest are dropped and not the
  // newest.
  EXPECT_EQ(kept.front(), "/d/" + std::to_string(TAppSettings::MaxRemoteImageDocuments + 4) + ".md");
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "/d/a.md"), kept.end());
}

}  // namespace
}  // namespace pevrana
