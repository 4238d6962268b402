/*
 * Gives GTK widgets names, descriptions, roles and relations through their ATK accessible objects,
 * which assistive technology reads in place of the pixels. Where a widget yields no accessible
 * object, nothing is set.
 */
#include "shell/Announce.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <string_view>

namespace pevrana {

namespace {

// Visits each child before its own descendants; Widget itself is not visited. GTK hands the
// callback a single pointer, so Visit and Data travel in one struct, which may live on the stack
// because the walk ends before the function returns.
void ForEachDescendant(GtkWidget* Widget, void (*Visit)(GtkWidget*, gpointer), gpointer Data) {
  if (!GTK_IS_CONTAINER(Widget)) return;
  struct TWalk {
    void (*Visit)(GtkWidget*, gpointer);
    gpointer Data;
  } walk{Visit, Data};
  // forall also reaches the children a widget makes for itself (an info bar's close button).
  gtk_container_forall(
      GTK_CONTAINER(Widget),
      [](GtkWidget* Child, gpointer Walk) {
        auto* w = static_cast<TWalk*>(Walk);
        w->Visit(Child, w->Data);
        ForEachDescendant(Child, w->Visit, w->Data);
      },
      &walk);
}

}  // namespace

void Announce(Gtk::Label& Source) {
  if (Source.get_text().empty()) return;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(Source.gobj()));
  if (accessible == nullptr) return;
  // A notification that shows is read out by screen readers (Orca reads its name).
  atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
  // The name is set before the state change is sent, so a listener that reacts to it finds the new
  // text.
  atk_object_set_name(accessible, Source.get_text().c_str());
  // Only emits the signal, so a label that is already visible can be announced again.
  atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
}

void SetAccessibleName(Gtk::Widget& Control, const std::string& Name, const std::string& Description) {
  if (AtkObject* accessible = gtk_widget_get_accessible(Control.gobj())) {
    atk_object_set_name(accessible, Name.c_str());
    // An empty Description leaves an earlier one in place.
    if (!Description.empty()) atk_object_set_description(accessible, Description.c_str());
  }
}

void NameCloseButtons(Gtk::Widget& Bar, const std::string& Name) {
  ForEachDescendant(
      Bar.gobj(),
      [](GtkWidget* Child, gpointer Data) {
        // A toggle button is also a GtkButton, hence the second test.
        if (!GTK_IS_BUTTON(Child) || GTK_IS_TOGGLE_BUTTON(Child)) return;
        // The bar's own close button shows only its icon.
        GtkWidget* image = gtk_button_get_image(GTK_BUTTON(Child));
        // The icon may be the button's image property or simply its child.
        if (image == nullptr) image = gtk_bin_get_child(GTK_BIN(Child));
        if (image == nullptr || !GTK_IS_IMAGE(image)) return;
        const gchar* icon = nullptr;
        gtk_image_get_icon_name(GTK_IMAGE(image), &icon, nullptr);
        // The icon name is null when the image was not set by name, and must be tested before the
        // string_view is built.
        if (icon == nullptr || std::string_view(icon) != "window-close-symbolic") return;
        if (AtkObject* accessible = gtk_widget_get_accessible(Child)) {
          atk_object_set_name(accessible, static_cast<const std::string*>(Data)->c_str());
        }
      },
      const_cast<std::string*>(&Name));
}

void SetLabelledBy(Gtk::Widget& Control, Gtk::Widget& Label) {
  AtkObject* control = gtk_widget_get_accessible(Control.gobj());
  AtkObject* label = gtk_widget_get_accessible(Label.gobj());
  if (control == nullptr || label == nullptr) return;
  // Each object keeps its own relations, so both directions are added.
  atk_object_add_relationship(control, ATK_RELATION_LABELLED_BY, label);
  atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, control);
}

}  // namespace pevrana
