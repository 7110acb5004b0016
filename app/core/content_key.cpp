/*
 * Builds the key string on the first call and hands out the same object afterwards.
 */
#include "content_key.h"

#ifndef VORMINDEL_CONTENT_KEY
#error "the build sets VORMINDEL_CONTENT_KEY"
#endif

const std::string& contentKey() {
  static const std::string key(VORMINDEL_CONTENT_KEY);
  return key;
}
