// Saving the page as PDF or PNG, printing it, and showing the document in the file manager.
#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "shell/CallbackData.h"
#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "settings/AppSettings.h"
#include "shell/FileChangeNotification.h"
#include "shell/Main.h"
#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// The highest page part taken in one snapshot; one snapshot of the whole document fails above
// roughly 32,000 pixels of height.
constexpr int SnapshotLimit = 16000;

// Page margins of the PDF, in millimetres: room for the header and footer bands.
constexpr double PdfMargin = 10.0;

std::string FormatNumber(std::string Format, int Number) {
  const size_t at = Format.find("%d");
  if (at != std::string::npos) Format.replace(at, 2, std::to_string(Number));
  return Format;
}

std::string FileNameOf(const std::string& Path) {
  return Path.empty() ? std::string() : fs::path(Path).filename().string();
}

// The name of the printer that writes to a file. Its name is translated, so it is found by its
// kind: the virtual printer of GTK's file back end. Empty when there is none.
std::string FindFilePrinter() {
  static std::string name;
  if (!name.empty()) return name;
  gtk_enumerate_printers(
      [](GtkPrinter* Printer, gpointer Data) -> gboolean {
        GtkPrintBackend* backend = gtk_printer_get_backend(Printer);
        if (gtk_printer_is_virtual(Printer) && gtk_printer_accepts_pdf(Printer) &&
            backend != nullptr &&
            g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") == 0) {
          *static_cast<std::string*>(Data) = gtk_printer_get_name(Printer);
          return TRUE;
        }
        return FALSE;
      },
      &name, nullptr, TRUE);
  return name;
}

// A PDF export in progress: what the print operation's signals need.
struct PdfJob {
  std::weak_ptr<int> Alive;
  std::string Target;
  std::string Temp;
  PdfHeaderFooter Texts;
  std::string Error;
  TfrmMain::TExportDone Done;
};

void PdfFailed(WebKitPrintOperation*, GError* Error, gpointer Data) {
  auto* job = static_cast<PdfJob*>(Data);
  job->Error = Error != nullptr && Error->message != nullptr ? Error->message : "unknown error";
}

void PdfFinished(WebKitPrintOperation* Operation, gpointer Data) {
  std::unique_ptr<PdfJob> job(static_cast<PdfJob*>(Data));
  g_signal_handlers_disconnect_by_data(Operation, Data);
  std::string error = job->Error;
  std::error_code ignored;
  if (error.empty() && !fs::is_regular_file(job->Temp, ignored)) {
    error = "the printer wrote no file";
  }
  if (error.empty()) {
    try {
      StampHeaderFooter(job->Temp, job->Target, job->Texts);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  } else {
    error = "Cannot write \"" + job->Target + "\": " + error;
  }
  fs::remove(job->Temp, ignored);
  g_object_unref(Operation);  // the emission holds its own reference until it returns
  if (!job->Alive.expired() && job->Done) job->Done(error);
}

}  // namespace

struct TfrmMain::PngJob {
  std::weak_ptr<int> Alive;
  TfrmMain* Window = nullptr;
  std::string Target;
  TfrmMain::TExportDone Done;
  int Width = 0;
  int Height = 0;
  int Next = 0;   // the first row of the page not yet captured
  int Scale = 1;  // image pixels per page pixel (the screen's scale factor for the tiles)
  GdkPixbuf* Image = nullptr;
  ~PngJob() {
    if (Image != nullptr) g_object_unref(Image);
  }
};

namespace {

using PngJob = TfrmMain::PngJob;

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

// Copies the part of Surface that shows page rows [From, To) to the job's image; the surface
// shows the page from row Top on. Rows are page pixels; the surface and the image have Scale
// image pixels for each.
// The image of a finished snapshot, or nullptr with the reason in Reason.
cairo_surface_t* FinishSnapshot(GObject* View, GAsyncResult* Result, std::string& Reason) {
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(View), Result, &error);
  if (surface == nullptr) {
    Reason = error != nullptr ? error->message : "the browser gave no image";
    if (error != nullptr) g_error_free(error);
  }
  return surface;
}

