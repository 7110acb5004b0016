// The expected output of every golden script run in an XML or JSON kind is
// read by the outside tool: xmllint validates the XML against the DTD it
// carries, jq reads the JSON. A script run in both kinds (the same file
// through "// run:") answers the same statuses and rows in each.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db_test_util.h"

namespace {

using dbtest::quote;
using dbtest::run;

const std::string kSourceDir = TEST_SOURCE_DIR;

std::string headerValue(const std::string& script, const std::string& key) {
  const std::string text = dbtest::readFile(script);
  const std::string marker = "// " + key + ":";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t end = text.find('\n', at);
  std::string value = text.substr(at + marker.size(), end - at - marker.size());
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// success="true" or "false" per statement, the number of table rows and the
// number of objects in flat straws.
std::string xmlSummary(const std::string& out) {
  const std::string file = " " + quote(out);
  return trimmed(run("xmllint --xpath '//mql_result/status/@success' " + file + " | tr -d ' '")) +
         "\n" + trimmed(run("xmllint --xpath 'count(//trow)'" + file)) + "\n" +
         trimmed(run("xmllint --xpath 'count(//flatstraw/matched_object)'" + file));
}

std::string jsonSummary(const std::string& out) {
  const std::string file = " " + quote(out);
  return trimmed(run("jq -r '.mql_results[] | \"success=\\\"\\(.status_success)\\\"\"'" +
                     file)) +
         "\n" + trimmed(run("jq '[.mql_results[].table.trows[]?] | length'" + file)) + "\n" +
         trimmed(run("jq '[.mql_results[].flatsheaf?.straws[]?.matched_objects[]?] | length'" +
                     file));
}

TEST(GoldenOutputKinds, EveryXmlAndJsonOutputIsReadByItsTool) {
  std::map<std::string, std::string> xml_by_run, json_by_run;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSourceDir)) {
    if (entry.path().extension() != ".mql") continue;
    const std::string script = entry.path().string();
    const std::string options = headerValue(script, "mqlrun");
    const std::string out = entry.path().parent_path() / (entry.path().stem().string() + ".out");
    const std::string shared = headerValue(script, "run");
    int status = 0;
    if (options.find("xml") != std::string::npos) {
      const std::string errors = run("xmllint --valid --noout " + quote(out), &status, true);
      EXPECT_EQ(status, 0) << out << ":\n" << errors;
      if (!shared.empty()) xml_by_run[shared] = xmlSummary(out);
      ++checked;
    } else if (options.find("json") != std::string::npos) {
      const std::string errors = run("jq -e .mql_results " + quote(out), &status, true);
      EXPECT_EQ(status, 0) << out << ":\n" << errors;
      if (!shared.empty()) json_by_run[shared] = jsonSummary(out);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  for (const auto& xml : xml_by_run) {
    const auto json = json_by_run.find(xml.first);
    if (json == json_by_run.end()) continue;
    EXPECT_EQ(xml.second, json->second) << xml.first;
    EXPECT_NE(xml.second.find("success"), std::string::npos) << xml.first;
  }
}

}  // namespace
