/*
 * Checks the list of recently used files, newest first and limited to the size given to the
 * constructor. Adding a path removes its earlier entry, puts it on top and drops the last entry if
 * the list has grown too long. Paths are compared whole and with their letter case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/RecentFile.h"

namespace pevrana {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentFileTest, AddPutsThePathOnTop) {
  struct Case {
    const char* Name;
    Paths Start;
    std::string Added;
    Paths Expected;
  };
  Paths ten;
  for (int i = 0; i < 10; ++i) ten.push_back("/doc" + std::to_string(i) + ".md");
  Paths tenAfterNew = {"/new.md"};
  // The last of the ten is left out: /new.md followed by /doc0.md to /doc8.md makes ten again, and
  // /doc9.md is gone.
  tenAfterNew.insert(tenAfterNew.end(), ten.begin(), ten.end() - 1);
  const std::vector<Case> cases = {
      {"into an empty list", {}, "/a.md", {"/a.md"}},
      {"new path", {"/b.md", "/c.md"}, "/a.md", {"/a.md", "/b.md", "/c.md"}},
      {"listed path moves up", {"/a.md", "/b.md", "/c.md"}, "/c.md", {"/c.md", "/a.md", "/b.md"}},
      {"top path stays", {"/a.md", "/b.md"}, "/a.md", {"/a.md", "/b.md"}},
      {"full list drops the oldest", ten, "/new.md", tenAfterNew},
      {"full list, listed path", ten, "/doc9.md",
       {"/doc9.md", "/doc0.md", "/doc1.md", "/doc2.md", "/doc3.md", "/doc4.md", "/doc5.md", "/doc6.md", "/doc7.md",
        "/doc8.md"}},
      // File names that differ in letter case are different files.
      {"other letter case is another file", {"/docs/Note.md", "/b.md"}, "/docs/note.md",
       {"/docs/note.md", "/docs/Note.md", "/b.md"}},
      {"same name in another folder", {"/x/a.md"}, "/y/a.md", {"/y/a.md", "/x/a.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecentFile recent(10);
    recent.SetFiles(c.Start);
    recent.Add(c.Added);
    EXPECT_EQ(recent.Files(), c.Expected);
  }
}

TEST(RecentFileTest, SequenceOfAddsAndClear) {
  TRecentFile recent(3);
  // With room for three, the list goes from c, b, a to a, c, b when /a is added again. Then /d
  // pushes out /b, not /a, which was added first.
  for (const char* path : {"/a", "/b", "/c", "/a", "/d"}) recent.Add(path);
  EXPECT_EQ(recent.Files(), (Paths{"/d", "/a", "/c"}));
  recent.Clear();
  EXPECT_TRUE(recent.Files().empty());
  recent.Add("/e");
  EXPECT_EQ(recent.Files(), (Paths{"/e"}));
}

}  // namespace
}  // namespace pevrana