bool CopyRows(PngJob& Job, cairo_surface_t* Surface, int Top, int From, int To) {
  const int scale = Job.Scale;
  const int width = cairo_image_surface_get_width(Surface);
  const int height = cairo_image_surface_get_height(Surface) / scale;
  const int columns = std::min(width, Job.Width * scale);
  const int first = From - Top;
  const int rows = std::min(To, Top + height) - From;
  if (columns <= 0 || first < 0 || rows <= 0) return false;
  GdkPixbuf* part = gdk_pixbuf_get_from_surface(Surface, 0, first * scale, columns, rows * scale);
  if (part == nullptr) return false;
  gdk_pixbuf_copy_area(part, 0, 0, columns, rows * scale, Job.Image, 0, From * scale);
  g_object_unref(part);
  Job.Next = From + rows;
  return true;
}

}  // namespace

// --- PDF ---

void TfrmMain::actSavePDFExecute() {
  Gtk::FileChooserDialog dialog(*this, GetCaption("Main.Menu.File.SaveAsPDF.Hint", "PDFとして保存"),
                                Gtk::FILE_CHOOSER_ACTION_SAVE);
  const std::string target =
      ChooseExportFile(dialog, "pdf", GetCaption("Dialog.SavePDF.Filter", "PDFファイル|*.pdf"));
  if (target.empty()) return;
  SavePdf(target, [this](const std::string& Error) {
    if (!Error.empty()) ShowError(Error);
  });
}

void TfrmMain::SavePdf(const std::string& Target, TExportDone Done) {
  const std::string printer = FindFilePrinter();
  if (printer.empty()) {
    Done("Cannot write \"" + Target + "\": no printer that writes PDF files is available");
    return;
  }
  auto job = std::make_unique<PdfJob>();
  job->Alive = FExportAlive;
  job->Target = Target;
  job->Done = std::move(Done);
  job->Texts =
      MakePdfHeaderFooter(FSettings->GetPrintPDFHeaderFooter(), FSettings->GetPDFHeaderType(),
                          FSettings->GetPDFHeaderString(), FSettings->GetPDFFooterType(),
                          FSettings->GetPDFFooterString(), FileNameOf(FCurrentFile));
  // The date of printing in the header's other corner, as the browser's own header shows it.
  if (GDateTime* now = g_date_time_new_now_local()) {
    gchar* date = g_date_time_format(now, "%Y/%m/%d %H:%M");
    if (date != nullptr) job->Texts.Date = date;
    g_free(date);
    g_date_time_unref(now);
  }
  gchar* temp = nullptr;
  GError* error = nullptr;
  const int handle = g_file_open_tmp("pevrana-XXXXXX.pdf", &temp, &error);
  if (handle < 0) {
    const std::string reason = error != nullptr ? error->message : "no temporary file";
    if (error != nullptr) g_error_free(error);
    job->Done("Cannot write \"" + Target + "\": " + reason);
    return;
  }
  g_close(handle, nullptr);
  job->Temp = temp;
  g_free(temp);

  WebKitSettings* viewSettings = webkit_web_view_get_settings(brwMain->View());
  webkit_settings_set_print_backgrounds(viewSettings, TRUE);

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, printer.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI,
                         Glib::filename_to_uri(job->Temp).c_str());
  const GtkPageOrientation orientation = FSettings->GetPDFOrientation() != 0
                                             ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                             : GTK_PAGE_ORIENTATION_PORTRAIT;
  gtk_print_settings_set_orientation(settings, orientation);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_orientation(page, orientation);
  gtk_page_setup_set_top_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page, PdfMargin, GTK_UNIT_MM);

  WebKitPrintOperation* operation = webkit_print_operation_new(brwMain->View());
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, page);
  g_object_unref(settings);
  g_object_unref(page);
  PdfJob* data = job.release();
  g_signal_connect(operation, "failed", G_CALLBACK(PdfFailed), data);
  g_signal_connect(operation, "finished", G_CALLBACK(PdfFinished), data);
  webkit_print_operation_print(operation);
}

