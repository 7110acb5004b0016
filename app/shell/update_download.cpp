/*
 * Streams an update or upgrade file to disk under a progress dialog, then turns the exchange's
 * outcome into a return value and, for failures other than cancellation, a message box. The
 * exchange is given two callbacks: one writes each received block and adds to the byte count, the
 * other turns that count into a bar position.
 */
#include "update_download.h"

#include <cstdio>
#include <memory>

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "update_info.h"
#include "vrm_app.h"
#include "vrm_frame.h"

namespace {

const int kDownloadBarMaximum = 1792;
const std::size_t kDownloadBlock = 16384;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void ShowDownloadError(const char* text) { wxMessageBox(text, "Error", wxOK | wxCENTRE, nullptr); }

}  // namespace

wxString ChooseDownloadFolder() {
  const wxString home = wxGetHomeDir();
  const wxString downloads = home + "/Downloads";
  if (wxDirExists(downloads)) return downloads;
  const wxString chosen = wxDirSelector("Choose a destination folder", home, 0, wxDefaultPosition,
                                        reinterpret_cast<wxWindow*>(GetMainFrame()));
  return chosen.empty() ? wxString("/tmp") : chosen;
}

bool DownloadUpdate(const UpdateInfo& record, bool isUpgrade) {
  const wxString path = ChooseDownloadFolder() + "/" +
                        (isUpgrade ? record.m_upgradeFileName : record.m_updateFileName);
  // Mode "wb" empties an existing file of the same name before the transfer starts.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.fn_str(), "wb"));
  if (file == nullptr) {
    ShowDownloadError("Write error getting web update download.");
    return false;
  }
  wxProgressDialog progress("Downloading update...",
                            "Downloading update.  Please be patient, even if the progress bar "
                            "below doesn't move for a while.",
                            kDownloadBarMaximum, reinterpret_cast<wxWindow*>(GetMainFrame()),
                            wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_SMOOTH);
  std::size_t written = 0;
  int shown = 0;
  const HttpOutcome outcome = ExchangeWithUpdateServer(
      record.GetURI(isUpgrade), 0,
      [&](const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file.get()) != size) return false;
        written += size;
        return true;
      },
      [&] {
        // One step is 16384 bytes, so 1,000,000 bytes give position 61. After 1792 steps (28 MiB)
        // the remainder starts the bar again from 0. It thus stays below the maximum during the
        // transfer; reaching that would make wxPD_AUTO_HIDE dismiss the dialog.
        const int blocks = static_cast<int>((written / kDownloadBlock) % kDownloadBarMaximum);
        if (blocks != shown) progress.Update(blocks);
        shown = blocks;
      });
  // fwrite may only have filled the stdio buffer, so this flush brings out errors the block
  // callback could not see. After a successful exchange, a failed flush leaves the switch and ends
  // in the write error at the bottom.
  const bool flushed = std::fflush(file.get()) == 0;
  switch (outcome) {
    case HttpOutcome::kOk:
      if (!flushed) break;
      progress.Update(kDownloadBarMaximum);
      return true;
    case HttpOutcome::kCancelled:
      return false;
    case HttpOutcome::kBadAddress:
      ShowDownloadError("URL error getting web update download.");
      return false;
    case HttpOutcome::kNoReply:
      ShowDownloadError("Error getting stream from URL.");
      return false;
    case HttpOutcome::kBadBody:
      ShowDownloadError("Read error getting web update download.");
      return false;
    case HttpOutcome::kWriteFailed:
      break;
  }
  ShowDownloadError("Write error getting web update download.");
  return false;
}
