// The part of speech of an analysis, per language, by the priority of the
// search texts.
#include <gtest/gtest.h>

#include <string>

#include "pos_from_tags.h"
#include "text_thrown_by.h"

namespace {

// Runs getPOSFromTags over a table of languages and tag strings, then checks the type of the
// exception it throws. In the table one column serves both outcomes: textThrownBy turns an
// exception into its text, and its marker "<no exception>" tells the loop to compare the returned
// code instead.
TEST(POSFromTagsTest, CodesAndErrors) {
  struct Case {
    const char* language;
    const char* tags;
    const char* result;  // the code, or the exception's text
  };
  // Language names and tags are both case-sensitive: "Latin" is refused although "latin" works,
  // and ":v" finds no Latin verb.
  const Case cases[] = {
      // Priority wins over position.
      {"latin", ":NNSF:VAPRI1S:", "V"},
      {"latin", ":NNSF:", "N"},
      {"latin", ":PRNSM:", "PR"},
      {"latin", ":ANSM:PPNS", "PP"},        // ":PP" comes before ":A"
      {"latin", ":v", "Could not get pos from tags for Latin"},
      {"latin", "", "Could not get pos from tags for Latin"},
      {"latin", ":", "Could not get pos from tags for Latin"},
      {"Latin", ":V", "Could not recognize language Latin"},
      {"", ":V", "Could not recognize language "},
      {"greek", ":N-1NSF", "N-1.-"},
      {"greek", ":N-2xyz:N-1", "N-1.-"},    // ":N-1" searched before ":N-2"
      {"greek", ":N-4NSF", "Could not get pos from tags for Greek"},
      {"greek", ":N-1:V-PAI", "V"},
      {"greek", ":A>x:Ap", "Ap"},
      {"hebrew", ":V", "Could not get pos from tags for Hebrew"},
      {"hebrew", ":pI:P", "pI"},
      {"hebrew", ":vqp", "v"},
      {"spanish", ":PO-x:PPA", "PPA"},
      {"spanish", ":PP", "Could not get pos from tags for Spanish"},
      {"italian", ":PD-:PRB", "PRB"},
      {"italian", ":DP:D-", "D-"},
      {"italian", ":X", "Could not get pos from tags for Italian"},
      {"aramaic", ":NC:PP", "PP"},
      {"aramaic", ":V", "Could not get pos from tags for Aramaic"},
  };
  for (const Case& c : cases) {
    std::string result;
    // When the call throws, result stays empty and only the text in thrown is compared.
    const std::string thrown = textThrownBy([&] { result = getPOSFromTags(c.language, c.tags); });
    EXPECT_EQ(thrown == "<no exception>" ? result : thrown, c.result)
        << c.language << " " << c.tags;
  }
}

// The table sees only the text, so this test pins the type: any other exception passes the handler
// by and fails the test.
TEST(POSFromTagsTest, ThrowsTagsExceptionWithAPlainMessage) {
  try {
    getPOSFromTags("latin", ":x");
    FAIL() << "no exception";
  } catch (const TagsException& e) {
    EXPECT_EQ(e.what(), "Could not get pos from tags for Latin");
  }
}

}  // namespace
