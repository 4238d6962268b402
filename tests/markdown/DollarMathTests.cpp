/*
 * Checks how dollar formulas convert: inline ones become a code span between literal dollar signs,
 * and a display formula that makes up a whole paragraph becomes a code block of class
 * language-math. The table cases go through ExpectHtml, which gives each its own converter, while
 * the setting test configures a converter first and passes it in. Expected HTML has CR LF line
 * ends although the input has LF alone.
 */
#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// Shared by both display spellings, so the line ends next to the $$ marks must leave no trace in
// the block.
constexpr std::string_view MathBlock = "<pre><code class=\"language-math\">x = \\frac{1}{2}\r\n</code></pre>\r\n";

TEST(DollarMath, IsWrittenAsTheCodeSpanAndCodeBlockFormulas) {
  // In the last case the dollar after x is followed by 5 and cannot close, and the next one has a
  // space before it, so the formula runs to the dollar after y and holds "x$5 and $y".
  ExpectHtml({
      {"inline", "E=$mc^2$ ok\n", "<p>E=$<code>mc^2</code>$ ok</p>\r\n"},
      {"not Markdown inside", "$a*b*c_d_$\n", "<p>$<code>a*b*c_d_</code>$</p>\r\n"},
      {"HTML inside is text", "$<b>&amp;$\n", "<p>$<code>&lt;b&gt;&amp;amp;</code>$</p>\r\n"},
      {"a line end inside", "$a\nb$\n", "<p>$<code>a b</code>$</p>\r\n"},
      {"a code span inside is passed over", "$a `b$` c$\n", "<p>$<code>a `b$` c</code>$</p>\r\n"},
      {"emphasis passes over a formula", "*a $b*c$ d*\n", "<p><em>a $<code>b*c</code>$ d</em></p>\r\n"},
      {"display alone", "$$\nx = \\frac{1}{2}\n$$\n", MathBlock},
      {"display on one line", "$$x = \\frac{1}{2}$$\n", MathBlock},
      {"display within text", "a $$x$$ b\n", "<p>a $<code>x</code>$ b</p>\r\n"},
      {"in a list item", "- $x$\n", "<ul>\r\n<li>$<code>x</code>$</li>\r\n</ul>\r\n"},
      {"the closer skips one before a digit", "$x$5 and $y$.\n", "<p>$<code>x$5 and $y</code>$.</p>\r\n"},
  });
}

TEST(DollarMath, NearMissesStayText) {
  // A rejected opener stays as literal text. In the unclosed display the empty line splits the
  // input into two paragraphs, so the two $$ never meet.
  ExpectHtml({
      {"prices", "$5 and $10\n", "<p>$5 and $10</p>\r\n"},
      {"space after the opener", "$ x$\n", "<p>$ x$</p>\r\n"},
      {"space before the closer", "$x $\n", "<p>$x $</p>\r\n"},
      {"escaped dollars", "\\$x\\$ and \\$$y$\n", "<p>$x$ and $$<code>y</code>$</p>\r\n"},
      {"inside a code span", "`$x$`\n", "<p><code>$x$</code></p>\r\n"},
      {"inside a code block", "```\n$x$\n```\n", "<pre><code>$x$\r\n</code></pre>\r\n"},
      {"the code span form stays", "$`a^2`$\n", "<p>$<code>a^2</code>$</p>\r\n"},
      {"three dollars", "$$$x$$$\n", "<p>$$$x$$$</p>\r\n"},
      {"empty display", "$$ $$\n", "<p>$$ $$</p>\r\n"},
      {"unclosed display", "$$\nx\n\ny\n$$\n", "<p>$$\r\nx</p>\r\n<p>y\r\n$$</p>\r\n"},
  });
}

TEST(DollarMath, TheSettingTurnsItOff) {
  TMarkdownConverter converter;
  TExtensions extensions;
  extensions.DollarMath = false;
  converter.SetExtensions(extensions);
  EXPECT_EQ(ToHtml(converter, "$x$ and\n$$y$$\n"), "<p>$x$ and\r\n$$y$$</p>\r\n");
}

TEST(DollarMath, ManyUnclosedOpenersStayText) {
  // Each opener's search for a closer ends where an earlier one failed.
  const std::string text = Repeat("$a ", 20000);
  // The text is 60,000 units long; the paragraph loses its last one, the space that ends the final
  // piece.
  EXPECT_EQ(ToHtml(text), "<p>" + text.substr(0, text.size() - 1) + "</p>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
