// Bullet and ordered lists: collection, items, nesting, loose lists and task items.
#include "MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// A list goes on only while the bullet character or the delimiter after the number stays the same,
// so "- a" and "+ b" make two lists. The first item alone sets the start number: "007." gives
// start="7", and a start of 1 is not written at all.
TEST(MarkdownLists, ItemsAndBoundaries) {
  // A marker without text is treated by what follows it: at the end of the list the empty item is
  // dropped, but an indented line below becomes its content. A line of three stars after star
  // items is a break, not another item.
  ExpectHtml({
      {"tight bullet list", "- a\n- b", "<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n"},
      {"other bullet starts a new list", "- a\n+ b", "<ul>\r\n<li>a</li>\r\n</ul>\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n"},
      {"other delimiter starts a new list", "1. a\n1) b",
       "<ol>\r\n<li>a</li>\r\n</ol>\r\n<ol>\r\n<li>b</li>\r\n</ol>\r\n"},
      {"start number", "3. a\n4. b", "<ol start=\"3\">\r\n<li>a</li>\r\n<li>b</li>\r\n</ol>\r\n"},
      {"leading zeros dropped from the start", "007. a", "<ol start=\"7\">\r\n<li>a</li>\r\n</ol>\r\n"},
      {"later numbers are ignored", "1. a\n5. b\n2. c", "<ol>\r\n<li>a</li>\r\n<li>b</li>\r\n<li>c</li>\r\n</ol>\r\n"},
      {"lazy continuation", "- a\nb", "<ul>\r\n<li>a\r\nb</li>\r\n</ul>\r\n"},
      {"less indented line after an empty line ends the list", "- a\n\nb",
       "<ul>\r\n<li>a</li>\r\n</ul>\r\n<p>b</p>\r\n"},
      {"thematic break of the bullet ends the list", "* a\n* b\n***",
       "<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n<hr />\r\n"},
      {"quote line ends the list", "- a\n> b",
       "<ul>\r\n<li>a</li>\r\n</ul>\r\n<blockquote>\r\n<p>b</p>\r\n</blockquote>\r\n"},
      {"bullet line ends an ordered list", "1. a\n- b", "<ol>\r\n<li>a</li>\r\n</ol>\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n"},
      {"empty last item is dropped", "- a\n-", "<ul>\r\n<li>a</li>\r\n</ul>\r\n"},
      {"bullet alone takes the indented line below", "-\n  foo\n- bar",
       "<ul>\r\n<li>foo</li>\r\n<li>bar</li>\r\n</ul>\r\n"},
      {"ordered marker alone takes the indented line below", "1.\n   foo", "<ol>\r\n<li>foo</li>\r\n</ol>\r\n"},
      {"item interrupts a paragraph", "a\n- b", "<p>a</p>\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n"},
      {"bullet without a space is text", "-a", "<p>-a</p>\r\n"},
  });
}

// A line belongs to an item when it is indented to the column where the item's content starts: two
// for "- a", three for "1. a". That is why the nested ordered list needs one space more than the
// nested bullet list.
TEST(MarkdownLists, NestingAndContent) {
  // The code case has six spaces after the bullet. One belongs to the marker, four make the rest
  // indented code, and the sixth stays in the output as the leading space of " code".
  ExpectHtml({
      {"nested bullet list", "- a\n  - b\n- c",
       "<ul>\r\n<li>a\r\n<ul>\r\n<li>b</li>\r\n</ul>\r\n</li>\r\n<li>c</li>\r\n</ul>\r\n"},
      {"nested ordered list", "1. a\n   1. b",
       "<ol>\r\n<li>a\r\n<ol>\r\n<li>b</li>\r\n</ol>\r\n</li>\r\n</ol>\r\n"},
      {"five spaces after the bullet start indented code", "-      code",
       "<ul>\r\n<li>\r\n<pre><code> code\r\n</code></pre>\r\n</li>\r\n</ul>\r\n"},
      {"quote inside an item", "- > q",
       "<ul>\r\n<li>\r\n<blockquote>\r\n<p>q</p>\r\n</blockquote>\r\n</li>\r\n</ul>\r\n"},
      {"fenced code inside an item", "- a\n  ```\n  x\n  ```",
       "<ul>\r\n<li>a\r\n<pre><code>x\r\n</code></pre>\r\n</li>\r\n</ul>\r\n"},
      {"continuation paragraph makes the list loose", "- a\n\n  b",
       "<ul>\r\n<li>\r\n<p>a</p>\r\n<p>b</p>\r\n</li>\r\n</ul>\r\n"},
  });
}

