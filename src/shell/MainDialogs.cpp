// The main window's dialogs: opening a document and the application settings.
#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "shell/Main.h"
#include "shell/SettingsDialog.h"

namespace pevrana {

// Runs the chooser modally and hands the chosen path to TryOpenFile. Any answer other than the
// accept button leaves the shown document as it is.
void TfrmMain::actOpenExecute() {
  Gtk::FileChooserDialog dlgOpen(*this, CaptionText("Main.Menu.File.Open.Hint"),
                                 Gtk::FILE_CHOOSER_ACTION_OPEN);
  dlgOpen.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dlgOpen.add_button("_Open", Gtk::RESPONSE_ACCEPT);
  AddFileFilters(dlgOpen, CaptionText("Dialog.Open.Filter"));
  // The chooser starts in the folder of the open document; with none open, it keeps its own
  // starting folder.
  if (!CurrentFile().empty()) {
    dlgOpen.set_current_folder(Glib::path_get_dirname(CurrentFile()));
  }
  if (RunDialog(dlgOpen) == Gtk::RESPONSE_ACCEPT) {
    // The path is read before the dialog is hidden, and hiding comes before the opening, so the
    // chooser is off the screen while the file is read.
    const std::string path = dlgOpen.get_filename();
    dlgOpen.hide();
    TryOpenFile(path, false);
  }
}

// Copies the settings into the dialog's controls, runs it, and writes the controls back only on
// OK. A setting that fails to read ends the method with an error before the dialog is run, so
// half-filled controls can't be stored.
void TfrmMain::actSettingsExecute() {
  TfrmSettings frmSettings(*this);
  try {
    frmSettings.ckbOpenLinkInBrowser.set_active(FSettings->GetOpenLinkInBrowser());
    frmSettings.ckbLoadRemoteImages.set_active(FSettings->GetLoadRemoteImages());
    frmSettings.ckbDollarMath.set_active(FSettings->GetDollarMath());
    (FSettings->GetFrontMatterTable() ? frmSettings.rdbFrontMatterTable : frmSettings.rdbFrontMatterHidden)
        .set_active(true);
    frmSettings.ckbPDFPrintHeaderFooter.set_active(FSettings->GetPrintPDFHeaderFooter());
    frmSettings.ckbPrintInDarkDesign.set_active(FSettings->GetPrintInDarkDesign());
    (FSettings->GetPDFHeaderType() != 0 ? frmSettings.rdbHeaderString : frmSettings.rdbHeaderFileName)
        .set_active(true);
    frmSettings.edtHeaderString.set_text(FSettings->GetPDFHeaderString());
    (FSettings->GetPDFFooterType() != 0 ? frmSettings.rdbFooterString : frmSettings.rdbFooterFileName)
        .set_active(true);
    frmSettings.edtFooterString.set_text(FSettings->GetPDFFooterString());
    (FSettings->GetPDFOrientation() != 0 ? frmSettings.rdbLandscape : frmSettings.rdbPortrait)
        .set_active(true);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return;
  }
  frmSettings.SetCaptions();
  if (RunDialog(frmSettings) != Gtk::RESPONSE_OK) {
    return;  // nothing is stored
  }
  frmSettings.hide();
  try {
    // Must be worked out before the setters below: once they have stored the new values, both
    // comparisons would find no difference and the page would not be reloaded. Only these two
    // settings cause a reload.
    const bool pageChanges = frmSettings.ckbDollarMath.get_active() != FSettings->GetDollarMath() ||
                             frmSettings.rdbFrontMatterTable.get_active() != FSettings->GetFrontMatterTable();
    FSettings->SetDollarMath(frmSettings.ckbDollarMath.get_active());
    FSettings->SetFrontMatterTable(frmSettings.rdbFrontMatterTable.get_active());
    FSettings->SetOpenLinkInBrowser(frmSettings.ckbOpenLinkInBrowser.get_active());
    FSettings->SetLoadRemoteImages(frmSettings.ckbLoadRemoteImages.get_active());
    FSettings->SetPrintPDFHeaderFooter(frmSettings.ckbPDFPrintHeaderFooter.get_active());
    FSettings->SetPrintInDarkDesign(frmSettings.ckbPrintInDarkDesign.get_active());
    // The types are stored as 0 for the file name and 1 for the string. Loading takes any value
    // but 0 as the string, so a stored 2 selects the string button and is written back as 1.
    FSettings->SetPDFHeaderType(frmSettings.rdbHeaderFileName.get_active() ? 0 : 1);
    FSettings->SetPDFHeaderString(frmSettings.edtHeaderString.get_text());
    FSettings->SetPDFFooterType(frmSettings.rdbFooterFileName.get_active() ? 0 : 1);
    FSettings->SetPDFFooterString(frmSettings.edtFooterString.get_text());
    FSettings->SetPDFOrientation(frmSettings.rdbPortrait.get_active() ? 0 : 1);
    // Comes after all the setters, so that the reload finds the new values stored; an exception
    // from any of them skips it.
    if (pageChanges && !CurrentFile().empty()) ReloadFile();  // the page shows them anew
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

}  // namespace pevrana
