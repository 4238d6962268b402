// The policy of the shown page, the nonce of the template's scripts and which requests of the
// page are followed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/PageProducer.h"
#include "shell/PageSecurity.h"
#include "shell/PageText.h"

namespace pevrana {
namespace {

// The sources of one directive of Policy ("" when the directive is missing).
std::string Directive(const std::string& Policy, const std::string& Name) {
  // Walks the policy one directive at a time, with at standing at the start of the next one. The
  // first directive with the wanted name wins.
  size_t at = 0;
  while (at < Policy.size()) {
    // The last directive may have no semicolon after it: find then gives npos, and min cuts that
    // down to the end of the text.
    const size_t end = std::min(Policy.find(';', at), Policy.size());
    std::string part = Policy.substr(at, end - at);
    // Directives are usually parted by "; ", so the blank is dropped before the name is compared.
    // A part of blanks alone becomes empty, because erasing up to npos removes everything.
    part.erase(0, part.find_first_not_of(' '));
    // The space after the name keeps "style-src" from matching "style-src-attr 'unsafe-inline'".
    // Searching backwards from position 0 tests the start of the part only.
    if (part.rfind(Name + " ", 0) == 0) {
      return part.substr(Name.size() + 1);
    }
    // After the last directive this is one past the size, which ends the loop.
    at = end + 1;
  }
  return "";
}

TEST(PageSecurityTest, PolicyLetsOnlyTheNonceRunAndNothingConnect) {
  const std::string policy = ContentSecurityPolicy("abc123", false);
  struct Case {
    const char* Name;
    const char* Sources;
  } cases[] = {
      {"default-src", "'none'"},
      {"script-src", "'nonce-abc123'"},
      {"style-src", "pevrana://app pevrana://katex"},
      {"style-src-attr", "'unsafe-inline'"},
      {"img-src", "pevrana://document pevrana://app data:"},
      {"media-src", "pevrana://document pevrana://app data:"},
      {"font-src", "pevrana://app pevrana://katex data:"},
      {"connect-src", "'none'"},
      {"frame-src", "'none'"},
      {"child-src", "'none'"},
      {"worker-src", "'none'"},
      {"object-src", "'none'"},
      {"form-action", "'none'"},
      {"base-uri", "'none'"},
  };
  // Each source list is compared as a whole, so an added, missing or reordered source fails too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Directive(policy, c.Name), c.Sources);
  }
  // These two searches cover the whole policy, including directives the table does not list.
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find("http:"), std::string::npos);
}

TEST(PageSecurityTest, RemoteImagesAddSecureAddressesToImagesOnly) {
  const std::string on = ContentSecurityPolicy("n", true);
  // The only difference from the list without remote images is the "https:" at the end; media-src
  // below must stay as it was.
  EXPECT_EQ(Directive(on, "img-src"), "pevrana://document pevrana://app data: https:");
  EXPECT_EQ(Directive(on, "media-src"), "pevrana://document pevrana://app data:");
  // Without a nonce no script runs at all.
  EXPECT_EQ(Directive(ContentSecurityPolicy("", true), "script-src"), "'none'");
}

TEST(PageSecurityTest, AWrittenPageNamesNoViewerAddressAndKeepsItsOwnStyles) {
  const std::string policy = WrittenPagePolicy("n1", false);
  const std::pair<const char*, const char*> cases[] = {
      {"script-src", "'nonce-n1'"},          {"style-src", "'nonce-n1'"},
      {"style-src-attr", "'unsafe-inline'"}, {"img-src", "'self' file: data:"},
      {"font-src", "data:"},                 {"connect-src", "'none'"},
      {"base-uri", "'none'"},
  };
  for (const auto& [name, sources] : cases) EXPECT_EQ(Directive(policy, name), sources) << name;
  // No directive may name the viewer's own scheme, not even one missing from the table.
  EXPECT_EQ(policy.find("pevrana:"), std::string::npos);
  EXPECT_EQ(Directive(WrittenPagePolicy("n1", true), "img-src"), "'self' file: data: https:");
}

TEST(PageSecurityTest, NoncesAreFreshHexadecimalText) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string nonce = NewScriptNonce();
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
    seen.insert(nonce);
  }
  // A set keeps equal texts once, so 20 entries mean that no two of the 20 nonces were the same.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(PageSecurityTest, ScriptStartTagsGetTheNonce) {
  struct Case {
    const char* Template;
    const char* Expected;
  } cases[] = {
      {"<script src=\"a.js\"></script>", "<script nonce=\"N\" src=\"a.js\"></script>"},
      {"<SCRIPT>x()</SCRIPT><script\n>y()</script>",
       "<SCRIPT nonce=\"N\">x()</SCRIPT><script nonce=\"N\"\n>y()</script>"},
      {"<scripts><noscript><p>script</p>", "<scripts><noscript><p>script</p>"},
      {"<script", "<script"},  // an unfinished tag at the end stays as it is
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Template);
    // The attribute goes directly behind the tag name, leaving the name's case and the following
    // line break or attributes untouched. Names that merely contain "script" must not match.
    EXPECT_EQ(WithScriptNonce(c.Template, "N"), c.Expected);
  }
}

