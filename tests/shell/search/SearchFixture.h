// A small folder of documents in both notations, English and Japanese, and an index of it kept
// in a cache folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "shell/search/SearchIndex.h"
#include "support/TempFolder.h"
#include "text/Utf.h"

namespace pevrana::search::testing {

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Docs.WriteFile("guide.md",
                   "# Getting started\n"
                   "Install the **viewer** with apt.\n"
                   "\n"
                   "The phrase \"quick brown fox\" appears here.\n"
                   "\n"
                   "## Formulas\n"
                   "Euler wrote $e^{i\\pi} + 1 = 0$ and `printf(\"hello\")` in code.\n"
                   "\n"
                   "| left cell | right cell |\n"
                   "|---|---|\n"
                   "| alpha | omega |\n");
    Docs.WriteFile("notes/日本語.md",
                   "# 検索の使い方\n"
                   "全文検索は日本語にも対応します。東京と京都。\n"
                   "## 全角\n"
                   "ＡＢＣ１２３ は半角でも見つかる。ｶﾞｲﾄﾞも。\n");
    // A PukiWiki site's page "FrontPage", its name in hexadecimal.
    Docs.WriteFile("wiki/46726F6E7450616765.txt",
                   "*PukiWiki heading\n"
                   "This is a wiki page about apples and NEAR(oranges) AND \"quotes\".\n"
                   "**猫\n"
                   "吾輩は猫である。\n");
    Docs.WriteFile("plain.txt", "Plain text notes about kumquats.\n");
    // What is no document of the folder, or must not be read.
    Docs.WriteFile("node_modules/package/readme.md", "zebra\n");
    Docs.WriteFile(".hidden/secret.md", "zebra\n");
    Docs.WriteFile("picture.png", "zebra\n");
    Docs.WriteFile("binary.md", std::string("zebra\0\0\0\x01\x02\0\0zebra", 15));
  }

  TIndexOptions Options() const {
    TIndexOptions options;
    options.CacheFolder = Cache.Path();
    return options;
  }

  TSearchIndex& Index() {
    if (!FIndex) {
      FIndex = std::make_unique<TSearchIndex>(Docs.Path(), Options());
      const TUpdateResult update = FIndex->Update();
      EXPECT_TRUE(update.Complete) << update.Problem;
    }
    return *FIndex;
  }

  // Each hit as "path#heading", best first.
  static std::vector<std::string> Places(const TSearchResult& Result) {
    std::vector<std::string> places;
    for (const TSearchHit& hit : Result.Hits) places.push_back(hit.Path + "#" + Utf16ToUtf8(hit.Heading));
    return places;
  }
  std::vector<std::string> Find(const std::string& Query) { return Places(Index().Search(TSearchQuery(Utf8ToUtf16(Query)))); }
  static std::set<std::string> AsSet(const std::vector<std::string>& Places) { return {Places.begin(), Places.end()}; }

  pevrana::testing::TempFolder Docs;
  pevrana::testing::TempFolder Cache;
  std::unique_ptr<TSearchIndex> FIndex;
};

}  // namespace pevrana::search::testing
