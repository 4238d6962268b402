/*
 * Draws a PDF in memory with cairo and Pango that holds nothing but header and footer texts, one
 * page per given size. DrawHeaderFooterPages first makes each text a single clean line, then sets
 * the size of a page, draws its two lines through PageDrawer and ends the page, in that order.
 * PageDrawer measures the right text first and gives the left one the room that remains. Cairo
 * hands the finished bytes to a callback that appends them to one string, which is complete only
 * after the surface has been finished.
 */
#include "shell/pdf/HeaderFooterPages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>

namespace pevrana {

namespace {

// The deleters let unique_ptr release the C objects on every way out, also when an exception is
// thrown.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* Surface) const { cairo_surface_destroy(Surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* Context) const { cairo_destroy(Context); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* Font) const { pango_font_description_free(Font); }
};
struct LayoutDeleter {
  // A layout is a reference-counted GObject, so the reference is dropped rather than the memory
  // freed.
  void operator()(PangoLayout* Layout) const { g_object_unref(Layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// One line of text: invalid UTF-8 is repaired and line breaks and tabs become blanks.
std::string OneLine(const std::string& Text) {
  char* Valid = g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size()));
  std::string Result(Valid);
  g_free(Valid);
  // Going byte by byte is sound in UTF-8, where the bytes of a multi-byte character are all 0x80
  // or above and cannot equal these control characters.
  for (char& C : Result) {
    if (C == '\r' || C == '\n' || C == '\t' || C == '\v' || C == '\f') C = ' ';
  }
  return Result;
}

// Closure is the string given when the surface was created; it must live until the surface is
// finished.
cairo_status_t AppendToString(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

enum class Edge { Top, Bottom };
enum class Side { Left, Right };

// Borrows the cairo context and the style, so both must outlive the drawing calls.
class PageDrawer {
 public:
  PageDrawer(cairo_t* Context, const PdfHeaderFooterStyle& Style)
      : FContext(Context), FStyle(Style) {
    FFont.reset(pango_font_description_from_string(Style.FontFamily.c_str()));
    // An absolute size is in device units, which are points on a PDF surface, so 8.0 gives 8
    // points whatever the font resolution. Pango counts in 1/PANGO_SCALE of a unit.
    pango_font_description_set_absolute_size(FFont.get(), Style.FontSize * PANGO_SCALE);
    FLanguage = pango_language_from_string(Style.Language.c_str());
  }

  // A layout of one line of Text; when MaxWidth is given, a longer text ends in an ellipsis.
  LayoutPtr MakeLayout(const std::string& Text, double MaxWidth = -1) const {
    LayoutPtr Layout(pango_cairo_create_layout(FContext));
    // The language is set on the context, not the layout, so the layout must be told that its
    // context changed.
    pango_context_set_language(pango_layout_get_context(Layout.get()), FLanguage);
    pango_layout_context_changed(Layout.get());
    pango_layout_set_font_description(Layout.get(), FFont.get());
    pango_layout_set_single_paragraph_mode(Layout.get(), TRUE);
    // Ellipsizing works only with a width set. A negative MaxWidth means no limit.
    if (MaxWidth >= 0) {
      pango_layout_set_width(Layout.get(), static_cast<int>(MaxWidth * PANGO_SCALE));
      pango_layout_set_ellipsize(Layout.get(), PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(Layout.get(), Text.c_str(), static_cast<int>(Text.size()));
    return Layout;
  }

  static double WidthOf(PangoLayout* Layout) {
    PangoRectangle Logical;
    pango_layout_get_extents(Layout, nullptr, &Logical);
    return static_cast<double>(Logical.width) / PANGO_SCALE;
  }

  // Draws Layout at the Left or Right inset of the page, centred in the band at Where.
  void Draw(PangoLayout* Layout, Side Where, Edge Band, const PageSize& Page) const {
    // The logical rectangle follows the font's line height rather than the ink, so texts with and
    // without descenders sit on the same line.
    PangoRectangle Logical;
    pango_layout_get_extents(Layout, nullptr, &Logical);
    double Width = static_cast<double>(Logical.width) / PANGO_SCALE;
    double Height = static_cast<double>(Logical.height) / PANGO_SCALE;
    double X = Where == Side::Left ? FStyle.SideInset : Page.Width - FStyle.SideInset - Width;
    // Y grows downwards from the top of the page. With a height of 842 and a band of 28.35 the
    // bottom band starts at 813.65, and a text 12 high is drawn at 821.825.
    double BandTop = Band == Edge::Top ? 0 : Page.Height - FStyle.BandHeight;
    double Y = BandTop + (FStyle.BandHeight - Height) / 2;
    cairo_move_to(FContext, X, Y);
    pango_cairo_show_layout(FContext, Layout);
  }

  // The texts of one page: Left at the left inset, Right at the right inset; Left gives way to
  // Right when the line is too short for both.
  void DrawLine(const std::string& Left, const std::string& Right, Edge Band,
                const PageSize& Page) const {
    // The least distance between the two texts. On a page 595 wide with insets of 28.35 the room
    // is 538.3; a right text 60 wide takes 72 with the gap and leaves 466.3 for the left.
    static constexpr double Gap = 12;
    double Room = Page.Width - 2 * FStyle.SideInset;
    if (Room <= 0) return;
    double RightWidth = 0;
    if (!Right.empty()) {
      LayoutPtr RightLayout = MakeLayout(Right, Room);
      RightWidth = WidthOf(RightLayout.get()) + Gap;
      Draw(RightLayout.get(), Side::Right, Band, Page);
    }
    double LeftRoom = Room - RightWidth;
    // Less room than about one character drops the left text altogether. This also keeps out a
    // negative width, which MakeLayout would take as no limit.
    if (!Left.empty() && LeftRoom >= FStyle.FontSize) {
      LayoutPtr LeftLayout = MakeLayout(Left, LeftRoom);
      Draw(LeftLayout.get(), Side::Left, Band, Page);
    }
  }

 private:
  cairo_t* FContext;
  const PdfHeaderFooterStyle& FStyle;
  std::unique_ptr<PangoFontDescription, FontDeleter> FFont;
  // Owned by Pango and never freed here.
  PangoLanguage* FLanguage = nullptr;
};

}  // namespace

std::string DrawHeaderFooterPages(const std::vector<PageSize>& Pages, const PdfHeaderFooter& Texts,
                                  const PdfHeaderFooterStyle& Style) {
  // Declared before the surface so that it is destroyed after it, as the surface writes into it.
  std::string Bytes;
  if (Pages.empty()) return Bytes;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> Surface(cairo_pdf_surface_create_for_stream(
      AppendToString, &Bytes, Pages.front().Width, Pages.front().Height));
  std::unique_ptr<cairo_t, ContextDeleter> Context(cairo_create(Surface.get()));
  PageDrawer Drawer(Context.get(), Style);
  const std::string Title = OneLine(Texts.Title);
  const std::string Date = OneLine(Texts.Date);
  const std::string Footer = OneLine(Texts.Footer);
  const std::string Count = std::to_string(Pages.size());
  for (size_t I = 0; I < Pages.size(); ++I) {
    const PageSize& Page = Pages[I];
    // A PDF surface takes a new size only before anything is drawn on the current page. The first
    // page gets its size again, which changes nothing.
    cairo_pdf_surface_set_size(Surface.get(), Page.Width, Page.Height);
    cairo_set_source_rgb(Context.get(), Style.Grey, Style.Grey, Style.Grey);
    Drawer.DrawLine(Title, Date, Edge::Top, Page);
    Drawer.DrawLine(Footer, std::to_string(I + 1) + "/" + Count, Edge::Bottom, Page);
    cairo_show_page(Context.get());
  }
  // A cairo error sticks to the context, so one check after the loop covers all the pages. It must
  // be read before the context is released.
  cairo_status_t Status = cairo_status(Context.get());
  Context.reset();
  // Writes the rest of the PDF into Bytes; errors of that last part show only in the surface's
  // status.
  cairo_surface_finish(Surface.get());
  if (Status == CAIRO_STATUS_SUCCESS) Status = cairo_surface_status(Surface.get());
  if (Status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("drawing the header and footer failed: ") +
                             cairo_status_to_string(Status));
  }
  return Bytes;
}

}  // namespace pevrana
