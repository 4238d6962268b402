// The page's zoom: the level in percent, the steps of the zoom commands, Ctrl with the mouse
// wheel over the page, and a short-lived label over the page that shows the new level.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

namespace pevrana {

class TCustomBrowser;

class TPageZoom {
 public:
  static constexpr int ActualSize = 100;

  // Changed gets each level that the reader chooses, to be stored.
  TPageZoom(TCustomBrowser& Browser, std::function<void(int Percent)> Changed);
  ~TPageZoom();
  TPageZoom(const TPageZoom&) = delete;
  TPageZoom& operator=(const TPageZoom&) = delete;

  // The label that shows the level, to be laid over the page.
  Gtk::Widget& Indicator() { return FIndicator; }
  // The format of the level's label ("%d" is the percent).
  void SetLevelFormat(std::string Format) { FLevelFormat = std::move(Format); }

  int Percent() const { return FPercent; }
  // Sets the level without showing or reporting it (the stored level at start-up).
  void Apply(int Percent);
  void ZoomIn();
  void ZoomOut();
  void Reset() { Change(ActualSize); }

  // For those who watch the window from outside (tests).
  bool IsLevelShown() const { return FIndicator.get_reveal_child(); }
  std::string LevelText() const { return FLevel.get_text(); }

 private:
  void Change(int Percent);
  void ShowLevel();
  static gboolean Scrolled(GtkWidget*, GdkEventScroll* Event, gpointer Self);

  TCustomBrowser& FBrowser;
  std::function<void(int)> FChanged;
  int FPercent = ActualSize;
  std::string FLevelFormat = "%d%";
  double FWheelDelta = 0.0;  // smooth scrolling not yet turned into a step
  Gtk::Revealer FIndicator;
  Gtk::Frame FFrame;
  Gtk::Label FLevel;
  sigc::connection FHideTimer;
};

}  // namespace pevrana
