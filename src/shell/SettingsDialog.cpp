// The application settings dialog's controls, layout and captions.
#include "shell/SettingsDialog.h"

#include <utility>

#include "shell/Announce.h"
#include "shell/Main.h"

namespace pevrana {

// Builds the dialog in two steps. The constructor gives each control a Japanese caption, pairs the
// radio buttons, packs the rows from top to bottom and ties them to their captions. SetCaptions
// then asks the owner for the current language's texts, handing over what each control shows as
// the fallback, so it relies on the constructor's captions being in place. No setting is read or
// stored here; the owner serves as parent window and as source of texts.
TfrmSettings::TfrmSettings(TfrmMain& Owner)
    : Gtk::Dialog("Pevranaの設定", Owner, true),
      ckbOpenLinkInBrowser("リンクをブラウザーで開く"),
      ckbLoadRemoteImages("Web 上の画像 (https) を読み込む"),
      ckbDollarMath("Markdown のドル記号の間 ($...$、$$...$$) を数式にする"),
      lblFrontMatter("フロントマター"),
      rdbFrontMatterTable("表で示す"),
      rdbFrontMatterHidden("示さない"),
      lblExportPDF("PDF出力"),
      ckbPDFPrintHeaderFooter("ヘッダーとフッターを出力する"),
      ckbPrintInDarkDesign("暗いデザインのまま印刷する"),
      lblHeader("ヘッダー文字列"),
      rdbHeaderFileName("ファイル名"),
      rdbHeaderString("任意の文字列"),
      lblFooter("フッター文字列"),
      rdbFooterFileName("ファイル名"),
      rdbFooterString("任意の文字列"),
      lblOrientation("向き"),
      rdbPortrait("縦"),
      rdbLandscape("横"),
      btnOK("OK"),
      btnCancel("キャンセル"),
      FOwner(Owner) {
  set_resizable(false);
  set_default_size(624, 521);
  // The size request is what holds a window that cannot be resized to at least 624 by 521; longer
  // captions can still make it grow.
  set_size_request(624, 521);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);

  // Each panel groups its radio buttons: exactly one of each panel is selected.
  rdbHeaderString.join_group(rdbHeaderFileName);
  // A button that joins a group gives up its own selection, so the file name, portrait and table
  // buttons start out selected until values are filled in.
  rdbFooterString.join_group(rdbFooterFileName);
  rdbLandscape.join_group(rdbPortrait);
  rdbFrontMatterHidden.join_group(rdbFrontMatterTable);

  // Lays out one row: caption, two choices and, where Text is not null, an entry that takes the
  // remaining width.
  const auto panel = [](Gtk::Box& Panel, Gtk::Label& Caption, Gtk::RadioButton& First,
                        Gtk::RadioButton& Second, Gtk::Entry* Text) {
    Panel.set_spacing(12);
    Caption.set_xalign(0);
    // The common minimum width lines up the first choices of the rows below each other, as long as
    // no caption needs more than 140 pixels.
    Caption.set_size_request(140, -1);
    Panel.pack_start(Caption, Gtk::PACK_SHRINK);
    Panel.pack_start(First, Gtk::PACK_SHRINK);
    Panel.pack_start(Second, Gtk::PACK_SHRINK);
    if (Text != nullptr) {
      Panel.pack_start(*Text, Gtk::PACK_EXPAND_WIDGET);
    }
    Panel.set_margin_left(24);
  };
  panel(pnlHeader, lblHeader, rdbHeaderFileName, rdbHeaderString, &edtHeaderString);
  panel(pnlFooter, lblFooter, rdbFooterFileName, rdbFooterString, &edtFooterString);
  panel(pnlOrientation, lblOrientation, rdbPortrait, rdbLandscape, nullptr);
  panel(pnlFrontMatter, lblFrontMatter, rdbFrontMatterTable, rdbFrontMatterHidden, nullptr);
  // This row belongs to no heading, so it loses the indent of 24 that panel has just set; the call
  // has to come after panel.
  pnlFrontMatter.set_margin_left(0);

