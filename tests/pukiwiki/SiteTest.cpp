// A PukiWiki page read as part of its site: relative page names, heading anchors, page links,
// the built-in plug-ins and attachments, against a site held in memory.
#include "PukiwikiTestSupport.h"
#include "pukiwiki/PageNames.h"
#include "support/MemoryPageSource.h"

namespace pevrana {
namespace {

using testing::ExpectCases;
using testing::MakePlugins;
using testing::THtmlCase;
using testing::TMemoryPageSource;

// Each call returns a new site by value, so a test can add pages to its copy without touching the
// others. Relative names, "#ls" and attachments without a page are resolved from Current, which is
// Docs/Guide.
TMemoryPageSource Site() {
  TMemoryPageSource site;
  site.Current = u"Docs/Guide";
  // These pages are empty because the tests need only their names, as targets of links and as
  // children in lists.
  for (const char16_t* name : {u"FrontPage", u"Docs", u"Docs/Guide", u"Docs/Guide/Install", u"Docs/Guide/Install/Linux",
                               u"Docs/Faq", u"日本語"})
    site.Pages[name] = u"";
  // The heading with a fixed anchor and the emphasis show whether an included page is converted as
  // wiki text or merely copied.
  site.Pages[u"Parts/Intro"] = u"* Intro [#i1]\nHello ''world''.";
  // This page and the next include each other, which makes the cycle that an inclusion has to
  // break.
  site.Pages[u"Parts/A"] = u"A says\n#include(Parts/B)";
  site.Pages[u"Parts/B"] = u"B says\n#include(Parts/A)";
  // Page k says "level k" and includes page k + 1, so Chain/1 holds "level 1" and a call for
  // Chain/2. The last one names Chain/7, which does not exist, but the depth limit stops the chain
  // before it gets there. Names are built from a single digit, so k + 1 must not pass 9.
  for (int k = 1; k <= 6; ++k)
    site.Pages[u"Chain/" + std::u16string(1, static_cast<char16_t>(u'0' + k))] =
        u"level " + std::u16string(1, static_cast<char16_t>(u'0' + k)) + u"\n#include(Chain/" +
        std::u16string(1, static_cast<char16_t>(u'1' + k)) + u",notitle)";
  site.Attachments[{u"Docs/Guide", u"shot.png"}] = u"attach/guide/shot.png";
  site.Attachments[{u"Docs/Guide", u"manual.pdf"}] = u"attach/guide/manual.pdf";
  // The extension is in capitals on purpose: the file must still be shown as an image.
  site.Attachments[{u"Docs/Faq", u"logo.JPG"}] = u"attach/faq/logo.JPG";
  return site;
}

// With a null source the page is converted as one that belongs to no site, and with null plug-ins
// just the built-in calls are left. Source and table are handed over as pointers and must outlive
// the call.
std::string Convert(const TPageSource* source, const std::string& text, bool giveIds = false,
                    const TWikiPluginTable* plugins = nullptr) {
  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(giveIds);
  converter.SetPageSource(source);
  converter.SetPlugins(plugins);
  return Utf16ToUtf8(converter.WikiToHtml(Utf8ToUtf16(text)));
}

// This is the counterpart of ExpectCases for a page with a source. Header identifiers stay off and
// no plug-ins are loaded, so an id in the expected HTML comes from an anchor in the text.
void ExpectSiteCases(const std::vector<THtmlCase>& cases, const TPageSource* source) {
  for (const THtmlCase& item : cases) {
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(Convert(source, item.Source), item.Expected);
  }
}

TEST(PukiwikiSite, RelativePageNamesResolveAsTheWikiDoes) {
  // "./" starts at the current page and each "../" drops one of its parts: "../../D" on A/B/C
  // loses C and B and gives A/D. Going above the top leads to FrontPage, so "../" on A gives
  // FrontPage and "../X" gives FrontPage/X. A leading slash starts at the top, and empty parts
  // vanish, as in "./C//D/". Dots that are not a whole part are ordinary characters, so "..Other"
  // is a plain name.
  const struct {
    const char16_t* Current;
    const char16_t* Written;
    const char16_t* Expected;
  } cases[] = {
      {u"A/B", u"Other", u"Other"},        {u"A/B", u"Other/Deep", u"Other/Deep"},
      {u"A/B", u"", u"A/B"},               {u"A/B", u"./", u"A/B"},
      {u"A/B", u"./C", u"A/B/C"},          {u"A/B", u"./C/D", u"A/B/C/D"},
      {u"A/B", u"../", u"A"},              {u"A/B", u"../C", u"A/C"},
      {u"A/B/C", u"../../D", u"A/D"},      {u"A", u"../", u"FrontPage"},
      {u"A", u"../X", u"FrontPage/X"},     {u"A/B", u"../../../X", u"FrontPage/X"},
      {u"A/B", u"/Top", u"Top"},           {u"A/B", u"/", u"FrontPage"},
      {u"A/B", u"..Other", u"..Other"},    {u"A/B", u".Hidden", u".Hidden"},
      {u"A/B", u"./C//D/", u"A/B/C/D"},    {u"ページ/下", u"../上", u"ページ/上"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(Utf16ToUtf8(std::u16string(item.Current) + u" + " + item.Written));
    // Both sides are compared as UTF-8 so that a failure prints readable names, also for those
    // outside ASCII.
    EXPECT_EQ(Utf16ToUtf8(pukiwiki::ResolvePageName(item.Current, item.Written)), Utf16ToUtf8(item.Expected));
  }
}

TEST(PukiwikiSite, AHeadingsFixedAnchorIsItsIdentifierWithOrWithoutSource) {
  // A name must begin with a letter and the anchor must end the line, apart from blanks. Otherwise
  // the brackets remain part of the caption. One star gives h2 and three give h4.
  const std::vector<THtmlCase> cases = {
      {"anchor", "* Caption [#a1b2c3d4]", "<h2 id=\"a1b2c3d4\">Caption</h2>\r\n"},
      {"no blank, deeper level", "***Deep[#x-y_z]  ", "<h4 id=\"x-y_z\">Deep</h4>\r\n"},
      {"not at the end stays text", "* A [#a1] b", "<h2>A [#a1] b</h2>\r\n"},
      {"not an anchor name", "* A [#1abc]", "<h2>A [#1abc]</h2>\r\n"},
      {"empty name", "* A [#]", "<h2>A [#]</h2>\r\n"},
      {"tilde form", "*~ A [#t1]", "<h2 id=\"t1\"><p>A</p>\r\n</h2>\r\n"},
  };
  // The same table runs without and with a source, both times with header identifiers off: a fixed
  // anchor does not depend on either.
  ExpectCases(cases);
  const TMemoryPageSource site = Site();
  ExpectSiteCases(cases, &site);

  TPukiwikiConverter converter;
  converter.SetGiveIdToHeader(true);
  // The second caption gets the plain id "One", not a numbered one, because the first heading took
  // "k1" and left "One" free.
  EXPECT_EQ(Utf16ToUtf8(converter.WikiToHtml(u"* One [#k1]\n* One\n** Two ''b'' [#k2]")),
            "<h2 id=\"k1\">One</h2>\r\n<h2 id=\"One\">One</h2>\r\n<h3 id=\"k2\">Two <strong>b</strong></h3>\r\n");
  // The list describes the latest conversion of this converter, so it is read before the converter
  // is used again below.
  const auto& items = converter.Header().HeaderList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(Utf16ToUtf8(items[0]->Id), "k1");
  EXPECT_EQ(Utf16ToUtf8(items[0]->ShownText), "One");
  EXPECT_EQ(Utf16ToUtf8(items[2]->Id), "k2");
  // The shown text is what a reader sees: the quote marks of the emphasis and the anchor are gone.
  EXPECT_EQ(Utf16ToUtf8(items[2]->ShownText), "Two b");
  // A fixed anchor written twice is made unique as a repeated caption is.
  EXPECT_EQ(Utf16ToUtf8(converter.WikiToHtml(u"* A [#k1]\n* B [#k1]")), "<h2 id=\"k1\">A</h2>\r\n<h2 id=\"k1-1\">B</h2>\r\n");
}

TEST(PukiwikiSite, PageLinksLeadToPagesOrMarkThemMissing) {
  const TMemoryPageSource site = Site();
  // A text that can be a page name but has no page becomes a marked name with "?", while one that
  // cannot be a name keeps its brackets. The label ends at the first ">": "x <y>Nowhere" has the
  // label "x <y", but "x>y>z" leaves "y>z", which is no name. A link to the current page keeps
  // just its anchor, so "Docs/Guide#s" gives "#s". Names are shown as written, even relative ones,
  // and addresses are percent-encoded from UTF-8.
  ExpectSiteCases(
      {
          {"existing page", "[[FrontPage]]", "<p><a href=\"pages/FrontPage.txt\">FrontPage</a></p>\r\n"},
          {"label", "[[Start>FrontPage]]", "<p><a href=\"pages/FrontPage.txt\">Start</a></p>\r\n"},
          {"label with emphasis", "[[''Go''>Docs]]", "<p><a href=\"pages/Docs.txt\"><strong>Go</strong></a></p>\r\n"},
          {"anchor", "[[Docs/Faq#q1]]", "<p><a href=\"pages/Docs/Faq.txt#q1\">Docs/Faq#q1</a></p>\r\n"},
          {"label and anchor", "[[See>Docs/Faq#q1]]", "<p><a href=\"pages/Docs/Faq.txt#q1\">See</a></p>\r\n"},
          {"anchor on this page", "[[#top]]", "<p><a href=\"#top\">#top</a></p>\r\n"},
          {"this page by name and anchor", "[[Docs/Guide#s]]", "<p><a href=\"#s\">Docs/Guide#s</a></p>\r\n"},
          {"child", "[[./Install]]", "<p><a href=\"pages/Docs/Guide/Install.txt\">./Install</a></p>\r\n"},
          {"sibling", "[[../Faq]]", "<p><a href=\"pages/Docs/Faq.txt\">../Faq</a></p>\r\n"},
          {"parent", "[[up>../]]", "<p><a href=\"pages/Docs.txt\">up</a></p>\r\n"},
          {"name outside ASCII", "[[日本語]]", "<p><a href=\"pages/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt\">日本語</a></p>\r\n"},
          {"missing page", "a [[Nowhere]] b", "<p>a <span class=\"page-missing\">Nowhere?</span> b</p>\r\n"},
          {"characters no page name has stay text", "[[x>y>z]] [[a&b]] [[ a]] [[a:b]]",
           "<p>[[x&gt;y&gt;z]] [[a&amp;b]] [[ a]] [[a:b]]</p>\r\n"},
          {"a colon at an end", "[[:config]]", "<p><span class=\"page-missing\">:config?</span></p>\r\n"},
          {"missing with label", "[[x <y>Nowhere]]", "<p><span class=\"page-missing\">x &lt;y?</span></p>\r\n"},
          {"missing child", "[[./Missing]]", "<p><span class=\"page-missing\">./Missing?</span></p>\r\n"},
          {"web address stays a web link", "[[site>https://example.org/]]",
           "<p><a href=\"https://example.org/\">site</a></p>\r\n"},
          {"bare web address", "[[https://example.org/]]",
           "<p><a href=\"https://example.org/\">https://example.org/</a></p>\r\n"},
          {"bad anchor stays text", "[[Docs#1 x]]", "<p>[[Docs#1 x]]</p>\r\n"},
          {"empty brackets stay text", "[[]]", "<p>[[]]</p>\r\n"},
          {"in a heading", "* To [[Docs]]", "<h2>To <a href=\"pages/Docs.txt\">Docs</a></h2>\r\n"},
      },
      &site);
  // Without a source the brackets are text, as always.
  ExpectCases({
      {"no source", "[[FrontPage]] [[a>b]] [[#x]]", "<p>[[FrontPage]] [[a&gt;b]] [[#x]]</p>\r\n"},
      {"web link without source", "[[s>https://e.org/]]", "<p><a href=\"https://e.org/\">s</a></p>\r\n"},
  });
}

TEST(PukiwikiSite, BuiltInCallsShowWhatThePublishedSiteShows) {
  const TMemoryPageSource site = Site();
  // A block call ends the paragraph before it, so "#br" stands between two paragraphs, while
  // "&br;" stays inside one. Calls that are known but show nothing vanish with their arguments and
  // bodies. Unknown names and bad arguments leave the call as escaped text, so that nothing the
  // writer typed is lost.
  const std::vector<THtmlCase> anywhere = {
      {"line break", "a\n#br\nb", "<p>a</p>\r\n<br>\r\n<p>b</p>\r\n"},
      {"inline line break", "a&br;b", "<p>a<br>b</p>\r\n"},
      {"rule", "#hr", "<hr>\r\n"},
      {"clear", "#clear", "<div class=\"plugin-clear\" style=\"clear:both\"></div>\r\n"},
      {"size", "&size(20){big ''b''};", "<p><span style=\"font-size:20px\">big <strong>b</strong></span></p>\r\n"},
      {"size that is no number stays text", "&size(x){t};", "<p>&amp;size(x){t};</p>\r\n"},
      {"anchor", "&aname(here);", "<p><a id=\"here\"></a></p>\r\n"},
      {"anchor with text", "&aname(here){Here};", "<p><a id=\"here\">Here</a></p>\r\n"},
      {"anchor with a bad name stays text", "&aname(1a);", "<p>&amp;aname(1a);</p>\r\n"},
      {"new mark shows nothing", "a&new{2024-01-01};b", "<p>ab</p>\r\n"},
      {"page settings show nothing", "a\n#freeze\n#author(x)\n#nofollow\n#norelated\nb", "<p>a</p>\r\n<p>b</p>\r\n"},
      {"forms and counters show nothing", "#comment\n#pcomment(x)\n#article\n#vote(a,b)\n#counter\n#online\n#calendar2(x)",
       ""},
      {"other unknown calls stay text", "#unknown(x)\n&unknown(y);", "<p>#unknown(x)\r\n&amp;unknown(y);</p>\r\n"},
  };
  // None of these calls reads the site, so the results must be the same with and without a source.
  ExpectCases(anywhere);
  ExpectSiteCases(anywhere, &site);

  // A loaded plug-in of the same name takes the call.
  const TWikiPluginTable plugins = MakePlugins({
      R"({"FormatVersion":1,"Plugin":{"Name":"br"},"Process":{"Kind":"fixed","Value":"<i>mine</i>"}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"hr"},"Process":{"Kind":"fixed","Value":"<i>rule</i>"}})",
  });
  // The one definition of "br" answers both forms of the call: on a line of its own without a
  // paragraph, and inline within one.
  EXPECT_EQ(Convert(&site, "#br\n&br;\n#hr", false, &plugins), "<i>mine</i>\r\n<p><i>mine</i></p>\r\n<i>rule</i>\r\n");
}

TEST(PukiwikiSite, ContentsListTheHeadingsLinkedWhereTheCallStands) {
  // The identifiers come from the caption as written, the entries from what it shows.
  // "Two((note))" gives the id "Twonote" but the entry "Two", and "Three &size(9){x};" gives
  // "Three-size9x" but "Three x".
  const std::string page = "#contents\n* One [#a1]\n** Two((note))\n* Three &size(9){x};";
  const std::string contents =
      "<div class=\"contents\">\r\n<ul class=\"list1\">\r\n<li><a href=\"#a1\">One</a>\r\n"
      "<ul class=\"list2\">\r\n<li><a href=\"#Twonote\">Two</a></li>\r\n</ul>\r\n</li>\r\n"
      "<li><a href=\"#Three-size9x\">Three x</a></li>\r\n</ul>\r\n</div>\r\n";
  // The entries link to identifiers, so a page with "#contents" must give them to its headings
  // even when header identifiers are switched off.
  for (const bool giveIds : {false, true}) {
    SCOPED_TRACE(giveIds);
    const std::string html = Convert(nullptr, page, giveIds);
    EXPECT_EQ(html.substr(0, contents.size()), contents);
    // The footnote in the heading is still number 1 and is linked from there: listing the caption
    // in the contents must not use up a number.
    EXPECT_NE(html.find("<h3 id=\"Twonote\">Two<a class=\"fnref\" href=\"#fn-1\" id=\"fnref-1\">*1</a></h3>"),
              std::string::npos)
        << html;
  }
  // Streamed block by block, the contents still know the headings after them.
  TPukiwikiConverter converter;
  std::string streamed;
  converter.WikiToHtmlUtf8(Utf8ToUtf16(page), [&streamed](std::string_view piece) { streamed.append(piece); });
  // The contents are the first thing written, so the converter must know the headings before it
  // hands over its first piece.
  EXPECT_EQ(streamed.substr(0, contents.size()), contents);
  // Without a heading the call writes nothing at all, not an empty list.
  EXPECT_EQ(Convert(nullptr, "#contents\ntext"), "<p>text</p>\r\n");
}

TEST(PukiwikiSite, ChildListsAndInclusionsReadTheSite) {
  const TMemoryPageSource site = Site();
  // Children are found at each depth below the page, so "#ls" lists both Install and
  // Install/Linux, and a page without children gives an empty list. Each included page ends with a
  // CR LF of its own: in the chain four pages are read, the fifth is refused with a note, and the
  // note's line end is followed by four more. In the cycle, A and B leave two.
  ExpectSiteCases(
      {
          {"children of this page", "#ls",
           "<ul class=\"list1\">\r\n<li><a href=\"pages/Docs/Guide/Install.txt\">Docs/Guide/Install</a></li>\r\n"
           "<li><a href=\"pages/Docs/Guide/Install/Linux.txt\">Docs/Guide/Install/Linux</a></li>\r\n</ul>\r\n"},
          {"children of another page, reversed", "#ls2(Docs/Guide/Install/,reverse)",
           "<ul class=\"list1\">\r\n<li><a href=\"pages/Docs/Guide/Install/Linux.txt\">Docs/Guide/Install/Linux</a></li>\r\n"
           "</ul>\r\n"},
          {"no children", "#ls2(Docs/Faq)", "<ul class=\"list1\">\r\n</ul>\r\n"},
          {"include with title", "#include(Parts/Intro)",
           "<div class=\"include-title\"><a href=\"pages/Parts/Intro.txt\">Parts/Intro</a></div>\r\n"
           "<h2 id=\"i1\">Intro</h2>\r\n<p>Hello <strong>world</strong>.</p>\r\n\r\n"},
          {"include without title", "#include(Parts/Intro,notitle)",
           "<h2 id=\"i1\">Intro</h2>\r\n<p>Hello <strong>world</strong>.</p>\r\n\r\n"},
          {"missing page", "#include(Nowhere)", "<span class=\"page-missing\">Nowhere?</span>\r\n"},
          {"itself", "#include(Docs/Guide)", "<p class=\"plugin-note\">#include: Docs/Guide is already included here</p>\r\n"},
          {"a cycle is a note", "#include(Parts/A,notitle)",
           "<p>A says</p>\r\n<div class=\"include-title\"><a href=\"pages/Parts/B.txt\">Parts/B</a></div>\r\n"
           "<p>B says</p>\r\n<p class=\"plugin-note\">#include: Parts/A is already included here</p>\r\n"
           "\r\n\r\n"},
          {"four levels deep at most", "#include(Chain/1,notitle)",
           "<p>level 1</p>\r\n<p>level 2</p>\r\n<p>level 3</p>\r\n<p>level 4</p>\r\n"
           "<p class=\"plugin-note\">#include: Chain/5 is included too deep</p>\r\n\r\n\r\n\r\n\r\n"},
      },
      &site);
  // Without a source the calls keep today's form.
  ExpectCases({{"no source", "#ls\n#include(Parts/Intro)", "<p>#ls\r\n#include(Parts/Intro)</p>\r\n"}});
}

TEST(PukiwikiSite, AnIncludedHugePageStaysBounded) {
  TMemoryPageSource site = Site();
  site.Pages[u"Huge"] = std::u16string(4 * 1024 * 1024, u'x');
  std::string page;
  for (int k = 0; k < 50; ++k) page += "#include(Huge,notitle)\n";
  const std::string html = Convert(&site, page);
  // The page has 50 lines of 23 characters, 1150 in all, so the limit is 36800 + 3145728 = 3182528
  // bytes. The huge page alone has 4194304 characters, so even one full copy would break it.
  EXPECT_LT(html.size(), 32 * page.size() + 1024 * 1024 * 3);
  EXPECT_NE(html.find("#include: Huge is too long to include here"), std::string::npos);
}

TEST(PukiwikiSite, AttachmentsShowAsImagesOrLinks) {
  const TMemoryPageSource site = Site();
  // An argument that is no known option becomes the title, which also serves as alternative text
  // or as the text of a link, with quotes escaped. A page can be named in the path or as the
  // second argument, where "../Faq" on Docs/Guide means Docs/Faq. A missing file is marked by its
  // file name alone, even when its page is missing too.
  ExpectSiteCases(
      {
          {"image", "&ref(shot.png);",
           "<p><img class=\"attachment\" src=\"attach/guide/shot.png\" alt=\"shot.png\"></p>\r\n"},
          {"other file", "&ref(manual.pdf);", "<p><a class=\"attachment\" href=\"attach/guide/manual.pdf\">manual.pdf</a></p>\r\n"},
          {"another page's, by path", "&ref(Docs/Faq/logo.JPG);",
           "<p><img class=\"attachment\" src=\"attach/faq/logo.JPG\" alt=\"logo.JPG\"></p>\r\n"},
          {"another page's, by argument", "&ref(logo.JPG,../Faq,50%);",
           "<p><img class=\"attachment\" src=\"attach/faq/logo.JPG\" alt=\"logo.JPG\" style=\"width:50%\"></p>\r\n"},
          {"size and title", "&ref(shot.png,200x100,A \"shot\");",
           "<p><img class=\"attachment\" src=\"attach/guide/shot.png\" alt=\"A &quot;shot&quot;\" title=\"A &quot;shot&quot;\" "
           "width=\"200\" height=\"100\"></p>\r\n"},
          {"no image", "&ref(shot.png,noimg);", "<p><a class=\"attachment\" href=\"attach/guide/shot.png\">shot.png</a></p>\r\n"},
          {"missing", "&ref(gone.png);", "<p><span class=\"page-missing\">gone.png?</span></p>\r\n"},
          {"missing on a missing page", "&ref(Nowhere/a.png);", "<p><span class=\"page-missing\">a.png?</span></p>\r\n"},
          {"block, centred", "#ref(shot.png,center)",
           "<div class=\"ref\" style=\"text-align:center\"><img class=\"attachment\" src=\"attach/guide/shot.png\" "
           "alt=\"shot.png\"></div>\r\n"},
          {"block, around on the right, wrapped", "#ref(manual.pdf,right,around,wrap,Manual)",
           "<div class=\"ref ref-wrap\" style=\"float:right\"><a class=\"attachment\" href=\"attach/guide/manual.pdf\">Manual</a>"
           "</div>\r\n"},
          {"no file named stays text", "&ref();", "<p>&amp;ref();</p>\r\n"},
      },
      &site);
  ExpectCases({{"no source", "&ref(shot.png);\n#ref(shot.png)", "<p>&amp;ref(shot.png);\r\n#ref(shot.png)</p>\r\n"}});
}

}  // namespace
}  // namespace pevrana