// Looseness is a property of the whole list: a single empty line before c also wraps a and b in
// paragraphs, though nothing separates those two.
TEST(MarkdownLists, LooseAndTaskItems) {
  // For "- a" the content column is 2, so a line of two spaces counts as empty and loosens the
  // list, while three spaces leave it tight. In a loose list the checkbox goes inside the item's
  // paragraph, and the class stays on the list item.
  ExpectHtml({
      {"empty line between items makes every item a paragraph", "- a\n- b\n\n- c",
       "<ul>\r\n<li>\r\n<p>a</p>\r\n</li>\r\n<li>\r\n<p>b</p>\r\n</li>\r\n<li>\r\n<p>c</p>\r\n</li>\r\n</ul>\r\n"},
      {"spaces up to the content column count as an empty line", "- a\n  \n- b",
       "<ul>\r\n<li>\r\n<p>a</p>\r\n</li>\r\n<li>\r\n<p>b</p>\r\n</li>\r\n</ul>\r\n"},
      {"deeper spaces are a blank line and keep the list tight", "- a\n   \n- b",
       "<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n"},
      {"unchecked and checked boxes", "- [ ] a\n- [x] b\n- [X] c",
       "<ul>\r\n<li class=\"task-list-item\"><input type=\"checkbox\"> a</li>\r\n"
       "<li class=\"task-list-item\"><input type=\"checkbox\" checked=\"\"> b</li>\r\n"
       "<li class=\"task-list-item\"><input type=\"checkbox\" checked=\"\"> c</li>\r\n</ul>\r\n"},
      {"box without text is no task", "- [ ]", "<ul>\r\n<li>[ ]</li>\r\n</ul>\r\n"},
      {"task item in a loose list", "1. [x] a\n\n2. b",
       "<ol>\r\n<li class=\"task-list-item\">\r\n<p><input type=\"checkbox\" checked=\"\"> a</p>\r\n</li>\r\n"
       "<li>\r\n<p>b</p>\r\n</li>\r\n</ol>\r\n"},
  });
}

// An item's line of more than a short word is read where the document has it, until a second
// line joins it: the forms that rewrite or extend the text must see it there too.
TEST(MarkdownLists, ItemLinesOfSeveralWords) {
  // The indentation of the dashes matters: at the content column they underline the item's text
  // and make it a heading inside the item. In the quoted case columns count from after the "> "
  // prefix, so ">   - a nested item here" has two spaces left and nests under the first item.
  ExpectHtml({
      {"task boxes", "- [x] a finished task\n- [ ] an open task\n  - [x] a nested task",
       "<ul>\r\n<li class=\"task-list-item\"><input type=\"checkbox\" checked=\"\"> a finished task</li>\r\n"
       "<li class=\"task-list-item\"><input type=\"checkbox\"> an open task\r\n<ul>\r\n"
       "<li class=\"task-list-item\"><input type=\"checkbox\" checked=\"\"> a nested task</li>\r\n</ul>\r\n"
       "</li>\r\n</ul>\r\n"},
      {"lazy line joins the item's line", "- a first long line\nlazy continuation",
       "<ul>\r\n<li>a first long line\r\nlazy continuation</li>\r\n</ul>\r\n"},
      {"underline makes the item's line a heading", "- a heading in an item\n  ---",
       "<ul>\r\n<li><h2>a heading in an item</h2>\r\n</li>\r\n</ul>\r\n"},
      {"escapes, references and a link", "- \\* &amp; and [a link](/u \"t\")",
       "<ul>\r\n<li>* &amp; and <a href=\"/u\" title=\"t\">a link</a></li>\r\n</ul>\r\n"},
      {"quoted nested items", "> - a quoted item\n>   - a nested item here",
       "<blockquote>\r\n<ul>\r\n<li>a quoted item\r\n<ul>\r\n<li>a nested item here</li>\r\n</ul>\r\n"
       "</li>\r\n</ul>\r\n</blockquote>\r\n"},
  });
}

}  // namespace
}  // namespace pevrana::testing