// --- PNG ---

void TfrmMain::actSavePngExecute() {
  Gtk::FileChooserDialog dialog(*this, GetCaption("Main.Menu.File.SaveAsPNG.Hint", "PNGとして保存"),
                                Gtk::FILE_CHOOSER_ACTION_SAVE);
  const std::string target =
      ChooseExportFile(dialog, "png", GetCaption("Dialog.SavePNG.Filter", "PNGファイル|*.png"));
  if (target.empty()) return;
  FPngPath = target;
  SavePng(target, [this](const std::string& Error) {
    if (!Error.empty()) ShowError(Error);
  });
}

void TfrmMain::SavePng(const std::string& Target, TExportDone Done) {
  auto job = std::make_shared<PngJob>();
  job->Alive = FExportAlive;
  job->Window = this;
  job->Target = Target;
  job->Done = std::move(Done);
  brwMain->EvaluateScript(
      "[Math.max(document.documentElement.scrollWidth, document.documentElement.clientWidth),"
      " Math.max(document.documentElement.scrollHeight, document.documentElement.clientHeight)]",
      [job](std::optional<std::string> Json, std::string Error) {
        if (job->Alive.expired()) return;
        const std::vector<long> size = Json ? ParseNumbers(*Json) : std::vector<long>{};
        if (size.size() != 2 || size[0] <= 0 || size[1] <= 0) {
          job->Window->SaveCapturedPng(job, Error.empty() ? "the page has no size" : Error);
          return;
        }
        job->Width = static_cast<int>(size[0]);
        job->Height = static_cast<int>(size[1]);
        if (job->Height <= SnapshotLimit) {
          job->Window->CaptureWholePage(job);
        } else {
          job->Window->CapturePageTiles(job);
        }
      });
}

void TfrmMain::CaptureWholePage(std::shared_ptr<PngJob> Job) {
  gpointer holder = ReleaseToCallback(std::make_unique<std::shared_ptr<PngJob>>(std::move(Job)));
  webkit_web_view_get_snapshot(
      brwMain->View(), WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* View, GAsyncResult* Result, gpointer Data) {
        const std::unique_ptr<std::shared_ptr<PngJob>> job = TakeFromCallback<std::shared_ptr<PngJob>>(Data);
        std::string reason;
        cairo_surface_t* surface = FinishSnapshot(View, Result, reason);
        if ((*job)->Alive.expired()) {
          if (surface != nullptr) cairo_surface_destroy(surface);
          return;
        }
        if (surface != nullptr) {
          (*job)->Width = cairo_image_surface_get_width(surface);
          (*job)->Height = cairo_image_surface_get_height(surface);
          (*job)->Image =
              gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, (*job)->Width, (*job)->Height);
          if ((*job)->Image == nullptr || !CopyRows(**job, surface, 0, 0, (*job)->Height)) {
            reason = "the image could not be made";
          }
          cairo_surface_destroy(surface);
        }
        (*job)->Window->SaveCapturedPng(*job, reason);
      },
      holder);
}

void TfrmMain::CapturePageTiles(std::shared_ptr<PngJob> Job) {
  Job->Scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(brwMain->View())));
  Job->Image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, Job->Width * Job->Scale,
                              Job->Height * Job->Scale);
  if (Job->Image == nullptr) {
    SaveCapturedPng(Job, "the image is too large");
    return;
  }
  // Scroll bars and smooth scrolling stay out of the pictures while they are taken. The rules go
  // in as a constructed style sheet, which the page's security policy does not count as inline.
  brwMain->ExecuteScript(
      "(function(){var s=new CSSStyleSheet();"
      "s.replaceSync('html{scrollbar-width:none !important;scroll-behavior:auto !important}"
      "::-webkit-scrollbar{display:none !important}');"
      "document.adoptedStyleSheets=document.adoptedStyleSheets.concat([s]);"
      "window.__pevranaCapture=s;window.__pevranaScroll=[window.scrollX,window.scrollY];})()");
  CaptureNextTile(std::move(Job));
}

