// Test helpers for the engine's composed exception messages
// ("Class:file:line:text"): tests compare only the text after the third colon.
#ifndef TESTS_SUPPORT_THROWN_TEXT_H
#define TESTS_SUPPORT_THROWN_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "korpex_exception.h"

// The message text proper: what follows "Class:file:line:".
inline std::string thrownText(const std::string& message) {
  size_t p = 0;
  for (int i = 0; i < 3; ++i) {
    p = message.find(':', p);
    if (p == std::string::npos) return message;
    ++p;
  }
  return message.substr(p);
}

// Expects STATEMENT to throw CLS (or a subclass) whose text proper is TEXT.
#define EXPECT_THROW_TEXT(STATEMENT, CLS, TEXT)                               \
  do {                                                                        \
    bool thrown_text_caught = false;                                          \
    try {                                                                     \
      STATEMENT;                                                              \
    } catch (const CLS& thrown_text_e) {                                      \
      thrown_text_caught = true;                                              \
      EXPECT_EQ(thrownText(thrown_text_e.what()), std::string(TEXT));         \
    }                                                                         \
    EXPECT_TRUE(thrown_text_caught) << "expected " #CLS " from " #STATEMENT; \
  } while (0)

#endif  // TESTS_SUPPORT_THROWN_TEXT_H
