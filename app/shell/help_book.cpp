#include "help_book.h"

#include <memory>
#include <vector>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

HelpBookCheck CheckHelpBook(const wxString& path, size_t limit) {
  wxLogNull quiet;
  wxFileInputStream file(path);
  if (!file.IsOk()) return HelpBookCheck::kUnreadable;
  wxZipInputStream zip(file);
  if (!zip.IsOk()) return HelpBookCheck::kUnreadable;
  std::vector<char> buffer(64 * 1024);
  size_t unpacked = 0;
  bool project = false;
  for (;;) {
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    if (!entry) break;
    if (entry->GetName().Lower().EndsWith(".hhp")) project = true;
    for (;;) {
      zip.Read(buffer.data(), buffer.size());
      const size_t read = zip.LastRead();
      unpacked += read;
      if (unpacked > limit) return HelpBookCheck::kTooLarge;
      if (read == 0) break;
    }
    // An entry ends cleanly only when its size and checksum came out right.
    if (zip.GetLastError() != wxSTREAM_EOF) return HelpBookCheck::kUnreadable;
  }
  // No more entries: the end of the zip's directory, not a read failure.
  if (zip.GetLastError() != wxSTREAM_EOF || !project) return HelpBookCheck::kUnreadable;
  return HelpBookCheck::kReadable;
}

wxString HelpBookRefusal(const wxString& path, HelpBookCheck check) {
  const wxString why = check == HelpBookCheck::kTooLarge
                           ? wxString::Format("unpacks to more than %u MB",
                                              static_cast<unsigned>(kHelpBookLimit >> 20))
                           : wxString("is missing or is not a readable help book");
  return "The User's Guide could not be opened: the file " + path + " " + why + ".";
}
