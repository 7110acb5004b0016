// The user's guide is a zip (the help book) that the toolkit's help viewer
// reads as it likes, without bounds: a book that unpacks to gigabytes keeps
// it busy without end, a book that is no zip gives a blank window, and
// deeply nested or tag-laden markup freezes or crashes it. So the program
// reads the book through once before it hands it over.
#ifndef APP_HELP_BOOK_H
#define APP_HELP_BOOK_H

#include <cstddef>

#include <wx/string.h>

enum class HelpBookCheck {
  kReadable,    // a zip that unpacks whole, within the limit, with a help project
  kUnreadable,  // missing, not a regular file, empty, no zip, damaged, without one help
                // project (.hhp) at its root, or past the bounds on what it holds
  kTooLarge     // unpacks to more than the limit
};

// The most that the help book may unpack to.
constexpr size_t kHelpBookLimit = 64 * 1024 * 1024;

// Reads every entry of the zip at path, counting the bytes actually
// unpacked (the sizes a zip declares can lie), and stops as soon as they
// pass the limit. Refused as unreadable besides: more than 10,000 files;
// more than one project at the root, or one over 1 MB; a file named
// "*.cached"; a project whose contents, index or first page is not a file
// of the book; a contents, index or page file (.hhc, .hhk, .htm, .html, or
// any file the project names as one) with more than 20,000 tags or nested
// more than 64 levels deep.
HelpBookCheck CheckHelpBook(const wxString& path, size_t limit = kHelpBookLimit);

// What the user is told when the book is refused; names the file.
wxString HelpBookRefusal(const wxString& path, HelpBookCheck check);

#endif  // APP_HELP_BOOK_H