void TfrmMain::CaptureNextTile(std::shared_ptr<PngJob> Job) {
  if (Job->Next >= Job->Height) {
    brwMain->ExecuteScript(
        "(function(){var s=window.__pevranaCapture;document.adoptedStyleSheets="
        "document.adoptedStyleSheets.filter(function(x){return x!==s;});"
        "var p=window.__pevranaScroll||[0,0];window.scrollTo(p[0],p[1]);})()");
    SaveCapturedPng(Job, "");
    return;
  }
  brwMain->EvaluateScript(
      "window.scrollTo({left:0,top:" + std::to_string(Job->Next) +
          ",behavior:'instant'}); [window.scrollY, window.innerHeight]",
      [Job](std::optional<std::string> Json, std::string Error) {
        if (Job->Alive.expired()) return;
        const std::vector<long> place = Json ? ParseNumbers(*Json) : std::vector<long>{};
        if (place.size() != 2 || place[1] <= 0) {
          Job->Window->SaveCapturedPng(Job, Error.empty() ? "the page cannot be scrolled" : Error);
          return;
        }
        const int top = static_cast<int>(place[0]);
        gpointer holder = ReleaseToCallback(std::make_unique<std::pair<std::shared_ptr<PngJob>, int>>(Job, top));
        webkit_web_view_get_snapshot(
            Job->Window->Browser().View(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
            WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* View, GAsyncResult* Result, gpointer Data) {
              const auto tile = TakeFromCallback<std::pair<std::shared_ptr<PngJob>, int>>(Data);
              PngJob& job = *tile->first;
              std::string reason;
              cairo_surface_t* surface = FinishSnapshot(View, Result, reason);
              if (job.Alive.expired()) {
                if (surface != nullptr) cairo_surface_destroy(surface);
                return;
              }
              if (surface != nullptr) {
                if (!CopyRows(job, surface, tile->second, job.Next, job.Height)) {
                  reason = "the page part at " + std::to_string(job.Next) + " could not be taken";
                }
                cairo_surface_destroy(surface);
              }
              if (!reason.empty()) {
                job.Window->SaveCapturedPng(tile->first, reason);
              } else {
                job.Window->CaptureNextTile(tile->first);
              }
            },
            holder);
      });
}

void TfrmMain::SaveCapturedPng(std::shared_ptr<PngJob> Job, const std::string& Error) {
  std::string message;
  if (!Error.empty() || Job->Image == nullptr) {
    // Nothing is written: no file is better than a file with a broken or partial picture.
    message = "Cannot capture the page as an image: " + (Error.empty() ? "no image" : Error);
  } else {
    try {
      WriteFileAtomically(Job->Target, [&Job](const fs::path& Temp) {
        GError* error = nullptr;
        // Low compression: long pages make large pictures, and level 1 saves most of the time.
        if (!gdk_pixbuf_save(Job->Image, Temp.c_str(), "png", &error, "compression", "1",
                             nullptr)) {
          const std::string reason = error != nullptr ? error->message : "unknown error";
          if (error != nullptr) g_error_free(error);
          throw FileWriteError(Job->Target, reason);
        }
      });
    } catch (const std::exception& failure) {
      message = failure.what();
    }
  }
  if (Job->Done) Job->Done(message);
}

// --- Print ---

