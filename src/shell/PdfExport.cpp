// The page exporter's PDF file and print dialog: a WebKit print operation with the header and
// footer stamped on the finished pages.
#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>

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
// How many times a PDF is printed at most: again while headings end their pages or tables go on
// to a page without their header (one page more of each table each time).
constexpr int PrintPasses = 24;
constexpr double CssPixelsPerInch = 96.0;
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
  // For printing the PDF again: the view (there while Alive), the printer and the orientation,
  // and how many times it has been printed.
  TCustomBrowser* Browser = nullptr;
  std::string Printer;
  GtkPageOrientation Orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
  int Pass = 0;
  // The rows from which a table already goes on as a table of its own.
  std::set<std::string> SplitRows;
};

void PrintPdf(std::unique_ptr<TPrintJob> Job);

void PrintFailed(WebKitPrintOperation*, GError* Error, gpointer Data) {
  auto* job = static_cast<TPrintJob*>(Data);
  job->Error = Error != nullptr && Error->message != nullptr ? Error->message : "unknown error";
}

// The error of a finished PDF job, after mending the map from glyphs back to the text (so that
// the PDF can be searched and copied from), adding its outline and links and stamping its header
// and footer. When headings ended pages or tables went on to a page without their header, the
// ids of those headings and of the rows beginning the page go to Breaks and Splits instead, for
// printing again.
std::string FinishPdf(TPrintJob& Job, std::vector<std::string>& Breaks, std::vector<std::string>& Splits) {
  std::error_code ignored;
  if (!Job.Error.empty()) return CannotWrite(Job.Target, Job.Error);
  if (!fs::is_regular_file(Job.Temp, ignored)) return CannotWrite(Job.Target, "the printer wrote no file");
  try {
    RepairPdfTextMapping(Job.Temp);
    const TPrintedMarks found = FindPrintMarks(Job.Temp, Job.Marks);
    if (Job.Pass + 1 < PrintPasses) {
      Breaks = HeadingsEndingPages(found.Printed, Job.Marks.Marks, found.Places);
      // A table goes on from one more row each time: where the rest of it breaks is known only
      // once it begins a page of its own.
      std::set<std::string> tables;
      for (const std::string& row : RowsBeginningPages(found.Printed, Job.Marks.Marks, found.Places)) {
        if (Job.SplitRows.count(row) == 0 && tables.insert(row.substr(0, row.find(':'))).second) {
          Splits.push_back(row);
          Job.SplitRows.insert(row);
        }
      }
      if (!Breaks.empty() || !Splits.empty()) return {};
    }
    AddPdfNavigation(Job.Temp, Job.Marks, found.Places, Job.Headings, Job.Description);
    StampHeaderFooter(Job.Temp, Job.Target, Job.Texts);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return {};
}

// Prints the job again after making the headings of the ids Breaks begin a page, and the tables
// go on from the rows Splits as tables of their own that begin a page with the header.
void PrintAgain(std::unique_ptr<TPrintJob> Job, const std::vector<std::string>& Breaks,
                const std::vector<std::string>& Splits) {
  const std::string script = "window.pevranaPrintBreaks ? window.pevranaPrintBreaks(" + nlohmann::json(Breaks).dump() +
                             ", " + nlohmann::json(Splits).dump() + ") : 0";
  TCustomBrowser* browser = Job->Browser;
  auto pending = std::make_shared<std::unique_ptr<TPrintJob>>(std::move(Job));
  browser->EvaluateViewerScript(script, [pending](std::optional<std::string>, std::string) {
    std::unique_ptr<TPrintJob> job = std::move(*pending);
    if (job->Alive.expired()) {
      std::error_code ignored;
      fs::remove(job->Temp, ignored);
      return;
    }
    job->Pass += 1;
    PrintPdf(std::move(job));
  });
}

void PrintFinished(WebKitPrintOperation* Operation, gpointer Data) {
  std::unique_ptr<TPrintJob> job = TakeFromCallback<TPrintJob>(Data);
  g_signal_handlers_disconnect_by_data(Operation, Data);
  g_object_unref(Operation);  // the emission holds its own reference until it returns
  std::string error = job->Error;
  if (!job->Target.empty()) {
    std::vector<std::string> breaks, splits;
    error = FinishPdf(*job, breaks, splits);
    if (error.empty() && (!breaks.empty() || !splits.empty()) && !job->Alive.expired()) {
      PrintAgain(std::move(job), breaks, splits);
      return;
    }
    std::error_code ignored;
    fs::remove(job->Temp, ignored);
    if (!job->Alive.expired() && job->Browser != nullptr) {
      job->Browser->EvaluateViewerScript("window.pevranaPrintDone && window.pevranaPrintDone()",
                                         [](std::optional<std::string>, std::string) {});
    }
  }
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

// A new page setup of the PDF export (the caller owns its reference).
GtkPageSetup* NewPageSetup(GtkPageOrientation Orientation) {
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_orientation(page, Orientation);
  gtk_page_setup_set_top_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page, PdfMargin, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page, PdfMargin, GTK_UNIT_MM);
  return page;
}

// The width of the printed page between its margins, in CSS pixels.
double PrintableWidth(GtkPageOrientation Orientation) {
  const TGObjectRef<GtkPageSetup> page(NewPageSetup(Orientation));
  return gtk_page_setup_get_page_width(page.Object, GTK_UNIT_INCH) * CssPixelsPerInch;
}

void SetUpPdfPrint(WebKitPrintOperation* Operation, const std::string& Printer,
                   const std::string& OutputFile, GtkPageOrientation Orientation) {
  const TGObjectRef<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.Object, Printer.c_str());
  gtk_print_settings_set(settings.Object, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.Object, GTK_PRINT_SETTINGS_OUTPUT_URI,
                         TGCharPtr(g_filename_to_uri(OutputFile.c_str(), nullptr, nullptr)).get());
  gtk_print_settings_set_orientation(settings.Object, Orientation);
  const TGObjectRef<GtkPageSetup> page(NewPageSetup(Orientation));
  webkit_print_operation_set_print_settings(Operation, settings.Object);
  webkit_print_operation_set_page_setup(Operation, page.Object);
}

