// Crafted help books for the tests: zips written with the toolkit, some of
// whose declared sizes or checksums are then changed.
#ifndef TESTS_SHELL_HELP_BOOK_MAKER_H
#define TESTS_SHELL_HELP_BOOK_MAKER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One entry: the text, followed by that many zero bytes.
struct ZipEntrySpec {
  std::string name;
  std::string text;
  size_t zeros;
};

// The project of a small help book, naming "contents.hhc", "index.hhk" and
// "index.html" as its contents, index and first page.
extern const char kHelpProject[];

// The files of a small help book: the project, then the three files it
// names (the contents given), then `more`.
std::vector<ZipEntrySpec> HelpBookFiles(const std::string& contents,
                                        const std::vector<ZipEntrySpec>& more = {},
                                        const std::string& project = kHelpProject);

// The text that many times over.
std::string Repeated(const std::string& text, size_t times);

// A zip of the entries, deflated.
void WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries);

// Changes the unpacked size that every entry declares, in its local header
// and in the central directory (and its checksum, when one is given). A
// reader stops at the first entry whose size is wrong, so the entry meant to
// lie comes first.
void DeclareSizes(const std::string& path, uint32_t size, int64_t crc = -1);

#endif  // TESTS_SHELL_HELP_BOOK_MAKER_H