TEST(PageSecurityTest, PolicyMetaIsTheFirstElementOfTheHead) {
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"P\">";
  struct Case {
    const char* Template;
    std::string Expected;
  } cases[] = {
      {"<html><head><title>t</title></head>", "<html><head>" + meta + "<title>t</title></head>"},
      {"<HEAD lang=\"en\">", "<HEAD lang=\"en\">" + meta},
      {"<header>x</header>", meta + "<header>x</header>"},  // no head element: at the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Template);
    // A policy in a meta element does not govern content before it, so it has to precede the
    // template's scripts. "<header>" begins like "<head" but must not be taken for it.
    EXPECT_EQ(WithPolicyMeta(c.Template, "P"), c.Expected);
  }
}

TEST(PageSecurityTest, ProducerMarksOnlyTheTemplatesScripts) {
  // The callback supplies the text for the template's <#Main> tag, here a script such as a
  // document could contain.
  TPageProducer producer([](const std::string& Name) {
    return Name == "Main" ? std::string("<script>alert(1)</script>") : std::string();
  });
  producer.SetHTMLDoc("<head><script src=\"t.js\"></script></head><body><#Main></body>");
  producer.SetScriptNonce("N");
  producer.SetPolicyMeta("P");
  // The script from Main comes out without a nonce, so the nonce has to be tied to the template's
  // text and not to the finished page. Under a policy that asks for the nonce, that script would
  // not run.
  EXPECT_EQ(producer.Content(),
            "<head><meta http-equiv=\"Content-Security-Policy\" content=\"P\">"
            "<script nonce=\"N\" src=\"t.js\"></script></head>"
            "<body><script>alert(1)</script></body>");
}

TEST(PageSecurityTest, OnlyAClickOfTheReaderLetsThePageLeave) {
  struct Case {
    TRequestOrigin Origin;
    bool Gesture;
    bool Pressed;
    TRequestRule Expected;
  } cases[] = {
      {TRequestOrigin::Viewer, false, false, TRequestRule::Follow},
      {TRequestOrigin::History, false, false, TRequestRule::Follow},
      {TRequestOrigin::History, true, true, TRequestRule::Follow},
      {TRequestOrigin::Page, true, true, TRequestRule::FollowAsClick},
      {TRequestOrigin::Page, false, true, TRequestRule::Refuse},
      {TRequestOrigin::Page, true, false, TRequestRule::Refuse},
      {TRequestOrigin::Page, false, false, TRequestRule::Refuse},
  };
  for (const auto& c : cases) {
    // Packs the row into one number: its remainder by 4 is 3 for gesture and press, 2 for a
    // gesture alone, 1 for a press alone and 0 for neither.
    SCOPED_TRACE(static_cast<int>(c.Origin) * 4 + c.Gesture * 2 + c.Pressed);
    EXPECT_EQ(RuleForRequest(c.Origin, c.Gesture, c.Pressed), c.Expected);
  }
}

TEST(PageSecurityTest, CopyTextsOverTheLimitAreRefused) {
  const std::string limit(MaxCopyTextBytes, 'x');
  // The limit counts the text itself: exactly MaxCopyTextBytes still pass, although the JSON
  // around them and the added line end make both message and result longer. One byte more gives
  // nullopt.
  EXPECT_EQ(ClipboardTextOfMessage("{\"code\":\"" + limit + "\"}"), limit + "\r\n");
  EXPECT_EQ(ClipboardTextOfMessage("{\"code\":\"" + limit + "y\"}"), std::nullopt);
  EXPECT_TRUE(IsBlockedNotice(R"({"blocked":1})"));
  // The word has to be the key; as a value, or as bare text that is not JSON, it is no notice.
  EXPECT_FALSE(IsBlockedNotice(R"({"code":"blocked"})"));
  EXPECT_FALSE(IsBlockedNotice("blocked"));
  EXPECT_TRUE(IsRemoteImagesNotice(R"({"remoteImages":true})"));
  // Only the boolean true under this key counts: the string "true", false, another key and an
  // array are all turned down.
  for (const char* other : {R"({"remoteImages":"true"})", R"({"remoteImages":false})", R"({"blocked":1})", "[true]"}) {
    EXPECT_FALSE(IsRemoteImagesNotice(other)) << other;
  }
}

}  // namespace
}  // namespace pevrana
