// Formulas between dollar signs: "$...$" inline and "$$...$$" for display. An opening "$" comes
// before a character that is not white space, a closing one after such a character and not
// before a digit ("$5 and $10" holds no formula); "\$" is a dollar sign. What stands between is
// not Markdown. They are written as a code span between dollar signs, and a paragraph that is one
// display formula as a code block of the language "math", which the page sets.
#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

namespace {

bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\0'; }
bool IsAsciiDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// A processed node of plain text (encoded by the writer).
std::unique_ptr<TWikiNode> PlainNode(TNodeType type, std::u16string_view text) {
  auto node = std::make_unique<TWikiNode>(type);
  node->SetProcessed(true);
  node->SetPlainValue(std::u16string(text));
  return node;
}

// The formula's source with each line end as one space, as in a code span.
std::u16string OnOneLine(std::u16string_view text) {
  std::u16string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    line += text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i];
  }
  return line;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

int TMarkdownConverter::FindDollarClose(TInlineScan& scan, int from, bool display) {
  markdown::TCloseSearch& memo = display ? scan.DisplayMathClose : scan.InlineMathClose;
  if (from >= memo.FailFrom) return 0;
  if (memo.LastFrom > 0 && from >= memo.LastFrom && from <= memo.LastClose) return memo.LastClose;
  const std::u16string_view source = scan.View();
  for (int p = from;; ++p) {
    const char16_t c = markdown::NextUnescaped(source, p);
    if (c == u'\0' && p > scan.Length) {
      memo.FailFrom = from;
      return 0;
    }
    if (c == u'`') {
      // A code span is passed over whole; a run that opens none is text.
      const int run = CountRun(source, u'`', p);
      const int end = FindCodeSpanEnd(scan, p + run, run);
      p = (end != 0 ? end : p) + run - 1;
      continue;
    }
    if (c != u'$') continue;
    const bool closes = display ? scan.At(p + 1) == u'$'
                                : !IsBlank(scan.At(p - 1)) && scan.At(p - 1) != u'$' && scan.At(p + 1) != u'$' &&
                                      !IsAsciiDigit(scan.At(p + 1));
    if (closes) {
      memo.LastFrom = from;
      memo.LastClose = p;
      return p;
    }
    if (display && scan.At(p + 1) == u'$') ++p;
  }
}

int TMarkdownConverter::FormulaAt(TInlineScan& scan, int pos, int& run) const {
  run = CountRun(scan.View(), u'$', pos);
  if (!FExtensions.DollarMath || run > 2) return 0;
  const bool display = run == 2;
  // "$`...`$" is the code span form of a formula, which the page reads as it is.
  if (scan.At(pos + run) == u'`' || (!display && IsBlank(scan.At(pos + 1)))) {
    run = 1;
    return 0;
  }
  const int close = FindDollarClose(scan, pos + run, display);
  if (close == 0 || (display && Trimmed(scan.Slice(pos + run, close - 1)).empty())) return 0;
  return close;
}

int TMarkdownConverter::SkipFormula(TInlineScan& scan, int pos) const {
  int run = 1;
  const int close = FormulaAt(scan, pos, run);
  return close != 0 ? close + run : pos + run;
}

bool TMarkdownConverter::ParseDollarMath(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  int run = 1;
  const int close = FormulaAt(scan, pos, run);
  if (close == 0) {
    scan.Pos += run - 1;  // the loop passes over the rest of the run
    return false;
  }
  const bool display = run == 2;
  const std::u16string_view source = scan.Slice(pos + run, close - 1);
  const int last = close + run - 1;
  // A paragraph that is one display formula is a block of it.
  if (display && node.NodeType() == TNodeType::Paragraph && FInlineDepth <= 1 && scan.Consumed == 0 &&
      Trimmed(scan.Slice(1, pos - 1)).empty() && Trimmed(scan.Slice(last + 1, scan.Length)).empty()) {
    node.SetNodeType(TNodeType::PreformattedText);
    auto code = PlainNode(TNodeType::Code, std::u16string(Trimmed(source)) + u"\r\n");
    code->SetAttribute(u"class", u"language-math");
    node.AddChild(std::move(code));
    scan.Consumed = scan.Length;
    scan.Pos = scan.Length + 1;
    return true;
  }
  auto formula = std::make_unique<TWikiNode>(TNodeType::Text);
  formula->SetProcessed(true);
  formula->AddChild(PlainNode(TNodeType::Text, u"$"));
  formula->AddChild(PlainNode(TNodeType::Code, OnOneLine(display ? Trimmed(source) : source)));
  formula->AddChild(PlainNode(TNodeType::Text, u"$"));
  EmitConstruct(scan, node, std::move(formula), last);
  return true;
}

}  // namespace pevrana
