// The main window's running score, the answer sound, and the room the
// quiz pages have.
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>

#include <memory>

#include "browser.h"
#include "nubo_decoded_images.h"
#include "styled_toolbar.h"
#include "vrm_accessors.h"
#include "vrm_frame.h"

void VRMFrame::RegisterAnswer(bool correct) {
  ++m_answered;
  if (correct) {
    ++m_right;
    m_points += 3;
  } else {
    m_points -= 1;
  }
}

double VRMFrame::GetPercentageRight() const {
  if (m_answered == 0) return 0.0;
  return m_right * 100.0 / m_answered;
}

wxString VRMFrame::GetAnswerSoundPath() const {
  return wxString::FromUTF8(GetProgramBaseDir()) + "Resources" +
         wxFileName::GetPathSeparators()[0] + "correct_answer.wav";
}

void VRMFrame::PlaySound(const std::string& name) {
  if (!m_playSounds || name != "correct_answer") return;
  PlaySoundFile(GetAnswerSoundPath());
}

void VRMFrame::GetClientAreaSize(int& width, int& height) const {
  GetClientSize(&width, &height);
  if (m_pToolBar) height -= m_pToolBar->GetSize().GetHeight();
}

int VRMFrame::GetImageWidth(const std::string& location) {
  // Opened as the page view opens images; a word image is rendered once
  // and served from memory afterwards, and its picture is decoded once for
  // this and for the page that shows it.
  wxFileSystem fileSystem;
  std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(wxString::FromUTF8(location), wxFS_READ | wxFS_SEEKABLE));
  if (!file || !file->GetStream()) return -1;
  const wxBitmap picture = NuboDecodedImages::Decode(file.get());
  if (picture.IsOk()) return picture.GetWidth();
  // A file that does not decode is read once more, so that the toolkit
  // says why.
  file.reset(fileSystem.OpenFile(wxString::FromUTF8(location), wxFS_READ | wxFS_SEEKABLE));
  if (!file || !file->GetStream()) return -1;
  wxImage image(*file->GetStream(), wxBITMAP_TYPE_ANY);
  return image.IsOk() ? image.GetWidth() : -1;
}
