// The arrow keys in a radio box move the selection with the focus, as in
// every desktop radio group. GTK's radio box handles the arrows of each of
// its buttons itself and moves only the focus ring, and no key event of
// those buttons reaches the toolkit's windows: the panel listens to the
// buttons' own events first. The toolkit's GTK headers are not at hand, so
// the few GTK calls are looked up in the running program; under another
// toolkit, or where a call is missing, the box keeps the toolkit's keys.
#include <cstdint>

#include "nubo_html_window.h"
#include "nubo_toolkit_calls.h"
#include "nubo_widget_cell.h"

#ifdef __WXGTK__

namespace {

using GType = unsigned long;
using ForallCallback = void (*)(void* widget, void* data);
using EventCallback = int (*)(void* widget, void* event, void* data);
using DestroyNotify = void (*)(void* data, void* closure);

// A GLib singly linked list cell.
struct ListCell {
  void* data;
  ListCell* next;
};

// The leading fields of GdkEventKey.
struct KeyEvent {
  int type;
  void* window;
  std::int8_t sendEvent;
  std::uint32_t time;
  unsigned state;
  unsigned keyval;
};

const int kKeyPress = 8;
// Shift, Control, Alt (Mod1), Super, Hyper, Meta: not Caps Lock or Num Lock.
const unsigned kModifiers = 0x1 | 0x4 | 0x8 | (1u << 26) | (1u << 27) | (1u << 28);

struct Gtk {
  GType (*containerType)();
  GType (*radioButtonType)();
  int (*isA)(void* instance, GType type);
  void (*forall)(void* container, ForallCallback callback, void* data);
  ListCell* (*group)(void* radioButton);
  unsigned long (*connect)(void* instance, const char* signal, EventCallback callback, void* data,
                           DestroyNotify destroy, int flags);
  void (*grabFocus)(void* widget);
  int (*translate)(void* from, void* to, int x, int y, int* toX, int* toY);
  int (*width)(void* widget);
  int (*height)(void* widget);

  bool Usable() const {
    return containerType && radioButtonType && isA && forall && group && connect && grabFocus && translate &&
           width && height;
  }
};

const Gtk& GtkCalls() {
  static const Gtk calls = [] {
    Gtk gtk{};
    LookUp(gtk.containerType, "gtk_container_get_type");
    LookUp(gtk.radioButtonType, "gtk_radio_button_get_type");
    LookUp(gtk.isA, "g_type_check_instance_is_a");
    LookUp(gtk.forall, "gtk_container_forall");
    LookUp(gtk.group, "gtk_radio_button_get_group");
    LookUp(gtk.connect, "g_signal_connect_data");
    LookUp(gtk.grabFocus, "gtk_widget_grab_focus");
    LookUp(gtk.translate, "gtk_widget_translate_coordinates");
    LookUp(gtk.width, "gtk_widget_get_allocated_width");
    LookUp(gtk.height, "gtk_widget_get_allocated_height");
    return gtk;
  }();
  return calls;
}

// The first radio button inside the widget, or null.
struct ButtonSearch {
  void* found = nullptr;
};

void FindRadioButton(void* widget, void* data) {
  const Gtk& gtk = GtkCalls();
  auto* search = static_cast<ButtonSearch*>(data);
  if (search->found) return;
  if (gtk.isA(widget, gtk.radioButtonType()))
    search->found = widget;
  else if (gtk.isA(widget, gtk.containerType()))
    gtk.forall(widget, FindRadioButton, data);
}

struct ArrowTarget {
  NuboHtmlRadioBoxPanel* panel;
  int item;
};

int OnOptionButtonEvent(void*, void* event, void* data) {
  const auto* key = static_cast<const KeyEvent*>(event);
  if (key->type != kKeyPress) return 0;
  const ArrowTarget* target = static_cast<const ArrowTarget*>(data);
  switch (key->keyval) {
    case 0xff09:  // Tab
    case 0xfe20:  // Shift-Tab (ISO Left Tab)
      // The toolkit moves the focus on; the view shows where it went.
      if (auto* view = dynamic_cast<NuboHtmlWindow*>(target->panel->GetParent())) view->ShowFocusAfterKey();
      return 0;
    default:
      break;
  }
  int step = 0;
  switch (key->keyval) {
    case 0xff51:  // Left
    case 0xff52:  // Up
    case 0xff96:  // keypad Left
    case 0xff97:  // keypad Up
      step = -1;
      break;
    case 0xff53:  // Right
    case 0xff54:  // Down
    case 0xff98:  // keypad Right
    case 0xff99:  // keypad Down
      step = 1;
      break;
    default:
      return 0;
  }
  if (key->state & kModifiers) return 0;
  target->panel->StepSelection(target->item, step);
  return 1;
}

void ForgetTarget(void* data, void*) { delete static_cast<ArrowTarget*>(data); }

}  // namespace

void NuboHtmlRadioBoxPanel::TakeArrowKeys() {
  const Gtk& gtk = GtkCalls();
  if (!gtk.Usable()) return;
  ButtonSearch search;
  FindRadioButton(m_radioBox->GetHandle(), &search);
  if (!search.found) return;
  // A button joins the front of its group: the group lists the options
  // from the last to the first.
  std::vector<void*> buttons;
  for (ListCell* cell = gtk.group(search.found); cell; cell = cell->next) buttons.insert(buttons.begin(), cell->data);
  if (buttons.size() != m_radioBox->GetCount()) return;
  m_optionButtons = buttons;
  for (std::size_t item = 0; item < buttons.size(); ++item) {
    // Before the button's key handlers: its general event signal.
    gtk.connect(buttons[item], "event", OnOptionButtonEvent, new ArrowTarget{this, static_cast<int>(item)},
                ForgetTarget, 0);
  }
}

void NuboHtmlRadioBoxPanel::FocusOption(int item) {
  if (item >= 0 && item < static_cast<int>(m_optionButtons.size()))
    GtkCalls().grabFocus(m_optionButtons[item]);
  else
    m_radioBox->SetFocus();
}

wxRect NuboHtmlRadioBoxPanel::OptionRect(int item) const {
  const Gtk& gtk = GtkCalls();
  if (item < 0 || item >= static_cast<int>(m_optionButtons.size())) return wxRect();
  void* button = m_optionButtons[item];
  int x = 0, y = 0;
  if (!gtk.translate(button, GetHandle(), 0, 0, &x, &y)) return wxRect();
  return wxRect(x, y, gtk.width(button), gtk.height(button));
}

#else

void NuboHtmlRadioBoxPanel::TakeArrowKeys() {}

void NuboHtmlRadioBoxPanel::FocusOption(int) { m_radioBox->SetFocus(); }

wxRect NuboHtmlRadioBoxPanel::OptionRect(int) const { return wxRect(); }

#endif

void NuboHtmlRadioBoxPanel::StepSelection(int from, int step) {
  const int count = static_cast<int>(m_radioBox->GetCount());
  for (int k = 1; k < count; ++k) {
    const int item = ((from + step * k) % count + count) % count;
    if (!m_radioBox->IsItemEnabled(item) || !m_radioBox->IsItemShown(item)) continue;
    m_radioBox->SetSelection(item);
    FocusOption(item);
    if (auto* view = dynamic_cast<NuboHtmlWindow*>(GetParent())) view->ScrollControlIntoView(this, OptionRect(item));
    return;
  }
}
