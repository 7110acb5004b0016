/*
 * Installs a small style sheet on the default screen that replaces the icons of checked radio
 * buttons and check boxes, provided the theme is Adwaita and the monitors all have scale factor 1.
 * The GTK, GDK and GLib functions are found by name in the running process, and a missing one ends
 * in false with nothing changed. The conditions are tested before the provider is created, so a
 * refusal has nothing to undo.
 */
#include "toolkit_check_marks.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The toolkit's C interface is reached at run time: the program builds
// against the wxWidgets headers only.
template <class Function>
Function lookUp(const char* name) {
  // RTLD_DEFAULT searches what the process has already loaded, and an unknown name gives null,
  // which callers must test. The template argument has to match the C function's real signature,
  // because the cast checks nothing.
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

const char kMarks[] =
    "radio:checked { -gtk-icon-source: -gtk-recolor(url(\"resource:///org/gtk/libgtk/"
    "theme/Adwaita/assets/bullet-symbolic.symbolic.png\")); }\n"
    "check:checked { -gtk-icon-source: -gtk-recolor(url(\"resource:///org/gtk/libgtk/"
    "theme/Adwaita/assets/check-symbolic.symbolic.png\")); }\n";

// GTK_THEME, when set, decides the theme over the settings.
bool themeIsAdwaita(void* settings) {
  using ObjectGet = void (*)(void*, const char*, ...);
  using Free = void (*)(void*);
  if (const char* forced = std::getenv("GTK_THEME")) {
    // A variant follows a colon, so "Adwaita:dark" passes while "Adwaita-dark" does not. A
    // variable that is set but empty gives false without consulting the settings.
    return std::strcmp(forced, "Adwaita") == 0 || std::strncmp(forced, "Adwaita:", 8) == 0;
  }
  auto objectGet = lookUp<ObjectGet>("g_object_get");
  auto release = lookUp<Free>("g_free");
  if (objectGet == nullptr || release == nullptr) return false;
  char* name = nullptr;
  // g_object_get returns a newly allocated copy of the string, hence the g_free below, which also
  // accepts null. The final null ends the variadic property list.
  objectGet(settings, "gtk-theme-name", &name, nullptr);
  const bool adwaita = name != nullptr && std::string(name) == "Adwaita";
  release(name);
  return adwaita;
}

bool everyMonitorAtScaleOne(void* display) {
  using Count = int (*)(void*);
  using Monitor = void* (*)(void*, int);
  using Scale = int (*)(void*);
  auto count = lookUp<Count>("gdk_display_get_n_monitors");
  auto monitor = lookUp<Monitor>("gdk_display_get_monitor");
  auto scale = lookUp<Scale>("gdk_monitor_get_scale_factor");
  if (count == nullptr || monitor == nullptr || scale == nullptr) return false;
  const int monitors = count(display);
  for (int i = 0; i < monitors; ++i) {
    void* m = monitor(display, i);
    if (m == nullptr || scale(m) != 1) return false;
  }
  // With no monitors the loop has checked nothing, so a count of zero is refused.
  return monitors > 0;
}

}  // namespace

bool UseBitmapCheckMarks() {
  using GetDefault = void* (*)();
  using NewProvider = void* (*)();
  using LoadData = int (*)(void*, const char*, long, void**);
  using AddProvider = void (*)(void*, void*, unsigned);
  using Unref = void (*)(void*);
  auto settings = lookUp<GetDefault>("gtk_settings_get_default");
  auto display = lookUp<GetDefault>("gdk_display_get_default");
  auto screen = lookUp<GetDefault>("gdk_screen_get_default");
  auto newProvider = lookUp<NewProvider>("gtk_css_provider_new");
  auto load = lookUp<LoadData>("gtk_css_provider_load_from_data");
  auto add = lookUp<AddProvider>("gtk_style_context_add_provider_for_screen");
  auto unref = lookUp<Unref>("g_object_unref");
  if (settings == nullptr || display == nullptr || screen == nullptr || newProvider == nullptr ||
      load == nullptr || add == nullptr || unref == nullptr)
    return false;
  if (settings() == nullptr || display() == nullptr || screen() == nullptr) return false;
  if (!themeIsAdwaita(settings()) || !everyMonitorAtScaleOne(display())) return false;
  void* provider = newProvider();
  if (provider == nullptr) return false;
  bool used = false;
  // Length -1 tells GTK that the text is null-terminated. No error object is requested, so the
  // return value alone reports a failed load.
  if (load(provider, kMarks, -1, nullptr) != 0) {
    const unsigned kApplicationPriority = 600;  // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
    add(screen(), provider, kApplicationPriority);
    used = true;
  }
  unref(provider);  // the screen keeps its own reference
  return used;
}
