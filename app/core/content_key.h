// The key with which the content database's pages are enciphered: a build
// setting (VORMINDEL_CONTENT_KEY, 7 bytes) read here and nowhere else. It is
// a secret of the build: nothing may write it into a message or a log.
#ifndef APP_CONTENT_KEY_H
#define APP_CONTENT_KEY_H

#include <string>

const std::string& contentKey();

#endif  // APP_CONTENT_KEY_H
