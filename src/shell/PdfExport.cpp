// The page exporter's PDF file and print dialog: a WebKit print operation with the header and
// footer stamped on the finished pages.
#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>

#include "settings/AppSettings.h"
#include "shell/CallbackData.h"
#include "shell/CustomBrowser.h"
#include "shell/GLibOwnership.h"
#include "shell/PageExporter.h"
#include "shell/TextFormat.h"
#include "shell/pdf/PdfHeaderFooter.h"
#include "shell/pdf/PdfNavigation.h"
#include "shell/pdf/TextMapping.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// Page margins of the PDF, in millimetres: room for the header and footer bands.
constexpr double PdfMargin = 10.0;
// The date of printing as the browser's own header shows it.
constexpr const char* PrintDateFormat = "%Y/%m/%d %H:%M";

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

std::string PrintDate() {
  const TOwned<GDateTime, g_date_time_unref> now(g_date_time_new_now_local());
  if (!now) return {};
  const TGCharPtr date(g_date_time_format(now.get(), PrintDateFormat));
  return date ? date.get() : std::string();
}

std::string CannotWrite(const std::string& Target, const std::string& Reason) {
  return "Cannot write \"" + Target + "\": " + Reason;
}

// A print operation in progress: what its signals need.
struct TPrintJob {
  std::weak_ptr<int> Alive;
  std::string Target;  // the PDF to make; empty for the print dialog
  std::string Temp;
  PdfHeaderFooter Texts;
  // The page's places and links, listed before printing, and the document's headings.
  TPrintMarks Marks;
  std::vector<TOutlineHeading> Headings;
  TPdfDescription Description;
  std::string Error;
  TExportDone Done;
};

void PrintFailed(WebKitPrintOperation*, GError* Error, gpointer Data) {
  auto* job = static_cast<TPrintJob*>(Data);
  job->Error = Error != nullptr && Error->message != nullptr ? Error->message : "unknown error";
}

// The error of a finished PDF job, after stamping its header and footer and mending the map
// from glyphs back to the text, so that the PDF can be searched and copied from.
std::string FinishPdf(const TPrintJob& Job) {
  std::error_code ignored;
  if (!Job.Error.empty()) return CannotWrite(Job.Target, Job.Error);
  if (!fs::is_regular_file(Job.Temp, ignored)) return CannotWrite(Job.Target, "the printer wrote no file");
  try {
    RepairPdfTextMapping(Job.Temp);
    AddPdfNavigation(Job.Temp, Job.Marks, Job.Headings, Job.Description);
    StampHeaderFooter(Job.Temp, Job.Target, Job.Texts);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return {};
}

void PrintFinished(WebKitPrintOperation* Operation, gpointer Data) {
  const std::unique_ptr<TPrintJob> job = TakeFromCallback<TPrintJob>(Data);
  g_signal_handlers_disconnect_by_data(Operation, Data);
  std::string error = job->Error;
  if (!job->Target.empty()) {
    error = FinishPdf(*job);
    std::error_code ignored;
    fs::remove(job->Temp, ignored);
  }
  g_object_unref(Operation);  // the emission holds its own reference until it returns
  if (!job->Alive.expired() && job->Done && (!error.empty() || !job->Target.empty())) {
    job->Done(error);
  }
}

// Connects the job to the operation's signals; the job is freed when it finishes.
void WatchPrint(WebKitPrintOperation* Operation, std::unique_ptr<TPrintJob> Job) {
  gpointer data = ReleaseToCallback(std::move(Job));
  g_signal_connect(Operation, "failed", G_CALLBACK(PrintFailed), data);
  g_signal_connect(Operation, "finished", G_CALLBACK(PrintFinished), data);
}

// A new temporary PDF file's path, or the empty text with the reason in Reason.
std::string MakeTempPdf(std::string& Reason) {
  gchar* raw = nullptr;
  TGErrorOut error;
  const int handle = g_file_open_tmp("pevrana-XXXXXX.pdf", &raw, error.Out());
  const TGCharPtr path(raw);
  if (handle < 0) {
    Reason = error.Message("no temporary file");
    return {};
  }
  g_close(handle, nullptr);
  return path.get();
}

void SetUpPdfPrint(WebKitPrintOperation* Operation, const std::string& Printer,
                   const std::string& OutputFile, GtkPageOrientation Orientation) {
  const TGObjectRef<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.Object, Printer.c_str());
  gtk_print_settings_set(settings.Object, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.Object, GTK_PRINT_SETTINGS_OUTPUT_URI,
                         TGCharPtr(g_filename_to_uri(OutputFile.c_str(), nullptr, nullptr)).get());
  gtk_print_settings_set_orientation(settings.Object, Orientation);
  const TGObjectRef<GtkPageSetup> page(gtk_page_setup_new());
  gtk_page_setup_set_orientation(page.Object, Orientation);
  gtk_page_setup_set_top_margin(page.Object, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page.Object, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page.Object, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page.Object, PdfMargin, GTK_UNIT_MM);
  webkit_print_operation_set_print_settings(Operation, settings.Object);
  webkit_print_operation_set_page_setup(Operation, page.Object);
}

}  // namespace