void PrintPdf(std::unique_ptr<TPrintJob> Job) {
  WebKitWebView* view = Job->Browser->View();
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view), TRUE);
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  SetUpPdfPrint(operation, Job->Printer, Job->Temp, Job->Orientation);
  WatchPrint(operation, std::move(Job));
  webkit_print_operation_print(operation);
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
  job->Browser = &FBrowser;
  job->Printer = printer;
  job->Orientation =
      FSettings.GetPDFOrientation() != 0 ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
  // The page lists its places and links as laid out now, just before it is printed.
  const std::string script = "window.pevranaPrintMarks ? window.pevranaPrintMarks(" +
                             std::string(FSettings.GetPrintInDarkDesign() ? "true" : "false") + ", " +
                             std::to_string(PrintableWidth(job->Orientation)) + ") : null";
  auto pending = std::make_shared<std::unique_ptr<TPrintJob>>(std::move(job));
  FBrowser.EvaluateViewerScript(script, [pending](std::optional<std::string> Json, std::string) {
    std::unique_ptr<TPrintJob> ready = std::move(*pending);
    if (ready->Alive.expired()) {
      std::error_code ignored;
      fs::remove(ready->Temp, ignored);
      return;
    }
    if (Json) ready->Marks = ParsePrintMarks(*Json);
    ready->Description.Language = ready->Marks.Language;
    PrintPdf(std::move(ready));
  });
}

void TPageExporter::Print(Gtk::Window& Parent, TExportDone Failed) {
  // Done by the time the dialog, which runs the main loop, starts printing.
  FBrowser.ExecuteScript(std::string("document.documentElement.classList.toggle('print-dark', ") +
                         (FSettings.GetPrintInDarkDesign() ? "true" : "false") + ");");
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
