#include "modal_script.h"

#include <dlfcn.h>

#include <wx/toplevel.h>
#include <wx/uiaction.h>

namespace {

// The few GTK and GLib calls needed, found in the toolkit's own libraries
// (already loaded) so that the tests need no GTK headers.
struct GList {
  void* data;
  GList* next;
  GList* prev;
};

template <class F>
F Symbol(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const int kGtkResponseOk = -5;
const int kGtkResponseNo = -9;
const int kGtkResponseYes = -8;

// The shown native message dialog, or null.
void* ShownMessageDialog() {
  static auto list = Symbol<GList* (*)()>("gtk_window_list_toplevels");
  static auto freeList = Symbol<void (*)(GList*)>("g_list_free");
  static auto visible = Symbol<int (*)(void*)>("gtk_widget_get_visible");
  static auto isA = Symbol<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  static auto messageType = Symbol<unsigned long (*)()>("gtk_message_dialog_get_type");
  GList* windows = list();
  void* found = nullptr;
  for (GList* l = windows; l != nullptr && found == nullptr; l = l->next)
    if (visible(l->data) && isA(l->data, messageType())) found = l->data;
  freeList(windows);
  return found;
}

// Whether the dialog offers "Yes" (else it has "OK").
bool HasYesButton(void* dialog) {
  static auto forResponse =
      Symbol<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
  return forResponse(dialog, kGtkResponseYes) != nullptr;
}

}  // namespace

ModalScript::ModalScript(std::vector<ModalStep> steps) : m_steps(std::move(steps)), m_next(0) {
  Start(50);
}

void ModalScript::Notify() {
  if (Finished()) return;
  if (m_steps[m_next]()) {
    ++m_next;
    return;
  }
  // A window that never came (or one the script did not expect) must not
  // leave the test waiting: after three minutes (room for the sanitized
  // build on a loaded machine) whatever is modal is cancelled, and the script
  // stays unfinished.
  if (m_watch.Time() < 180000) return;
  static auto respond = Symbol<void (*)(void*, int)>("gtk_dialog_response");
  if (void* dialog = ShownMessageDialog()) respond(dialog, kGtkResponseNo);
  for (wxWindow* window : wxTopLevelWindows) {
    wxDialog* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  }
}

namespace {

void ReadMessageBox(void* dialog, MessageBoxShown* shown) {
  static auto title = Symbol<const char* (*)(void*)>("gtk_window_get_title");
  static auto get = Symbol<void (*)(void*, const char*, ...)>("g_object_get");
  static auto freeText = Symbol<void (*)(void*)>("g_free");
  char* text = nullptr;
  char* secondary = nullptr;
  get(dialog, "text", &text, "secondary-text", &secondary, static_cast<void*>(nullptr));
  if (shown != nullptr) {
    shown->caption = title(dialog) != nullptr ? title(dialog) : "";
    shown->text = text != nullptr ? text : "";
    if (secondary != nullptr) shown->text += std::string("\n\n") + secondary;
  }
  freeText(text);
  freeText(secondary);
}

}  // namespace

ModalStep PressEnterInMessageBox(MessageBoxShown* shown, wxSize* size) {
  return [shown, size]() {
    static auto width = Symbol<int (*)(void*)>("gtk_widget_get_allocated_width");
    static auto height = Symbol<int (*)(void*)>("gtk_widget_get_allocated_height");
    static auto activateDefault = Symbol<int (*)(void*)>("gtk_window_activate_default");
    void* dialog = ShownMessageDialog();
    // Laid out once it has a size of its own.
    if (dialog == nullptr || width(dialog) <= 1) return false;
    ReadMessageBox(dialog, shown);
    *size = wxSize(width(dialog), height(dialog));
    // What Enter does in a GTK window.
    activateDefault(dialog);
    return true;
  };
}

ModalStep AnswerMessageBox(bool yes, MessageBoxShown* shown) {
  return [yes, shown]() {
    static auto respond = Symbol<void (*)(void*, int)>("gtk_dialog_response");
    void* dialog = ShownMessageDialog();
    if (dialog == nullptr) return false;
    ReadMessageBox(dialog, shown);
    if (!yes) respond(dialog, kGtkResponseNo);
    else respond(dialog, HasYesButton(dialog) ? kGtkResponseYes : kGtkResponseOk);
    return true;
  };
}

ModalStep OnDialog(const wxString& title, std::function<bool(wxDialog&)> act) {
  return [title, act]() {
    for (wxWindow* window : wxTopLevelWindows) {
      wxDialog* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog != nullptr && dialog->IsShown() && dialog->IsModal() &&
          dialog->GetTitle() == title)
        return act(*dialog);
    }
    return false;
  };
}

bool Clicker::Click(wxWindow* window) {
  wxUIActionSimulator simulator;
  if (m_moved != window) {
    simulator.MouseMove(window->ClientToScreen(wxPoint(window->GetSize().x / 2,
                                                       window->GetSize().y / 2)));
    m_moved = window;
    return false;
  }
  simulator.MouseClick();
  m_moved = nullptr;
  return true;
}
