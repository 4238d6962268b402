// The page exporter's PNG image: one snapshot of a short page, or tiles of a long one joined into
// one picture, written safely.
#include <gdk/gdk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "shell/CallbackData.h"
#include "shell/CustomBrowser.h"
#include "shell/GLibOwnership.h"
#include "shell/PageExporter.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace {

// The highest page part taken in one snapshot; one snapshot of the whole document fails above
// roughly 32,000 pixels of height.
constexpr int SnapshotLimit = 16000;
// Low compression: long pages make large pictures, and level 1 saves most of the time.
constexpr const char* PngCompression = "1";

using TSurface = TOwned<cairo_surface_t, cairo_surface_destroy>;

// The page is marked as exporting while it is captured: its controls (the code blocks' copy
// buttons) are hidden then.
// The root element is read with the prototype's getter, which no named element of the document
// hides.
#define PEVRANA_ROOT \
  "Object.getOwnPropertyDescriptor(Document.prototype,'documentElement').get.call(document)"
constexpr const char* PageSizeScript =
    "(function(){var root=" PEVRANA_ROOT ";root.classList.add('exporting');"
    "return [Math.max(root.scrollWidth, root.clientWidth),"
    " Math.max(root.scrollHeight, root.clientHeight)];})()";
// Scroll bars and smooth scrolling stay out of the pictures while they are taken. The rules go
// in as a constructed style sheet, which the page's security policy does not count as inline.
constexpr const char* HideScrollBarsScript =
    "(function(){var s=new CSSStyleSheet();"
    "s.replaceSync('html{scrollbar-width:none !important;scroll-behavior:auto !important}"
    "::-webkit-scrollbar{display:none !important}');"
    "var a=Object.getOwnPropertyDescriptor(Document.prototype,'adoptedStyleSheets');"
    "a.set.call(document,a.get.call(document).concat([s]));"
    "window.__pevranaCapture=s;window.__pevranaScroll=[window.scrollX,window.scrollY];})()";
constexpr const char* EndExportingScript = PEVRANA_ROOT ".classList.remove('exporting')";
#undef PEVRANA_ROOT
constexpr const char* RestoreScrollBarsScript =
    "(function(){var s=window.__pevranaCapture;"
    "var a=Object.getOwnPropertyDescriptor(Document.prototype,'adoptedStyleSheets');"
    "a.set.call(document,a.get.call(document).filter(function(x){return x!==s;}));"
    "var p=window.__pevranaScroll||[0,0];window.scrollTo(p[0],p[1]);})()";

// The JSON numbers of a text such as "[800,42000,600,0]".
std::vector<long> ParseNumbers(const std::string& Json) {
  std::vector<long> numbers;
  std::string digits;
  for (char c : Json + ",") {
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(static_cast<long>(std::stod(digits)));
      digits.clear();
    }
  }
  return numbers;
}

// The image of a finished snapshot, or none with the reason in Reason.
TSurface FinishSnapshot(GObject* View, GAsyncResult* Result, std::string& Reason) {
  TGErrorOut error;
  TSurface surface(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(View), Result, error.Out()));
  if (!surface) Reason = error.Message("the browser gave no image");
  return surface;
}

}  // namespace

struct TPageExporter::TPngJob {
  std::weak_ptr<int> Alive;
  TPageExporter* Exporter = nullptr;
  std::string Target;
  TExportDone Done;
  int Width = 0;
  int Height = 0;
  int Next = 0;   // the first row of the page not yet captured
  int Scale = 1;  // image pixels per page pixel (the screen's scale factor for the tiles)
  double Zoom = 1.0;  // the reader's zoom of the view, given back when the capture ends
  TGObjectRef<GdkPixbuf> Image{nullptr};

  // Copies the part of Surface that shows page rows [From, To) to the image; the surface shows
  // the page from row Top on. Rows are page pixels; the surface and the image have Scale image
  // pixels for each.
  bool CopyRows(cairo_surface_t* Surface, int Top, int From, int To) {
    const int width = cairo_image_surface_get_width(Surface);
    const int height = cairo_image_surface_get_height(Surface) / Scale;
    const int columns = std::min(width, Width * Scale);
    const int first = From - Top;
    const int rows = std::min(To, Top + height) - From;
    if (columns <= 0 || first < 0 || rows <= 0) return false;
    const TGObjectRef<GdkPixbuf> part(
        gdk_pixbuf_get_from_surface(Surface, 0, first * Scale, columns, rows * Scale));
    if (part.Object == nullptr) return false;
    gdk_pixbuf_copy_area(part.Object, 0, 0, columns, rows * Scale, Image.Object, 0, From * Scale);
    Next = From + rows;
    return true;
  }

  void MakeImage(int ImageWidth, int ImageHeight) {
    Image.Object = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, ImageWidth, ImageHeight);
  }
};

namespace {

using TPngJob = TPageExporter::TPngJob;

// Takes a snapshot of View and hands the job, the image (or none) and the reason to Next.
template <typename TNext>
void Snapshot(WebKitWebView* View, WebKitSnapshotRegion Region, std::shared_ptr<TPngJob> Job,
              TNext Next) {
  struct THolder {
    std::shared_ptr<TPngJob> Job;
    TNext Next;
  };
  webkit_web_view_get_snapshot(
      View, Region, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        const std::unique_ptr<THolder> holder = TakeFromCallback<THolder>(Data);
        std::string reason;
        TSurface surface = FinishSnapshot(Source, Result, reason);
        if (holder->Job->Alive.expired()) return;
        holder->Next(holder->Job, std::move(surface), reason);
      },
      ReleaseToCallback(std::make_unique<THolder>(THolder{std::move(Job), std::move(Next)})));
}

}  // namespace

