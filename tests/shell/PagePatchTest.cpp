// The shown document's blocks and the patches that carry its changes to the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/PagePatch.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

// The blocks of Html as UTF-8 texts.
std::vector<std::string> Blocks(const std::u16string& Html) {
  std::vector<std::string> blocks;
  size_t start = 0;
  for (const size_t end : BlockEnds(Html)) {
    blocks.push_back(Utf16ToUtf8(std::u16string_view(Html).substr(start, end - start)));
    start = end;
  }
  return blocks;
}

TEST(PagePatchTest, BlocksAreTopLevelElementsThatParseOnTheirOwn) {
  struct Case {
    std::u16string Html;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {u"", {}},
      {u"<p>a</p>\r\n<h2 id=\"x\">b</h2>\r\n",
       {"<p>a</p>\r\n", "<h2 id=\"x\">b</h2>\r\n"}},
      // Text before the first element joins it; a comment or text between elements joins the
      // block before.
      {u"\r\n<p>a</p><!-- c --><p>b</p>text<p>c</p>",
       {"\r\n<p>a</p><!-- c --><p>b</p>text<p>c</p>"}},
      {u"<p>a</p>\n<!-- c -->\n<p>b</p>\n", {"<p>a</p>\n<!-- c -->\n<p>b</p>\n"}},
      {u"<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>\n<hr />\n<p>c<br>d</p>\n",
       {"<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>\n", "<hr />\n", "<p>c<br>d</p>\n"}},
      // Tags inside quoted attributes, raw text and foreign content do not count.
      {u"<p title=\"<div>\">a</p>\n<script>if (a<b) x='</p>';</script>\n<svg><path d=\"M0\"/></svg>\n",
       {"<p title=\"<div>\">a</p>\n", "<script>if (a<b) x='</p>';</script>\n",
        "<svg><path d=\"M0\"/></svg>\n"}},
      {u"<p a=x\"y b='>'>a</p>\n<p c = \"<\">b</p>\n", {"<p a=x\"y b='>'>a</p>\n", "<p c = \"<\">b</p>\n"}},
      {u"<pre><code>1 < 2\n</code></pre>\n<p>x</p>\n",
       {"<pre><code>1 < 2\n</code></pre>\n", "<p>x</p>\n"}},
      // Unknown elements left open close with their block; a stray end tag makes nothing, or a
      // paragraph of its own.
      {u"<p>a <markdown string> b</p>\n<p>c</p>\n", {"<p>a <markdown string> b</p>\n", "<p>c</p>\n"}},
      {u"<p>a</p>\n</div>\n<p>b</p>\n</p><p>c</p>", {"<p>a</p>\n</div>\n<p>b</p>\n</p>", "<p>c</p>"}},
      // From markup whose effect on what follows cannot be told, the rest is one block.
      {u"<p>a\n<p>b</p>\n<p>c</p>\n", {"<p>a\n<p>b</p>\n<p>c</p>\n"}},
      {u"<h1>a</h1>\n<p><b>x</p>\n<p>y</p>\n", {"<h1>a</h1>\n", "<p><b>x</p>\n<p>y</p>\n"}},
      {u"<p>a</p>\n<div>b\n<p>c</p>\n", {"<p>a</p>\n", "<div>b\n<p>c</p>\n"}},
      {u"<p>a</p>\n<!-- open", {"<p>a</p>\n<!-- open"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Blocks(c.Html), c.Expected) << Utf16ToUtf8(c.Html);
  }
}

TEST(PagePatchTest, AChangedTextHasTheBlocksOfAWholeScan) {
  // Every block of the page changed at every place by markup that moves block boundaries: a tag
  // opened or closed, a comment or raw text begun, a quote, a new block.
  const std::u16string page =
      u"<h1 id=\"a\">A</h1>\n<p>b <em>c</em></p>\n<!-- d -->\n<pre><code>1 < 2\n</code></pre>\n"
      u"<script>x='</p>'</script>\n<ul>\n<li>e</li>\n</ul>\n<p title=\"<\">f</p>\n<hr />\n<p>g</p>\n";
  const std::u16string edits[] = {u"<", u"</p>", u"<p>", u"<!--", u"-->", u"\"", u"<b>", u"<script>",
                                  u"<p>z</p>\n", u"<div>\nw</div>\n", u"x"};
  const TBlockList before(page);
  for (size_t at = 0; at <= page.size(); ++at) {
    for (const std::u16string& edit : edits) {
      for (const std::u16string& changed : {page.substr(0, at) + edit + page.substr(at),
                                            page.substr(0, at) + page.substr(std::min(at + edit.size(), page.size()))}) {
        EXPECT_EQ(TBlockList(changed, before).Ends, BlockEnds(changed)) << Utf16ToUtf8(changed);
      }
    }
  }
  EXPECT_TRUE(TBlockList(u"", before).Ends.empty());
  EXPECT_EQ(TBlockList(page, TBlockList()).Ends, before.Ends);
}

// The answer to a request of the page last built, or of the page whose serial is Page.
nlohmann::json Answer(TPagePatches& Patches, const std::string& Want, std::optional<long> Page = {}) {
  const nlohmann::json request = {{"want", Want}, {"page", Page.value_or(Patches.Serial())}};
  return nlohmann::json::parse(Patches.Answer(request.dump()));
}

nlohmann::json Patch(size_t At, long Remove, std::vector<std::string> Blocks, size_t Total) {
  return {{"at", At}, {"remove", Remove}, {"blocks", Blocks}, {"total", Total}};
}

TEST(PagePatchTest, OnlyTheChangedRunTravels) {
  struct Case {
    std::u16string Changed;
    nlohmann::json Expected;
  };
  const std::u16string shown = u"<h1>A</h1>\n<p>b</p>\n<p>c</p>\n<p>d</p>\n";
  const Case cases[] = {
      {u"<h1>A!</h1>\n<p>b</p>\n<p>c</p>\n<p>d</p>\n", Patch(0, 1, {"<h1>A!</h1>\n"}, 4)},
      {u"<h1>A</h1>\n<p>b</p>\n<p>x</p>\n<p>y</p>\n<p>d</p>\n",
       Patch(2, 1, {"<p>x</p>\n", "<p>y</p>\n"}, 5)},
      {u"<h1>A</h1>\n<p>b</p>\n<p>c</p>\n<p>d e</p>\n", Patch(3, 1, {"<p>d e</p>\n"}, 4)},
      {u"<h1>A</h1>\n<p>d</p>\n", Patch(1, 2, {}, 2)},
      // A repeated block: the unchanged ends are not counted twice.
      {u"<h1>A</h1>\n<p>b</p>\n<p>c</p>\n<p>c</p>\n<p>d</p>\n", Patch(3, 0, {"<p>c</p>\n"}, 5)},
      {u"", Patch(0, 4, {}, 0)},
  };
  for (const Case& c : cases) {
    TPagePatches patches;
    patches.Reset(shown);
    EXPECT_TRUE(Answer(patches, "start").is_null());
    patches.Change(c.Changed);
    EXPECT_EQ(Answer(patches, "patch"), c.Expected) << Utf16ToUtf8(c.Changed);
    EXPECT_TRUE(Answer(patches, "patch").is_null());
  }
}

TEST(PagePatchTest, ALongPageSendsTheBlocksThatDifferFromAComparisonOfEveryBlock) {
  // Many blocks, over several of the stretches that long texts are compared in, changed at the
  // start, inside and at the end.
  constexpr size_t BlockCount = 600;
  std::vector<std::u16string> blocks;
  for (size_t i = 0; i < BlockCount; ++i) {
    blocks.push_back(u"<p>block " + Utf8ToUtf16(std::to_string(i)) + u" " + std::u16string(i % 7, u'x') + u"</p>\n");
  }
  const auto join = [](const std::vector<std::u16string>& Parts) {
    std::u16string html;
    for (const std::u16string& part : Parts) html += part;
    return html;
  };
  // A block of the same length with other text.
  const auto respelled = [&blocks](size_t Index) {
    std::u16string block = blocks[Index];
    block[3] = u'B';
    return block;
  };
  struct Edit {
    size_t At;     // the first block replaced
    size_t Count;  // how many
    std::vector<std::u16string> With;
  };
  const Edit edits[] = {
      {0, 1, {u"<p>first</p>\n"}},
      {0, 1, {respelled(0)}},
      {BlockCount - 1, 1, {u"<p>last</p>\n"}},
      {BlockCount - 1, 1, {respelled(BlockCount - 1)}},
      {BlockCount - 2, 1, {respelled(BlockCount - 2)}},
      {1, 1, {respelled(1)}},
      {BlockCount, 0, {u"<p>appended</p>\n"}},
      {150, 0, {u"<h2>inserted</h2>\n", u"<p>too</p>\n"}},
      {151, 2, {}},
      {299, 3, {u"<p>three became one</p>\n"}},
      {BlockCount / 2, 1, {blocks[BlockCount / 2]}},  // the same text: nothing travels
  };
  for (const Edit& edit : edits) {
    std::vector<std::u16string> changed = blocks;
    changed.erase(changed.begin() + edit.At, changed.begin() + edit.At + edit.Count);
    changed.insert(changed.begin() + edit.At, edit.With.begin(), edit.With.end());
    // What travels when every block is compared: the run between the equal leading and trailing
    // blocks.
    size_t lead = 0;
    while (lead < changed.size() && lead < blocks.size() && changed[lead] == blocks[lead]) ++lead;
    size_t trail = 0;
    while (trail < changed.size() - lead && trail < blocks.size() - lead &&
           changed[changed.size() - 1 - trail] == blocks[blocks.size() - 1 - trail]) {
      ++trail;
    }
    std::vector<std::string> sent;
    for (size_t i = lead; i < changed.size() - trail; ++i) sent.push_back(Utf16ToUtf8(changed[i]));

    TPagePatches patches;
    patches.Reset(join(blocks));
    ASSERT_TRUE(Answer(patches, "start").is_null());
    patches.Change(join(changed));
    const nlohmann::json expected =
        lead == changed.size() && lead == blocks.size()
            ? nlohmann::json()
            : Patch(lead, static_cast<long>(blocks.size() - lead - trail), sent, changed.size());
    EXPECT_EQ(Answer(patches, "patch"), expected) << "edit at " << edit.At;
    EXPECT_EQ(TBlockList(join(changed), TBlockList(join(blocks))).Ends, BlockEnds(join(changed)));
  }
}

TEST(PagePatchTest, PatchesQueueInOrderAndAPageThatLostTrackGetsEveryBlock) {
  TPagePatches patches;
  patches.Reset(u"<p>a</p>\n<p>b</p>\n");
  patches.Change(u"<p>a</p>\n<p>b</p>\n");
  EXPECT_FALSE(patches.Pending());  // nothing changed
  patches.Change(u"<p>a</p>\n<p>B</p>\n");
  patches.Change(u"<p>A</p>\n<p>B</p>\n");
  // The page that was built starts and fetches the patches in order.
  EXPECT_EQ(Answer(patches, "start"), Patch(1, 1, {"<p>B</p>\n"}, 2));
  EXPECT_EQ(Answer(patches, "patch"), Patch(0, 1, {"<p>A</p>\n"}, 2));
  EXPECT_FALSE(patches.Pending());
  // The history brings the built page back: it gets every block of the latest text.
  const nlohmann::json whole = Patch(0, -1, {"<p>A</p>\n", "<p>B</p>\n"}, 2);
  EXPECT_EQ(Answer(patches, "start"), whole);
  patches.Change(u"<p>A</p>\n<p>C</p>\n");
  EXPECT_EQ(Answer(patches, "all"), Patch(0, -1, {"<p>A</p>\n", "<p>C</p>\n"}, 2));
  EXPECT_TRUE(Answer(patches, "patch").is_null());
  EXPECT_TRUE(Answer(patches, "nonsense").is_null());
  EXPECT_EQ(patches.Answer("not json"), "null");
  EXPECT_EQ(patches.Answer(R"({"want":"all"})"), "null");  // from no page at all
}

TEST(PagePatchTest, ABigPageHoldsItsStartAndTheRestFollowsInPatches) {
  constexpr size_t BlockLength = 1000;
  constexpr size_t Count = 1500;
  const std::u16string block = u"<p>" + std::u16string(BlockLength - 8, u'x') + u"</p>\n";
  ASSERT_EQ(block.size(), BlockLength);
  std::u16string html;
  for (size_t i = 0; i < Count; ++i) html += block;

  TPagePatches patches;
  const std::u16string first = patches.Reset(html);
  const size_t firstBlocks = TPagePatches::FirstPageLength / BlockLength;
  EXPECT_EQ(first, html.substr(0, firstBlocks * BlockLength));
  EXPECT_TRUE(patches.Streaming());
  EXPECT_DOUBLE_EQ(patches.Progress(), 0.0);
  // Until the new page starts, requests of the page it replaces get nothing, even when that
  // page has only just loaded and asks to start.
  const long earlier = patches.Serial() - 1;
  EXPECT_TRUE(Answer(patches, "start", earlier).is_null());
  EXPECT_TRUE(Answer(patches, "all", earlier).is_null());
  EXPECT_TRUE(Answer(patches, "patch").is_null());
  EXPECT_FALSE(patches.Complete());
  EXPECT_FALSE(patches.Started());

  std::string joined = Utf16ToUtf8(first);
  size_t at = firstBlocks;
  for (nlohmann::json patch = Answer(patches, "start"); !patch.is_null(); patch = Answer(patches, "patch")) {
    EXPECT_EQ(patch["at"], at);
    EXPECT_EQ(patch["remove"], 0);
    EXPECT_LE(patch["blocks"].size() * BlockLength, TPagePatches::PatchLength);
    at += patch["blocks"].size();
    EXPECT_EQ(patch["total"], at);
    for (const auto& text : patch["blocks"]) joined += text.get<std::string>();
    EXPECT_GT(patches.Progress(), 0.0);
  }
  EXPECT_EQ(joined, Utf16ToUtf8(html));
  EXPECT_TRUE(patches.Complete());
  EXPECT_FALSE(patches.Streaming());
}

}  // namespace
}  // namespace pevrana