void TfrmMain::actPrintExecute() {
  struct PrintJob {
    std::weak_ptr<int> Alive;
    TfrmMain* Window;
  };
  WebKitPrintOperation* operation = webkit_print_operation_new(brwMain->View());
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(brwMain->View()), TRUE);
  gpointer job = ReleaseToCallback(std::make_unique<PrintJob>(PrintJob{FExportAlive, this}));
  const auto failed = +[](WebKitPrintOperation*, GError* Error, gpointer Data) {
    auto* job = static_cast<PrintJob*>(Data);
    if (!job->Alive.expired() && Error != nullptr) job->Window->ShowError(Error->message);
  };
  const auto finished = +[](WebKitPrintOperation* Operation, gpointer Data) {
    g_signal_handlers_disconnect_by_data(Operation, Data);
    TakeFromCallback<PrintJob>(Data);
    g_object_unref(Operation);
  };
  g_signal_connect(operation, "failed", G_CALLBACK(failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(finished), job);
  if (webkit_print_operation_run_dialog(operation, GTK_WINDOW(gobj())) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    finished(operation, job);
  }
}

// --- File manager ---

void TfrmMain::actRevealInExplorerExecute() {
  if (FCurrentFile.empty()) return;
  const std::string file = FCurrentFile;
  std::string uri;
  try {
    uri = Glib::filename_to_uri(file);
  } catch (const Glib::Error& error) {
    ShowError(FormatNumber(
        GetCaption("Main.Message.FileCanNotRevealInExplorer", "ファイルを表示できません。[%d]"),
        error.code()));
    return;
  }
  // Only a running session bus is asked; without one, nothing is started to answer.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  const bool bus = (address != nullptr && *address != '\0') ||
                   (runtime != nullptr && fs::exists(fs::path(runtime) / "bus", ignored));
  if (!bus) {
    OpenContainingFolder(file);
    return;
  }
  struct Reveal {
    std::weak_ptr<int> Alive;
    TfrmMain* Window;
    std::string File;
  };
  auto reveal = std::make_unique<Reveal>(Reveal{FExportAlive, this, file});
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri.c_str());
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (connection == nullptr) {
    g_variant_builder_clear(&items);
    OpenContainingFolder(file);
    return;
  }
  g_dbus_connection_call(
      connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        const std::unique_ptr<Reveal> reveal = TakeFromCallback<Reveal>(Data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(Source), Result, &error);
        if (reply != nullptr) g_variant_unref(reply);
        if (error != nullptr) {
          g_error_free(error);
          if (!reveal->Alive.expired()) reveal->Window->OpenContainingFolder(reveal->File);
        }
      },
      ReleaseToCallback(std::move(reveal)));
  g_object_unref(connection);
}

void TfrmMain::OpenContainingFolder(const std::string& FilePath) {
  int result = 0;
  const std::string uri = Glib::filename_to_uri(fs::path(FilePath).parent_path().string());
  if (FOptions.OpenUri) {
    result = FOptions.OpenUri(uri);
  } else {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      result = error != nullptr && error->code != 0 ? error->code : -1;
      if (error != nullptr) g_error_free(error);
    }
  }
  if (result != 0) {
    ShowError(FormatNumber(
        GetCaption("Main.Message.FileCanNotRevealInExplorer", "ファイルを表示できません。[%d]"),
        result));
  }
}

// --- Without a window on the screen ---

namespace {

// Runs the main loop until Done gives true or Seconds have passed; gives Done's last answer.
bool RunUntil(const std::function<bool()>& Done, double Seconds) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(Seconds * 1e6);
  GMainContext* context = g_main_context_default();
  while (!Done()) {
    if (g_get_monotonic_time() > end) return Done();
    g_main_context_iteration(context, TRUE);
  }
  return true;
}

// Wakes the main loop now and then, so that RunUntil sees its time run out.
class Ticker {
 public:
  Ticker()
      : FSource(g_timeout_add(
            50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)) {}
  ~Ticker() { g_source_remove(FSource); }

 private:
  guint FSource;
};

}  // namespace

