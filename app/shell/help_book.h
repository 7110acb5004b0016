// The user's guide is a zip (the help book) that the toolkit's help viewer
// reads as it likes, without bounds: a book that unpacks to gigabytes keeps
// it busy without end, and a book that is no zip gives a blank window. So
// the program reads the book through once before it hands it over.
#ifndef APP_HELP_BOOK_H
#define APP_HELP_BOOK_H

#include <cstddef>

#include <wx/string.h>

enum class HelpBookCheck {
  kReadable,    // a zip that unpacks whole, within the limit, with a help project
  kUnreadable,  // missing, empty, no zip, damaged, or without a help project (.hhp)
  kTooLarge     // unpacks to more than the limit
};

// The most that the help book may unpack to.
constexpr size_t kHelpBookLimit = 64 * 1024 * 1024;

// Reads every entry of the zip at path, counting the bytes actually
// unpacked (the sizes a zip declares can lie), and stops as soon as they
// pass the limit.
HelpBookCheck CheckHelpBook(const wxString& path, size_t limit = kHelpBookLimit);

// What the user is told when the book is refused; names the file.
wxString HelpBookRefusal(const wxString& path, HelpBookCheck check);

#endif  // APP_HELP_BOOK_H
