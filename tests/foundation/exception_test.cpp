/*
 * Checks the message text of the exception classes and that handlers for a base class receive its
 * subclasses. Messages composed by KORPEX_THROW carry a class, file and line prefix, while
 * directly constructed exceptions hold only their text.
 */
#include <gtest/gtest.h>

#include "korpex_exception.h"

namespace {

// The part after "Class:file:line:".
std::string textAfterPrefix(const std::string& msg) {
  // Each pass steps just past the next colon, so after three passes p is where the message starts.
  // The path itself must contain no colon.
  size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

TEST(KorpexException, ComposedMessageNamesClassFileAndLine) {
  try {
    KORPEX_THROW(BadMonadsException, "last < first");
  } catch (const KorpexException& e) {
    // The path is spelled relative to the source root, so the expectation depends on how the
    // compiler is given this file.
    const std::string prefix = "BadMonadsException:tests/foundation/exception_test.cpp:";
    ASSERT_EQ(e.what().compare(0, prefix.size(), prefix), 0) << e.what();
    const std::string rest = e.what().substr(prefix.size());
    const size_t colon = rest.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_GT(std::stoi(rest.substr(0, colon)), 0);
    EXPECT_EQ(textAfterPrefix(e.what()), "last < first");
  }
}

TEST(KorpexException, HandlersReceiveSubclasses) {
  bool caught = false;
  try {
    throw TableRowException();
  } catch (const TableException& e) {
    caught = true;
    EXPECT_EQ(e.what(), "A Table row exception occurred.");
  }
  EXPECT_TRUE(caught);

  caught = false;
  try {
    throw OvexDBDBError("A OvexDBDBError occurred.");
  } catch (const OvexDBException& e) {
    caught = true;
    // The matcher re-raises as a plain OvexDBException with the same text.
    OvexDBException plain(e.what());
    EXPECT_EQ(plain.what(), "A OvexDBDBError occurred.");
  }
  EXPECT_TRUE(caught);
}

TEST(KorpexException, FixedMessagesAndCopies) {
  OvexNULLValueException n;
  EXPECT_EQ(n.what(), "A OvexNULLValueException occurred: A NULL value was received from the backend.");
  EXPECT_EQ(TableColumnException().what(), "A Table column exception occurred.");
  // Copying into the base class slices the object, yet the message must survive.
  KorpexException copy(n);
  EXPECT_EQ(copy.what(), n.what());
  EXPECT_EQ(TagsException("VRMEnv not initialized.").what(), "VRMEnv not initialized.");
}

}  // namespace