TPageExporter::TPageExporter(TCustomBrowser& Browser, const TAppSettings& Settings, TLaunchUri Launch)
    : FBrowser(Browser), FSettings(Settings), FLaunch(std::move(Launch)) {}

TPageExporter::~TPageExporter() = default;

void TPageExporter::SavePdf(const std::string& Target, const std::string& DocumentFile, const std::string& DocumentTitle,
                            std::vector<TOutlineHeading> Headings, TExportDone Done) {
  const std::string printer = FindFilePrinter();
  if (printer.empty()) {
    Done(CannotWrite(Target, "no printer that writes PDF files is available"));
    return;
  }
  auto job = std::make_unique<TPrintJob>();
  job->Alive = FAlive;
  job->Target = Target;
  job->Done = std::move(Done);
  job->Texts = MakePdfHeaderFooter(FSettings.GetPrintPDFHeaderFooter(), FSettings.GetPDFHeaderType(),
                                   FSettings.GetPDFHeaderString(), FSettings.GetPDFFooterType(),
                                   FSettings.GetPDFFooterString(), FileNameOf(DocumentFile));
  // A document's own title heads its pages in place of the file name.
  if (job->Texts.Print && FSettings.GetPDFHeaderType() == 0 && !DocumentTitle.empty()) job->Texts.Title = DocumentTitle;
  job->Texts.Date = PrintDate();
  job->Description.Title = !DocumentTitle.empty() ? DocumentTitle
                           : !Headings.empty()    ? Headings.front().Title
                                                  : FileNameOf(DocumentFile);
  job->Description.Creator = "Pevrana";
  job->Description.CreationDate = PdfDateNow();
  job->Headings = std::move(Headings);
  std::string reason;
  job->Temp = MakeTempPdf(reason);
  if (job->Temp.empty()) {
    job->Done(CannotWrite(Target, reason));
    return;
  }
  // The page lists its places and links as laid out now, just before it is printed.
  const std::string script = std::string("window.pevranaPrintMarks ? window.pevranaPrintMarks(") +
                             (FSettings.GetPrintInDarkDesign() ? "true" : "false") + ") : null";
  std::shared_ptr<TPrintJob> pending(std::move(job));
  FBrowser.EvaluateViewerScript(script, [this, pending, printer](std::optional<std::string> Json, std::string) {
    if (pending->Alive.expired()) {
      std::error_code ignored;
      fs::remove(pending->Temp, ignored);
      return;
    }
    if (Json) pending->Marks = ParsePrintMarks(*Json);
    pending->Description.Language = pending->Marks.Language;
    auto ready = std::make_unique<TPrintJob>(std::move(*pending));
    webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(FBrowser.View()), TRUE);
    WebKitPrintOperation* operation = webkit_print_operation_new(FBrowser.View());
    SetUpPdfPrint(operation, printer, ready->Temp,
                  FSettings.GetPDFOrientation() != 0 ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                     : GTK_PAGE_ORIENTATION_PORTRAIT);
    WatchPrint(operation, std::move(ready));
    webkit_print_operation_print(operation);
  });
}

void TPageExporter::Print(Gtk::Window& Parent, TExportDone Failed) {
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(FBrowser.View()), TRUE);
  WebKitPrintOperation* operation = webkit_print_operation_new(FBrowser.View());
  auto job = std::make_unique<TPrintJob>();
  job->Alive = FAlive;
  job->Done = std::move(Failed);
  TPrintJob* data = job.get();
  WatchPrint(operation, std::move(job));
  if (webkit_print_operation_run_dialog(operation, Parent.gobj()) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    PrintFinished(operation, data);
  }
}

}  // namespace pevrana
