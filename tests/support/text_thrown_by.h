// Runs a callable and gives the text proper of the engine exception it throws,
// so that tables of cases can hold the expected texts.
#ifndef TESTS_SUPPORT_TEXT_THROWN_BY_H
#define TESTS_SUPPORT_TEXT_THROWN_BY_H

#include <string>

#include "korpex_exception.h"
#include "thrown_text.h"

// The text after "Class:file:line:", or "<no exception>".
template <class F>
std::string textThrownBy(F f) {
  try {
    f();
  } catch (const KorpexException& e) {
    return thrownText(e.what());
  }
  return "<no exception>";
}

#endif  // TESTS_SUPPORT_TEXT_THROWN_BY_H