int TfrmMain::ExportWithoutWindow(const Glib::RefPtr<Gtk::Application>& Application,
                                  const std::string& AppFolder, bool AsPdf,
                                  const std::string& OutPath, const std::string& FilePath,
                                  std::ostream& Errors) {
  bool failed = false;
  TStartOptions options;
  options.AppFolder = AppFolder;
  options.ShowMessage = [&Errors, &failed](bool IsError, const std::string& Text) {
    Errors << Text << "\n";
    failed = failed || IsError;
  };
  options.OpenUri = [](const std::string&) { return 0; };  // nothing leaves the export
  Ticker ticker;
  TfrmMain window(Application, std::move(options));
  failed = false;  // what start-up reported has been written; the document decides from here on
  // The window is laid out at its stored size, as it would be on the screen, but not shown.
  int width = 0, height = 0, minimum = 0, natural = 0;
  window.get_default_size(width, height);
  window.realize();
  window.get_preferred_width(minimum, natural);
  width = std::max(width, minimum);
  window.get_preferred_height_for_width(width, minimum, natural);
  height = std::max(height, minimum);
  Gtk::Allocation area(0, 0, width, height);
  window.size_allocate(area);
  int code = 1;
  try {
    if (!failed) {
      window.LoadPlugins();
      const std::string document =
          FilePath.empty() ? window.FAppFolder + window.GetCaption("File.Readme", "Readme.txt")
                           : FilePath;
      window.OpenFile(document, true);
    }
    // The page has loaded when the view has finished and the page says it is complete.
    bool loaded = false;
    bool asked = false;
    if (!failed) {
      RunUntil(
          [&] {
            if (loaded || failed) return true;
            if (!asked && !window.FBusy && !webkit_web_view_is_loading(window.brwMain->View())) {
              asked = true;
              window.brwMain->EvaluateScript(
                  "document.readyState === 'complete' && !!document.body",
                  [&loaded, &asked](std::optional<std::string> Json, std::string) {
                    loaded = Json && *Json == "true";
                    asked = false;
                  });
            }
            return false;
          },
          120.0);
      if (!loaded && !failed) Errors << "The page of the document did not load in time.\n";
    }
    if (loaded && !failed) {
      std::optional<std::string> result;
      const TExportDone done = [&result](const std::string& Error) { result = Error; };
      const std::string target = fs::absolute(OutPath).string();
      if (AsPdf) {
        window.SavePdf(target, done);
      } else {
        window.SavePng(target, done);
      }
      RunUntil([&result] { return result.has_value(); }, 300.0);
      if (!result) {
        Errors << "The export did not finish in time.\n";
      } else if (!result->empty()) {
        Errors << *result << "\n";
      } else {
        code = 0;
      }
    }
  } catch (const std::exception& error) {
    Errors << error.what() << "\n";
  }
  // The stored settings stay as they were: this window was never the user's.
  window.FClosed = true;
  window.StopWatcher();
  window.FConverter.reset();
  window.FWikiPlugins.reset();
  return code;
}

// --- Dialog ---

std::string TfrmMain::ChooseExportFile(Gtk::FileChooserDialog& Dialog, const std::string& Extension,
                                       const std::string& Filter) {
  Dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  Dialog.add_button("_Save", Gtk::RESPONSE_ACCEPT);
  Dialog.set_do_overwrite_confirmation(true);
  Dialog.set_resizable(true);
  // "Text|pattern|Text|pattern"
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = Filter.find('|', start);
    parts.push_back(
        Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(parts[i]);
    filter->add_pattern(parts[i + 1] == "*.*" ? "*" : parts[i + 1]);
    Dialog.add_filter(filter);
  }
  if (!FCurrentFile.empty()) {
    const fs::path current(FCurrentFile);
    Dialog.set_current_folder(current.parent_path().string());
    Dialog.set_current_name(current.stem().string() + "." + Extension);
  }
  if (RunDialog(Dialog) != Gtk::RESPONSE_ACCEPT) return {};
  std::string file = Dialog.get_filename();
  Dialog.hide();
  if (!file.empty() && fs::path(file).extension().empty()) file += "." + Extension;
  return file;
}

}  // namespace pevrana