void TPageExporter::SavePng(const std::string& Target, TExportDone Done) {
  auto job = std::make_shared<TPngJob>();
  job->Alive = FAlive;
  job->Exporter = this;
  job->Target = Target;
  job->Done = std::move(Done);
  // The picture shows the page at its own size, whatever the reader's zoom.
  job->Zoom = webkit_web_view_get_zoom_level(FBrowser.View());
  webkit_web_view_set_zoom_level(FBrowser.View(), 1.0);
  FBrowser.EvaluateScript(PageSizeScript, [job](std::optional<std::string> Json, std::string Error) {
    if (job->Alive.expired()) return;
    const std::vector<long> size = Json ? ParseNumbers(*Json) : std::vector<long>{};
    if (size.size() != 2 || size[0] <= 0 || size[1] <= 0) {
      SaveCapturedPng(job, Error.empty() ? "the page has no size" : Error);
      return;
    }
    job->Width = static_cast<int>(size[0]);
    job->Height = static_cast<int>(size[1]);
    if (job->Height <= SnapshotLimit) {
      job->Exporter->CaptureWholePage(job);
    } else {
      job->Exporter->CapturePageTiles(job);
    }
  });
}

void TPageExporter::CaptureWholePage(std::shared_ptr<TPngJob> Job) {
  Snapshot(FBrowser.View(), WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, std::move(Job),
           [](const std::shared_ptr<TPngJob>& Job, TSurface Surface, std::string Reason) {
             if (Surface) {
               Job->Width = cairo_image_surface_get_width(Surface.get());
               Job->Height = cairo_image_surface_get_height(Surface.get());
               Job->MakeImage(Job->Width, Job->Height);
               if (Job->Image.Object == nullptr || !Job->CopyRows(Surface.get(), 0, 0, Job->Height)) {
                 Reason = "the image could not be made";
               }
             }
             SaveCapturedPng(Job, Reason);
           });
}

void TPageExporter::CapturePageTiles(std::shared_ptr<TPngJob> Job) {
  Job->Scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(FBrowser.View())));
  Job->MakeImage(Job->Width * Job->Scale, Job->Height * Job->Scale);
  if (Job->Image.Object == nullptr) {
    SaveCapturedPng(Job, "the image is too large");
    return;
  }
  FBrowser.ExecuteScript(HideScrollBarsScript);
  CaptureNextTile(std::move(Job));
}

void TPageExporter::CaptureNextTile(std::shared_ptr<TPngJob> Job) {
  if (Job->Next >= Job->Height) {
    FBrowser.ExecuteScript(RestoreScrollBarsScript);
    SaveCapturedPng(Job, "");
    return;
  }
  FBrowser.EvaluateScript(
      "window.scrollTo({left:0,top:" + std::to_string(Job->Next) +
          ",behavior:'instant'}); [window.scrollY, window.innerHeight]",
      [Job](std::optional<std::string> Json, std::string Error) {
        if (Job->Alive.expired()) return;
        const std::vector<long> place = Json ? ParseNumbers(*Json) : std::vector<long>{};
        if (place.size() != 2 || place[1] <= 0) {
          SaveCapturedPng(Job, Error.empty() ? "the page cannot be scrolled" : Error);
          return;
        }
        Job->Exporter->SnapshotTile(Job, static_cast<int>(place[0]));
      });
}

void TPageExporter::SnapshotTile(std::shared_ptr<TPngJob> Job, int Top) {
  Snapshot(FBrowser.View(), WEBKIT_SNAPSHOT_REGION_VISIBLE, std::move(Job),
           [Top](const std::shared_ptr<TPngJob>& Job, TSurface Surface, std::string Reason) {
             if (Surface && !Job->CopyRows(Surface.get(), Top, Job->Next, Job->Height)) {
               Reason = "the page part at " + std::to_string(Job->Next) + " could not be taken";
             }
             if (!Reason.empty()) {
               SaveCapturedPng(Job, Reason);
             } else {
               Job->Exporter->CaptureNextTile(Job);
             }
           });
}

void TPageExporter::SaveCapturedPng(const std::shared_ptr<TPngJob>& Job, const std::string& Error) {
  Job->Exporter->FBrowser.ExecuteScript(EndExportingScript);
  webkit_web_view_set_zoom_level(Job->Exporter->FBrowser.View(), Job->Zoom);
  std::string message;
  if (!Error.empty() || Job->Image.Object == nullptr) {
    // Nothing is written: no file is better than a file with a broken or partial picture.
    message = "Cannot capture the page as an image: " + (Error.empty() ? "no image" : Error);
  } else {
    try {
      WriteFileAtomically(Job->Target, [&Job](const std::filesystem::path& Temp) {
        TGErrorOut error;
        if (!gdk_pixbuf_save(Job->Image.Object, Temp.c_str(), "png", error.Out(), "compression",
                             PngCompression, nullptr)) {
          throw FileWriteError(Job->Target, error.Message("unknown error"));
        }
      });
    } catch (const std::exception& failure) {
      message = failure.what();
    }
  }
  if (Job->Done) Job->Done(message);
}

}  // namespace pevrana