  lblExportPDF.set_xalign(0);
  // Adds to the box's spacing: 10 + 16 = 26 pixels set the PDF heading apart from the row above
  // it.
  lblExportPDF.set_margin_top(16);
  pnlMain.set_spacing(10);
  pnlMain.set_border_width(16);
  pnlMain.pack_start(ckbOpenLinkInBrowser, Gtk::PACK_SHRINK);
  pnlMain.pack_start(ckbLoadRemoteImages, Gtk::PACK_SHRINK);
  pnlMain.pack_start(ckbDollarMath, Gtk::PACK_SHRINK);
  pnlMain.pack_start(pnlFrontMatter, Gtk::PACK_SHRINK);
  pnlMain.pack_start(lblExportPDF, Gtk::PACK_SHRINK);
  pnlMain.pack_start(ckbPDFPrintHeaderFooter, Gtk::PACK_SHRINK);
  pnlMain.pack_start(ckbPrintInDarkDesign, Gtk::PACK_SHRINK);
  pnlMain.pack_start(pnlHeader, Gtk::PACK_SHRINK);
  pnlMain.pack_start(pnlFooter, Gtk::PACK_SHRINK);
  pnlMain.pack_start(pnlOrientation, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(pnlMain, Gtk::PACK_EXPAND_WIDGET);

  // OK at the bottom right, Cancel right of it.
  add_action_widget(btnOK, Gtk::RESPONSE_OK);
  add_action_widget(btnCancel, Gtk::RESPONSE_CANCEL);
  btnOK.set_size_request(96, -1);
  btnCancel.set_size_request(96, -1);
  // Must come before set_default_response, since GTK lets only a widget that can be the default
  // become it.
  btnOK.set_can_default(true);
  set_default_response(Gtk::RESPONSE_OK);
  // A choice such as "ファイル名" occurs in two rows and says little alone, so each is tied to its
  // row's caption. The first pair spells out its type because the bare braces after it cannot be
  // deduced.
  for (auto [control, label] : {std::pair<Gtk::Widget*, Gtk::Label*>{&edtHeaderString, &lblHeader},
                                {&rdbHeaderFileName, &lblHeader}, {&rdbHeaderString, &lblHeader},
                                {&edtFooterString, &lblFooter}, {&rdbFooterFileName, &lblFooter},
                                {&rdbFooterString, &lblFooter}, {&rdbPortrait, &lblOrientation},
                                {&rdbLandscape, &lblOrientation}, {&rdbFrontMatterTable, &lblFrontMatter},
                                {&rdbFrontMatterHidden, &lblFrontMatter}}) {
    SetLabelledBy(*control, *label);
  }
  show_all_children();
}

// Can be called again after a change of language. A key the new language lacks then keeps the text
// of the previous call, not the constructor's.
void TfrmSettings::SetCaptions() {
  set_title(FOwner.GetCaption("Settings.Title", get_title()));
  // Takes check and radio buttons too, as both derive from Gtk::Button.
  const auto caption = [this](Gtk::Button& Control, const char* Key) {
    Control.set_label(FOwner.GetCaption(Key, Control.get_label()));
  };
  const auto text = [this](Gtk::Label& Control, const char* Key) {
    Control.set_text(FOwner.GetCaption(Key, Control.get_text()));
  };
  caption(ckbOpenLinkInBrowser, "Settings.Item.OpenLinkInBrowser");
  caption(ckbLoadRemoteImages, "Settings.Item.LoadRemoteImages");
  caption(ckbDollarMath, "Settings.Item.DollarMath");
  text(lblFrontMatter, "Settings.Item.FrontMatter");
  caption(rdbFrontMatterTable, "Settings.Item.FrontMatterTable");
  caption(rdbFrontMatterHidden, "Settings.Item.FrontMatterHidden");
  text(lblExportPDF, "Settings.List.SavePDF");
  caption(ckbPDFPrintHeaderFooter, "Settings.Item.PrintHeaderFooter");
  caption(ckbPrintInDarkDesign, "Settings.Item.PrintInDarkDesign");
  text(lblHeader, "Settings.Item.HeaderType");
  text(lblFooter, "Settings.Item.FooterType");
  // Header and footer share the keys of their choices, so one translation serves both rows.
  caption(rdbHeaderFileName, "Settings.Item.FileName");
  caption(rdbFooterFileName, "Settings.Item.FileName");
  caption(rdbHeaderString, "Settings.Item.String");
  caption(rdbFooterString, "Settings.Item.String");
  text(lblOrientation, "Settings.Item.Orientation");
  caption(rdbPortrait, "Settings.Item.Portrait");
  caption(rdbLandscape, "Settings.Item.Landscape");
  caption(btnOK, "Settings.Button.OK");
  caption(btnCancel, "Settings.Button.Cancel");
  // The texts of the header and the footer are named, and labelled by their row's caption.
  SetAccessibleName(edtHeaderString, FOwner.GetCaption("Settings.Item.HeaderString", "ヘッダーの任意の文字列"));
  // An accessible name is not read back from the control, so its fallback is this fixed text.
  SetAccessibleName(edtFooterString, FOwner.GetCaption("Settings.Item.FooterString", "フッターの任意の文字列"));
}

}  // namespace pevrana
