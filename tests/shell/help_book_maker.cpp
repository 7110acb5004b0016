/*
 * Builds small HTML help books as zip archives and can then change what the archives say about
 * their entries. HelpBookFiles lists the project, contents, index and one page, WriteZip packs
 * such a list, and DeclareSizes patches the finished file in place, so it has to run after
 * WriteZip. The packed data stays as it was; just the header fields change.
 */
#include "help_book_maker.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "shell_test_util.h"

namespace {

// Bytes are stored lowest first. The cast to uint8_t comes before widening, since a negative char
// would otherwise fill the upper bits. All four bytes from at on must exist.
uint32_t Get32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t Get16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

}  // namespace

const char kHelpProject[] =
    "[OPTIONS]\nContents file=contents.hhc\nIndex file=index.hhk\nDefault topic=index.html\n"
    "Title=Crafted\n";

// The additional entries go after the four standard ones.
std::vector<ZipEntrySpec> HelpBookFiles(const std::string& contents,
                                        const std::vector<ZipEntrySpec>& more,
                                        const std::string& project) {
  std::vector<ZipEntrySpec> files = {
      {"book.hhp", project, 0},
      {"contents.hhc", contents, 0},
      {"index.hhk", "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Page\">"
                    "<param name=\"Local\" value=\"index.html\"></object></ul>",
       0},
      {"index.html", "<html><head><title>Page</title></head><body><p>Text</body></html>", 0}};
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

std::string Repeated(const std::string& text, size_t times) {
  std::string repeated;
  repeated.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

void WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
  wxFileOutputStream file(wxString::FromUTF8(path));
  wxZipOutputStream zip(file, 9);
  const std::string zeros(1 << 16, '\0');
  for (const ZipEntrySpec& entry : entries) {
    zip.PutNextEntry(wxString::FromUTF8(entry.name));
    zip.Write(entry.text.data(), entry.text.size());
    // Long runs of zeros are written in blocks of 65536, so memory use does not grow with them:
    // 100000 zeros take one full block and one of 34464.
    for (size_t left = entry.zeros; left > 0;) {
      const size_t n = left < zeros.size() ? left : zeros.size();
      zip.Write(zeros.data(), n);
      left -= n;
    }
  }
  // Closing writes the central directory, which DeclareSizes depends on.
  zip.Close();
}

// The same size is set for every entry in both of its headers; a negative crc leaves the checksums
// alone.
void DeclareSizes(const std::string& path, uint32_t size, int64_t crc) {
  std::string zip = ReadFile(path);
  // The end of central directory record: entry count at 10, directory
  // offset at 16.
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return;
  const unsigned count = Get16(zip, end + 10);
  size_t at = Get32(zip, end + 16);
  for (unsigned i = 0; i < count; ++i) {
    // Central header: checksum at 16, unpacked size at 24, local header
    // offset at 42; local header: checksum at 14, unpacked size at 22.
    const size_t local = Get32(zip, at + 42);
    Put32(zip, at + 24, size);
    Put32(zip, local + 22, size);
    if (crc >= 0) {
      Put32(zip, at + 16, uint32_t(crc));
      Put32(zip, local + 14, uint32_t(crc));
    }
    // A central header is 46 fixed bytes plus name, extra field and comment: for "book.hhp" with
    // neither of the latter, 54.
    at += 46 + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
  }
  WriteFile(path, zip);
}
