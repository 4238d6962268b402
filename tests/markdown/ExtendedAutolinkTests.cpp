#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

TEST(ExtendedAutolinks, WwwAddressesAreLinkedAsHttp) {
  ExpectHtml({
      {"trailing full stop outside", "Visit www.commonmark.org/help.\n",
       "<p>Visit <a href=\"http://www.commonmark.org/help\">www.commonmark.org/help</a>.</p>\r\n"},
      {"balanced and unbalanced parentheses", "(www.x.org/a_(b)) (www.z.com/x))).\n",
       "<p>(<a href=\"http://www.x.org/a_(b)\">www.x.org/a_(b)</a>) (<a href=\"http://www.z.com/x\">www.z.com/x</a>))).</p>\r\n"},
      {"a character reference at the end outside", "www.y.com?q=1&amp;\n",
       "<p><a href=\"http://www.y.com?q=1\">www.y.com?q=1</a>&amp;</p>\r\n"},
      {"after emphasis marks, before a tag", "*www.x.com*<br>\n",
       "<p><em><a href=\"http://www.x.com\">www.x.com</a></em><br></p>\r\n"},
      {"inside a word", "awww.example.com\n", "<p>awww.example.com</p>\r\n"},
      {"low lines in the last two parts", "www.a_b.c_d.com www.a.b_c\n", "<p>www.a_b.c_d.com www.a.b_c</p>\r\n"},
      {"no domain", "www. and www.\n", "<p>www. and www.</p>\r\n"},
      {"upper case is text", "WWW.x.com\n", "<p>WWW.x.com</p>\r\n"},
      {"in a code span", "`www.x.com`\n", "<p><code>www.x.com</code></p>\r\n"},
      {"a link's text", "[www.x.com](http://y)\n", "<p><a href=\"http://y\">www.x.com</a></p>\r\n"},
  });
}

TEST(ExtendedAutolinks, EmailAddressesAreLinkedAsMailto) {
  // A full stop after the address is left outside the link, but a final hyphen or digit rejects
  // the whole address; it is not cut back to a shorter one.
  ExpectHtml({
      {"with a full stop after it", "mail foo.bar+baz@example.com. now\n",
       "<p>mail <a href=\"mailto:foo.bar+baz@example.com\">foo.bar+baz@example.com</a>. now</p>\r\n"},
      {"after emphasis", "**a_b@x.org**\n", "<p><strong><a href=\"mailto:a_b@x.org\">a_b@x.org</a></strong></p>\r\n"},
      {"a link's text stays a link", "[me@x.com](mailto:me@x.com)\n",
       "<p><a href=\"mailto:me@x.com\">me@x.com</a></p>\r\n"},
      {"a bracketed autolink as before", "<me@x.com>\n", "<p><a href=\"mailto:me@x.com\">me@x.com</a></p>\r\n"},
      {"ends in a hyphen", "a.b-c_d@a.b-\n", "<p>a.b-c_d@a.b-</p>\r\n"},
      {"ends in a digit", "x@y.c0\n", "<p>x@y.c0</p>\r\n"},
      {"no full stop", "x@localhost\n", "<p>x@localhost</p>\r\n"},
      {"after a slash", "x/y@z.com\n", "<p>x/y@z.com</p>\r\n"},
      {"no local part", "@x.com\n", "<p>@x.com</p>\r\n"},
  });
}

}  // namespace
}  // namespace pevrana::testing
