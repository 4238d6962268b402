/*
 * Keeps the zoom level of the web view and shows each change in a label that fades out by itself.
 * The zoom commands and Ctrl with the wheel meet in Change, which applies the level, shows it and
 * reports it through the callback; Apply alone does neither of the last two. The browser has to
 * outlive this object, whose destructor still uses the view.
 */
#include "shell/Announce.h"
#include "shell/PageZoom.h"

#include <glibmm/main.h>

#include <cmath>

#include "shell/CustomBrowser.h"
#include "shell/TextFormat.h"
#include "shell/ZoomLadder.h"

namespace pevrana {

namespace {

// How long the new level stays in view.
constexpr unsigned LevelShownMilliseconds = 1500;
constexpr unsigned FadeMilliseconds = 250;
constexpr int LevelPadding = 6;
constexpr double PercentPerLevel = 100.0;

}  // namespace

TPageZoom::TPageZoom(TCustomBrowser& Browser, std::function<void(int)> Changed)
    : FBrowser(Browser), FChanged(std::move(Changed)) {
  // A dark note hanging from the top of the page, as the desktop's in-app notifications look.
  FFrame.get_style_context()->add_class("app-notification");
  FLevel.set_margin_top(LevelPadding);
  FLevel.set_margin_bottom(LevelPadding);
  FLevel.set_margin_start(2 * LevelPadding);
  FLevel.set_margin_end(2 * LevelPadding);
  FFrame.add(FLevel);
  FIndicator.add(FFrame);
  FIndicator.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_CROSSFADE);
  FIndicator.set_transition_duration(FadeMilliseconds);
  FIndicator.set_halign(Gtk::ALIGN_CENTER);
  FIndicator.set_valign(Gtk::ALIGN_START);
  FIndicator.show_all();
  FIndicator.set_reveal_child(false);
  // The handler gets a bare pointer to this object, so the destructor must disconnect it.
  g_signal_connect(Browser.View(), "scroll-event", G_CALLBACK(&TPageZoom::Scrolled), this);
}

TPageZoom::~TPageZoom() {
  FHideTimer.disconnect();
  g_signal_handlers_disconnect_by_data(FBrowser.View(), this);
}

void TPageZoom::Apply(int Percent) {
  FPercent = Percent;
  webkit_web_view_set_zoom_level(FBrowser.View(), Percent / PercentPerLevel);
}

void TPageZoom::ZoomIn() { Change(ZoomInFrom(FPercent)); }

void TPageZoom::ZoomOut() { Change(ZoomOutFrom(FPercent)); }

void TPageZoom::Change(int Percent) {
  // Comes first because ShowLevel reads the stored level.
  Apply(Percent);
  ShowLevel();
  if (FChanged) FChanged(Percent);
}

void TPageZoom::ShowLevel() {
  FLevel.set_text(FormatNumber(FLevelFormat, FPercent));
  Announce(FLevel);
  FIndicator.set_reveal_child(true);
  // Restarts the wait: a second step after 1000 ms hides the label at 2500 ms, not at 1500.
  FHideTimer.disconnect();
  FHideTimer = Glib::signal_timeout().connect(
      [this] {
        FIndicator.set_reveal_child(false);
        return false;  // once
      },
      LevelShownMilliseconds);
}

gboolean TPageZoom::Scrolled(GtkWidget*, GdkEventScroll* Event, gpointer Self) {
  if ((Event->state & GDK_CONTROL_MASK) == 0) return FALSE;  // the page scrolls
  auto* self = static_cast<TPageZoom*>(Self);
  double steps = 0.0;
  switch (Event->direction) {
    case GDK_SCROLL_UP: steps = 1.0; break;
    case GDK_SCROLL_DOWN: steps = -1.0; break;
    case GDK_SCROLL_SMOOTH:
      // A touchpad scrolls in small amounts; each whole unit is one step.
      self->FWheelDelta -= Event->delta_y;
      // Upward movement is positive here. Three events of 0.4 add up to 1.2, which gives one step
      // and leaves 0.2 for the next event.
      steps = std::trunc(self->FWheelDelta);
      self->FWheelDelta -= steps;
      break;
    // Sideways scrolling with Ctrl held is swallowed without a zoom step.
    default: return TRUE;
  }
  for (; steps >= 1.0; steps -= 1.0) self->ZoomIn();
  for (; steps <= -1.0; steps += 1.0) self->ZoomOut();
  return TRUE;
}

}  // namespace pevrana
