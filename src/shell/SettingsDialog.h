// The application settings dialog: whether links open in the system browser, whether remote
// images load, whether dollar signs set formulas, how front matter shows, and the header, footer and orientation of exported PDFs. The main window fills it from the settings and stores
// its values when it is closed with OK.
#pragma once

#include <gtkmm.h>

namespace pevrana {

class TfrmMain;

class TfrmSettings : public Gtk::Dialog {
 public:
  explicit TfrmSettings(TfrmMain& Owner);

  // Replaces every caption by the current language's text for it, keeping the text shown now
  // when the language has none.
  void SetCaptions();

  Gtk::Box pnlMain{Gtk::ORIENTATION_VERTICAL};
  Gtk::CheckButton ckbOpenLinkInBrowser;
  Gtk::CheckButton ckbLoadRemoteImages;
  Gtk::CheckButton ckbDollarMath;
  Gtk::Box pnlFrontMatter{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label lblFrontMatter;
  Gtk::RadioButton rdbFrontMatterTable, rdbFrontMatterHidden;
  Gtk::Label lblExportPDF;
  Gtk::CheckButton ckbPDFPrintHeaderFooter;
  Gtk::CheckButton ckbPrintInDarkDesign;
  Gtk::Box pnlHeader{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label lblHeader;
  Gtk::RadioButton rdbHeaderFileName, rdbHeaderString;
  Gtk::Entry edtHeaderString;
  Gtk::Box pnlFooter{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label lblFooter;
  Gtk::RadioButton rdbFooterFileName, rdbFooterString;
  Gtk::Entry edtFooterString;
  Gtk::Box pnlOrientation{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label lblOrientation;
  Gtk::RadioButton rdbPortrait, rdbLandscape;
  Gtk::Button btnOK, btnCancel;

 private:
  TfrmMain& FOwner;
};

}  // namespace pevrana
