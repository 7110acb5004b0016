// The About dialog's first page and the program's web site.
#ifndef APP_ABOUT_PAGE_H
#define APP_ABOUT_PAGE_H

#include <string>

extern const char kWebsiteAddress[];

// The About page (UTF-8 markup): this copy's version, author and web site,
// what the program does, its editions, and the people behind it with their
// portraits (stored images of the content).
std::string GetAboutText();

#endif  // APP_ABOUT_PAGE_H
