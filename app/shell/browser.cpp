#include "browser.h"

#include <unistd.h>

#include <vector>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sound.h>
#include <wx/utils.h>

namespace {

// Starts the program with these arguments; true when it was started.
bool Start(const std::vector<wxString>& arguments) {
  std::vector<wxCharBuffer> buffers;
  for (const wxString& argument : arguments) buffers.push_back(argument.utf8_str());
  std::vector<const char*> argv;
  for (const wxCharBuffer& buffer : buffers) argv.push_back(buffer.data());
  argv.push_back(nullptr);
  wxLogNull quiet;
  const long pid = wxExecute(argv.data(), wxEXEC_ASYNC, nullptr, nullptr);
  return pid > 0 || pid == -1;
}

// The toolkit's only sound backend here writes to the OSS device; without
// one it would "play" into nothing.
bool ToolkitCanPlay() { return access("/dev/dsp", W_OK) == 0; }

}  // namespace

wxString FindProgramOnPath(const wxString& name) {
  wxPathList path;
  path.AddEnvList("PATH");
  return path.FindAbsoluteValidPath(name);
}

bool LaunchBrowser(const wxString& address) {
  wxString quoted = address;
  quoted.Replace("\"", "%22");
  const wxString opener = FindProgramOnPath("xdg-open");
  if (opener.empty()) return false;
  return Start({opener, quoted});
}

void PlaySoundFile(const wxString& path) {
  if (!wxFileExists(path)) return;
  if (ToolkitCanPlay()) {
    wxLogNull quiet;
    wxSound sound(path, false);
    if (sound.IsOk() && sound.Play(wxSOUND_ASYNC)) return;
  }
  const wxString aplay = FindProgramOnPath("aplay");
  if (!aplay.empty()) {
    Start({aplay, "-q", path});
    return;
  }
  const wxString paplay = FindProgramOnPath("paplay");
  if (!paplay.empty()) Start({paplay, path});
}
