// The main window's running score and the answer sound.
#include <wx/filename.h>

#include "browser.h"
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
