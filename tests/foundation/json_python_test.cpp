// The reader and the compact writer against Python's json module: reading a
// text and writing it compactly must give exactly Python's sorted compact
// dump of the same text.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "json_documents.h"
#include "json_reader.h"
#include "python_json.h"

namespace {

// A refused text gives an empty string, which can never equal a dump, since a JSON value takes at
// least one character. The reason travels separately through error, which is overwritten on
// success too.
std::string readAndWriteCompact(const std::string& text, std::string& error) {
  JSONReader reader;
  bool ok = false;
  std::unique_ptr<JSONValue> value(reader.parse(text, ok));
  error = reader.getErrorMessage();
  if (!ok) return std::string();
  std::ostringstream out;
  value->printCompact(out, false);
  return out.str();
}

TEST(JSONPythonTest, GeneratedDocumentsMatchPythonsSortedDump) {
  if (!python_json::available()) GTEST_SKIP() << "no python3";
  json_documents::Generator generator(5);
  std::vector<std::string> documents;
  for (int i = 0; i < 3000; ++i) documents.push_back(generator.document());
  std::vector<std::string> dumps;
  // All the documents go to Python in one batch, and dumps[i] is taken to belong to documents[i].
  // A failed batch must stop here, before the loop indexes dumps.
  ASSERT_TRUE(python_json::sortedCompactDumps(documents, dumps));
  for (std::size_t i = 0; i < documents.size(); ++i) {
    std::string error;
    ASSERT_EQ(readAndWriteCompact(documents[i], error), dumps[i])
        << "document: " << documents[i] << "\n" << error;
  }
}

TEST(JSONPythonTest, ContentDocumentMatchesPythonsSortedDump) {
  if (!python_json::available()) GTEST_SKIP() << "no python3";
  const std::vector<std::string> documents = {json_documents::contentDocument(1)};
  std::vector<std::string> dumps;
  ASSERT_TRUE(python_json::sortedCompactDumps(documents, dumps));
  std::string error;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both large texts in full, as
  // EXPECT_EQ would; only the reader's message is shown.
  EXPECT_TRUE(readAndWriteCompact(documents[0], error) == dumps[0]) << error;
}

}  // namespace
