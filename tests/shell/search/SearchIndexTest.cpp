/*
 * Tests the search index of a folder: what queries find, how hits are described and ranked, and
 * how the index follows changes on disk. Index() of the fixture builds the index on its first call
 * and then keeps it, so files written before that call are found without more ado, while later
 * ones need an Update or UpdateDocument. Tests about reopening, damage, size limits, cancelling or
 * two connections open a TSearchIndex of their own on the same documents and cache folder. Results
 * are mostly compared as "path#heading", the form Places gives.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <thread>

#include "shell/search/FolderDocuments.h"
#include "shell/search/SearchFixture.h"

namespace pevrana::search::testing {

namespace {

// These strings have to stand above QueryCases: objects at namespace scope are initialized in the
// order of their definitions, and the table copies them.
const std::string Guide = "guide.md#Getting started";
const std::string Formulas = "guide.md#Formulas";
const std::string Japanese = "notes/日本語.md#検索の使い方";
const std::string FullWidth = "notes/日本語.md#全角";
const std::string Wiki = "wiki/46726F6E7450616765.txt#PukiWiki heading";
const std::string Cat = "wiki/46726F6E7450616765.txt#猫";
// The file has no heading, so nothing follows the #.
const std::string Plain = "plain.txt#";

struct TQueryCase {
  const char* Query;
  std::set<std::string> Expected;
};

// A section, not a file, is the unit that has to hold all the words. "viewer euler" finds nothing
// although guide.md has both, because viewer stands under "Getting started" and Euler under
// "Formulas".
const TQueryCase QueryCases[] = {
    // Plain words, in any order and letter case, each somewhere in the section.
    {"viewer", {Guide}},
    {"VIEWER apt", {Guide}},
    {"fox quick", {Guide}},
    {"viewer euler", {}},
    // Phrases as written.
    {"\"quick brown fox\"", {Guide}},
    {"\"brown quick\"", {}},
    {"\"the viewer\"", {Guide}},  // the emphasis between the words is no text of the page
    // Exclusions.
    {"apples -oranges", {}},
    {"apples -kumquats", {Wiki}},
    {"notes -\"about apples\"", {Plain}},
    // Headings are found with their sections.
    {"getting started", {Guide}},
    // Formulas and code are text; table cells do not run together.
    {"e^{i\\pi}", {Formulas}},
    {"printf(\"hello\")", {Formulas}},
    {"\"alpha omega\"", {Formulas}},
    {"cellalpha", {}},
    // Japanese: three characters or more by the index, one or two by a scan.
    {"日本語", {Japanese}},
    {"東京", {Japanese}},
    {"猫", {Cat}},
    {"猫 -吾輩", {}},
    {"東京 対応", {Japanese}},
    // Width and case folded in the text and in the query.
    {"abc123", {FullWidth}},
    {"ＡＢＣ", {FullWidth}},
    {"ガイド", {FullWidth}},
    // A .txt file outside a site, and what is no document of the folder.
    {"kumquats", {Plain}},
    {"zebra", {}},
    // Query syntax of the index and of SQL is text to find.
    {"NEAR(oranges)", {Wiki}},
    {"AND \"quotes\"", {Wiki}},
    {"\"\"quotes\"", {Wiki}},  // an empty phrase, then the word 'quotes"' 
    {"*", {}},
    {"apples*", {}},
    {"oranges) AND", {Wiki}},
    {"'; DROP TABLE documents; --", {}},
    {"\" OR 1=1 --", {}},
    {"!!!???", {}},
};

}  // namespace

TEST_F(SearchFixture, QueriesFindTheSectionsThatHoldTheirWords) {
  for (const TQueryCase& c : QueryCases) {
    // Compared as sets, because the order of hits is the matter of the ranking test.
    EXPECT_EQ(AsSet(Find(c.Query)), c.Expected) << c.Query;
  }
  // The hostile queries left the index as it was.
  EXPECT_EQ(Find("viewer"), std::vector<std::string>{Guide});
}

TEST_F(SearchFixture, QueriesWithoutWordsOrWithTooManyAreRefused) {
  std::string many;
  // The loop runs up to and including MaxTerms, which gives one distinct word more than is
  // allowed.
  for (size_t i = 0; i <= TSearchQuery::MaxTerms; ++i) many += "word" + std::to_string(i) + " ";
  // c_str() gives the last entry the same type as the literals, without which the type of the
  // braced list could not be deduced. Queries with nothing but exclusions or an empty phrase are
  // refused like empty ones.
  for (const std::string query : {"", "   ", "-apples", "-\"a phrase\" -word", "\"\"", many.c_str()}) {
    EXPECT_THROW(TSearchQuery(Utf8ToUtf16(query)), TQueryError) << query;
  }
  // The same word many times is one word.
  std::string repeated;
  for (int i = 0; i < 100; ++i) repeated += "apples ";
  EXPECT_EQ(Find(repeated), std::vector<std::string>{Wiki});
}

TEST_F(SearchFixture, LongQueriesAreAnswered) {
  // Find would let a TQueryError through and fail the test, so these lengths have to be accepted
  // and answered with no hits. The three queries are a long word, a long phrase of syntax
  // characters, and a long run of one Japanese character.
  EXPECT_TRUE(Find(std::string(10000, 'a')).empty());
  EXPECT_TRUE(Find("\"" + std::string(10000, '(') + "\"").empty());
  std::string japanese;
  for (int i = 0; i < 3000; ++i) japanese += "猫";
  EXPECT_TRUE(Find(japanese).empty());
}

TEST_F(SearchFixture, HitsKnowTheirDocumentHeadingLineAndMarkTheWords) {
  const TSearchResult result = Index().Search(TSearchQuery(u"吾輩"));
  ASSERT_EQ(result.Hits.size(), 1u);
  const TSearchHit& hit = result.Hits[0];
  EXPECT_EQ(hit.PageName, "FrontPage");
  EXPECT_EQ(hit.Title, u"FrontPage");
  EXPECT_EQ(hit.Heading, u"猫");
  EXPECT_EQ(hit.Line, 3);
  EXPECT_EQ(hit.Snippet.Text, u"吾輩は猫である。");
  // The mark covers 吾輩, the first two units of the snippet.
  EXPECT_EQ(hit.Snippet.Marks, (std::vector<TMark>{{0, 2}}));
  EXPECT_TRUE(result.Complete);

  const TSearchHit guide = Index().Search(TSearchQuery(u"euler")).Hits.at(0);
  // The title comes from the document's first heading, although the hit itself is under
  // "Formulas". For a wiki page it is the page name, and for a file without headings the file
  // name.
  EXPECT_EQ(guide.Title, u"Getting started");
  EXPECT_EQ(guide.Line, 6);
  EXPECT_EQ(LineOfMatch(Index().Folder(), guide, {u"omega"}), 11);
  EXPECT_EQ(Index().Search(TSearchQuery(u"kumquats")).Hits.at(0).Title, u"plain.txt");
}

TEST_F(SearchFixture, SectionsWhereTheWordsWeighMoreComeFirst) {
  // Both files are written before the first Find, which builds the index. The single lantern
  // stands among 4000 other characters, the four of the other file in one short line.
  Docs.WriteFile("rank/once.md", "# Once\n" + std::string(2000, 'x') + " lantern " + std::string(2000, 'y') + "\n");
  Docs.WriteFile("rank/often.md", "# Often\nlantern lantern lantern, a lantern.\n");
  EXPECT_EQ(Find("lantern"), (std::vector<std::string>{"rank/often.md#Often", "rank/once.md#Once"}));
  // One and two characters are ranked by how often they occur.
  Docs.WriteFile("rank/one.md", "# One\n灯 and more text\n");
  Docs.WriteFile("rank/many.md", "# Many\n灯灯灯灯\n");
  // The index exists by now, so the two new files have to be brought in explicitly.
  Index().Update();
  EXPECT_EQ(Find("灯"), (std::vector<std::string>{"rank/many.md#Many", "rank/one.md#One"}));
  EXPECT_EQ(Index().Search(TSearchQuery(u"lantern"), 1).Hits.size(), 1u);
}

TEST_F(SearchFixture, ChangedDocumentsAreIndexedAlone) {
  // The index has to hold the old text before the files change. Built later, it would start from
  // the new text, and there would be no old sections to replace.
  Index();
  // Saved.
  Docs.WriteFile("guide.md", "# Getting started\nInstall the browser with apt.\n");
  EXPECT_EQ(Index().UpdateDocument("guide.md").Read, 1u);
  EXPECT_EQ(Find("browser"), std::vector<std::string>{Guide});
  // Both old sections of guide.md have to go, including "Formulas", which has no counterpart in
  // the new text.
  EXPECT_TRUE(Find("viewer").empty());
  EXPECT_TRUE(Find("euler").empty());
  // Created.
  Docs.WriteFile("animals/new.md", "Giraffes are tall.\n");
  Index().UpdateDocument("animals/new.md");
  EXPECT_EQ(Find("giraffes"), std::vector<std::string>{"animals/new.md#"});
  // Renamed.
  std::filesystem::rename(Docs.Path() / "animals/new.md", Docs.Path() / "animals/tall.md");
  // RenameDocument is told after the file has moved on disk, and the text is then found under the
  // new path alone.
  Index().RenameDocument("animals/new.md", "animals/tall.md");
  EXPECT_EQ(Find("giraffes"), std::vector<std::string>{"animals/tall.md#"});
  // Removed.
  std::filesystem::remove(Docs.Path() / "guide.md");
  // For a file that is gone, UpdateDocument takes its sections out and counts it as removed.
  EXPECT_EQ(Index().UpdateDocument("guide.md").Removed, 1u);
  EXPECT_TRUE(Find("browser").empty());
  EXPECT_EQ(Find("猫"), std::vector<std::string>{Cat});
}

TEST_F(SearchFixture, AnotherOpeningReadsOnlyWhatChanged) {
  // Fills the index on disk, so that the second opening finds everything already read.
  Index();
  TSearchIndex again(Docs.Path(), Options());
  EXPECT_FALSE(again.WasDiscarded());
  EXPECT_EQ(again.Update().Read, 0u);
  Docs.WriteFile("plain.txt", "Plain text notes about plums, a longer text.\n");
  Docs.WriteFile("extra.md", "plums\n");
  std::filesystem::remove(Docs.Path() / "guide.md");
  const TUpdateResult update = again.Update();
  // The changed plain.txt and the new extra.md are read, and the untouched documents are not read
  // again.
  EXPECT_EQ(update.Read, 2u);
  EXPECT_EQ(update.Removed, 1u);
  EXPECT_EQ(AsSet(Places(again.Search(TSearchQuery(u"plums")))), (std::set<std::string>{Plain, "extra.md#"}));
  EXPECT_TRUE(Places(again.Search(TSearchQuery(u"viewer"))).empty());
  // The first index sees what the second wrote.
  EXPECT_TRUE(Find("viewer").empty());
}

TEST_F(SearchFixture, AnUntrustworthyIndexIsMadeAnew) {
  const std::filesystem::path file = Index().File();
  // Closes the index before its file is damaged. The path is fetched first, since Index() would
  // open the index again.
  FIndex.reset();
  // The connection lives only as long as the call, so the change is written and the file closed
  // before the index is opened again.
  const auto writeOver = [&file](const std::function<void(SQLite::Database&)>& Change) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    Change(db);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> damages = {
      {"not a database", [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); }},
      {"cut short",
       [&] {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
       }},
      {"an older version", [&] { writeOver([](SQLite::Database& db) { db.exec("PRAGMA user_version=0"); }); }},
      {"another program's", [&] { writeOver([](SQLite::Database& db) { db.exec("PRAGMA application_id=7"); }); }},
      {"another folder's",
       [&] { writeOver([](SQLite::Database& db) { db.exec("UPDATE meta SET value = '/elsewhere' WHERE key = 'folder'"); }); }},
  };
  for (const auto& [name, damage] : damages) {
    {
      // Each kind of damage starts from a complete index. The inner scope closes it before the
      // damage is done.
      TSearchIndex index(Docs.Path(), Options());
      ASSERT_TRUE(index.Update().Complete) << name;
    }
    damage();
    TSearchIndex index(Docs.Path(), Options());
    EXPECT_TRUE(index.WasDiscarded()) << name;
    // A discarded index starts out empty: the search gives no hits and no error until Update has
    // read the folder again.
    EXPECT_TRUE(Places(index.Search(TSearchQuery(u"viewer"))).empty()) << name;
    index.Update();
    EXPECT_EQ(Places(index.Search(TSearchQuery(u"viewer"))), std::vector<std::string>{Guide}) << name;
  }
}

TEST_F(SearchFixture, AFullDiskLeavesTheIndexIncompleteAndSearchable) {
  // Documents enough to outgrow a small bound.
  for (int i = 0; i < 40; ++i) {
    std::string text = "# Part " + std::to_string(i) + "\n";
    // The numbers of different files do not overlap (part 2 has word2000 to word2399), so the
    // index has to hold 16,000 distinct words within 256 KiB.
    for (int j = 0; j < 400; ++j) text += "word" + std::to_string(i * 1000 + j) + " ";
    Docs.WriteFile("many/part" + std::to_string(i) + ".md", text);
  }
  const auto filesOf = [](const std::filesystem::path& Folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder)) files.insert(entry.path().string());
    return files;
  };
  // Taken after the documents are written, so that a difference at the end could come only from
  // the index.
  const std::set<std::string> before = filesOf(Docs.Path());
  TIndexOptions options = Options();
  options.MaxBytes = 256 * 1024;
  TSearchIndex index(Docs.Path(), options);
  const TUpdateResult update = index.Update();
  EXPECT_FALSE(update.Complete);
  EXPECT_NE(update.Problem.find("full"), std::string::npos) << update.Problem;
  EXPECT_FALSE(index.IsComplete());
  const TSearchResult result = index.Search(TSearchQuery(u"viewer"));
  // The search still answers, but the result says that it may lack documents.
  EXPECT_FALSE(result.Complete);
  // Nothing was written into the reader's folder.
  EXPECT_EQ(filesOf(Docs.Path()), before);
}

TEST_F(SearchFixture, ACancelledUpdateKeepsWhatItDidAndTheNextGoesOnFromThere) {
  TSearchIndex index(Docs.Path(), Options());
  size_t told = 0;
  // Returning false stops the update. With Done < 2 it goes on after the first document and stops
  // at the second.
  const TUpdateResult cancelled = index.Update([&told](size_t Done, size_t Total) {
    // The fifth document is binary.md, which is listed like the others.
    EXPECT_EQ(Total, 5u);
    told = Done;
    return Done < 2;
  });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_FALSE(cancelled.Complete);
  EXPECT_EQ(told, 2u);
  // Read and skipped are added up because the test does not rely on the place of binary.md in the
  // order. The next update then has 5 - 2 = 3 left.
  EXPECT_EQ(cancelled.Read + cancelled.Skipped, 2u);
  EXPECT_FALSE(index.Search(TSearchQuery(u"viewer")).Complete);
  const TUpdateResult rest = index.Update();
  EXPECT_TRUE(rest.Complete);
  EXPECT_EQ(rest.Read + rest.Skipped, 3u);
  EXPECT_TRUE(index.IsComplete());
}

TEST(FolderDocuments, AreTheDocumentFilesOutsideDotFoldersAndNodeModules) {
  pevrana::testing::TempFolder docs;
  for (const char* file : {"a.md", "b.MARKDOWN", "c.pukiwiki", "d.txt", "e.png", "sub/f.pwiki", ".git/g.md",
                           "node_modules/h.md", "sub/node_modules/i.md", "sub/.cache/j.md", "wiki/46726F6E74.txt"}) {
    docs.WriteFile(file, "text\n");
  }
  // A link back to the folder is walked once.
  std::filesystem::create_directory_symlink(docs.Path(), docs.Path() / "sub" / "loop");
  std::vector<std::string> found;
  for (const TFolderDocument& document : FolderDocuments(docs.Path())) {
    // Gives path, notation number and page name in one string. Files that are not pages of a wiki
    // add nothing after the number, and "wiki/46726F6E74.txt" ends in "=2Front".
    found.push_back(document.Path + "=" + std::to_string(static_cast<int>(document.Notation)) + document.PageName);
  }
  // Comparing a vector also fixes the order by path, and a file met twice through the link would
  // show up as an extra entry.
  EXPECT_EQ(found, (std::vector<std::string>{"a.md=1", "b.MARKDOWN=1", "c.pukiwiki=2", "d.txt=1", "sub/f.pwiki=2",
                                             "wiki/46726F6E74.txt=2Front"}));
}

}  // namespace pevrana::search::testing

namespace pevrana::search::testing {

TEST_F(SearchFixture, TwoProcessesUpdatingAtOnceShareOneIndex) {
  for (int i = 0; i < 30; ++i) Docs.WriteFile("many/" + std::to_string(i) + ".md", "# Shared\nshared words\n");
  // Two connections, as two windows have, each on a thread of its own.
  TSearchIndex first(Docs.Path(), Options());
  TSearchIndex second(Docs.Path(), Options());
  TUpdateResult results[2];
  // The thread writes only results[1] and this one only results[0], and the join comes before
  // either is read, so the array needs no lock.
  std::thread other([&] { results[1] = second.Update(); });
  results[0] = first.Update();
  other.join();
  EXPECT_TRUE(results[0].Complete) << results[0].Problem;
  EXPECT_TRUE(results[1].Complete) << results[1].Problem;
  // Each document was read by one of them (the fixture has four besides), and is in the index once.
  EXPECT_EQ(results[0].Read + results[1].Read, 34u);
  EXPECT_EQ(first.Search(TSearchQuery(u"shared words")).Hits.size(), 30u);
}

TEST_F(SearchFixture, ALongDocumentIsReadAStretchAtATimeWithItsLinesKept) {
  // More than the size converted whole: sections of about 10 kB, each with a word of its own, and
  // fenced blocks whose lines look like headings.
  std::string text;
  // Line numbers count from 1 and are kept in step with the text by hand. A plain section takes
  // 103 lines: its heading, 100 lines of filler, the marker and a blank line.
  int line = 1;
  std::vector<int> lineOf;
  for (int i = 0; text.size() < (size_t{10} << 20); ++i) {
    lineOf.push_back(line);
    text += "## Section " + std::to_string(i) + "\n";
    ++line;
    if (i % 50 == 49) {
      text += "```\n# no heading " + std::to_string(i) + ".\n```\n";
      line += 3;
    }
    for (int j = 0; j < 100; ++j) {
      text += "Some filler text of the section, to make it long enough: " + std::string(40, 'x') + "\n";
      ++line;
    }
    text += "The marker word" + std::to_string(i) + " ends it.\n\n";
    line += 2;
  }
  Docs.WriteFile("long.md", text);
  // The first section, the first with a fenced block, one about the middle and the last, so that
  // an error in counting lines that grows along the text would show.
  for (const int i : {0, 49, 500, static_cast<int>(lineOf.size()) - 1}) {
    // The words on both sides of the number pin it down: "marker word49 ends" does not match the
    // section with word499.
    const TSearchResult result = Index().Search(TSearchQuery(Utf8ToUtf16("\"marker word" + std::to_string(i) + " ends\"")));
    ASSERT_EQ(result.Hits.size(), 1u) << i;
    EXPECT_EQ(result.Hits[0].Heading, Utf8ToUtf16("Section " + std::to_string(i)));
    EXPECT_EQ(result.Hits[0].Line, lineOf[static_cast<size_t>(i)]);
  }
  // The line inside the fence belongs to Section 49 and opens no section of its own. The full stop
  // keeps "no heading 499." from matching too.
  EXPECT_EQ(Places(Index().Search(TSearchQuery(u"\"no heading 49.\""))), std::vector<std::string>{"long.md#Section 49"});
}

}  // namespace pevrana::search::testing
