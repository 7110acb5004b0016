/*
 * Exercises the table class through its public calls and compares complete results rather than
 * fragments: cell lists, thrown texts, stderr output and whole printed documents. The tests build
 * a small table in memory, search or change it through iterators, then print it into a string
 * stream by way of an output object whose kind selects console, XML or JSON form. The XML and JSON
 * documents are also written to temporary files and handed to xmllint and jq, so those two
 * commands must be on the path. Each test builds its own tables, so the tests can run in any
 * order.
 */
#include "table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ovex_output.h"
#include "text_thrown_by.h"

namespace {

// The word/pos table used throughout.
void fillExample(Table& table) {
  // The third argument qualifies the column type: the printers show it as enum(psp) or as
  // enum_type, and a plain string column leaves it empty.
  table.appendHeader("word", kTCString, "");
  table.appendHeader("pos", kTCEnum, "psp");
  for (const auto& row : std::vector<std::vector<std::string>>{
           {"house", "noun"}, {"walk", "verb"}}) {
    // Opens the row that the following append() calls fill, so that the four cells form two rows
    // of two.
    table.startRow();
    for (const std::string& cell : row) table.append(cell);
  }
}

// Builds expected output from single lines. The placement of the line break matters: console
// output ends each line with one, while indented XML puts one in front, so {"a", "b"} with "\n"
// before gives "\na\nb".
std::string lines(const std::vector<std::string>& ls, const char* before,
                  const char* after) {
  std::string s;
  for (const std::string& l : ls) s += before + l + after;
  return s;
}

// Runs the command through the shell and returns its standard output. Error output is included
// only when the command itself redirects it with 2>&1. A failed start or a nonzero status leaves a
// marker in the text, so a comparison with the expected output shows it.
std::string readCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "<popen failed>";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose() gives the wait status, not the bare exit code, so on Linux a command that exits with
  // 1 is reported as <exit 256>.
  const int rc = pclose(p);
  if (rc != 0) out += "<exit " + std::to_string(rc) + ">";
  return out;
}

std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "table_test_" + name;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before another process reads it. Binary mode keeps the bytes exactly as printed.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<std::string> rowCells(const TableRow& row) {
  return std::vector<std::string>(row.begin(), row.end());
}

// ---------------------------------------------------------------------------
// Filling and searching

TEST(Table, StartRowThenAppendGivesOneRowPerPass) {
  Table table;
  table.startRow();
  // startRow() alone adds nothing to the count; the row shows up once cells are appended.
  EXPECT_EQ(table.size(), 0u);
  table.append("a");
  table.append("b");
  table.startRow();
  table.append("c");
  ASSERT_EQ(table.size(), 2u);
  TableIterator it = table.iterator();
  EXPECT_EQ(rowCells(it.next()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rowCells(it.next()), (std::vector<std::string>{"c"}));
  EXPECT_FALSE(it.hasNext());

  Table fresh;
  fresh.append("x");  // opens the first row by itself
  EXPECT_EQ(fresh.size(), 1u);
  // The size goes from 1 to 3: a row opened by startNewRow() counts even without cells, and
  // appendRow() adds a row of its own instead of filling that one.
  fresh.startNewRow();
  fresh.appendRow({"y", "z"});
  EXPECT_EQ(fresh.size(), 3u);
  EXPECT_EQ(fresh.iterator().current().getColumn(1), "x");
}

TEST(Table, FindByOneAndTwoColumns) {
  Table table;
  table.appendRow({"65536", "word", "abc"});
  table.appendRow({"131072", "Word", "x"});
  table.appendRow({"65536", "phrase"});
  table.appendRow({"131072", "word", "ABC"});

  // The arguments are the text, the column counted from 1, and whether case is ignored. The result
  // stands on the first matching row.
  EXPECT_EQ(table.find("word", 2, false).getColumn(1), "65536");
  EXPECT_EQ(table.find("WORD", 2, true).getColumn(1), "65536");
  EXPECT_FALSE(table.find("WORD", 2, false).hasNext());
  // An exact search passes "abc" in the first row and the two-cell third row, and stops at the
  // fourth. Ignoring case, the first row already matches, hence 65536 on the next check.
  EXPECT_EQ(table.find("ABC", 3, false).getColumn(1), "131072");
  EXPECT_EQ(table.find("ABC", 3, true).getColumn(1), "65536");
  // A column outside the table is not an error for a search: 0, -1 and 4 all give an iterator
  // without a next row, the same answer as for text that is not found.
  EXPECT_FALSE(table.find("65536", 0, false).hasNext());
  EXPECT_FALSE(table.find("65536", -1, true).hasNext());
  EXPECT_FALSE(table.find("abc", 4, true).hasNext());

  // The first row where both cells match; a row matching one is passed over.
  TableIterator it = table.findTwoColumns("131072", 1, "word", 2, false);
  // The second row has 131072 but "Word", so the exact search goes on to the fourth row. With case
  // ignored below, the second row matches and its third cell is "x".
  EXPECT_EQ(it.getColumn(3), "ABC");
  it = table.findTwoColumns("131072", 1, "word", 2, true);
  EXPECT_EQ(it.getColumn(3), "x");
  // Both texts occur in the table, but in different rows, so there is no match.
  EXPECT_FALSE(table.findTwoColumns("65536", 1, "x", 3, true).hasNext());
  EXPECT_FALSE(table.findTwoColumns("65536", 1, "phrase", 5, true).hasNext());
}

TEST(Table, UpdateEraseAndClear) {
  Table table;
  table.appendHeader("id", kTCID_D, "");
  table.appendRow({"1", "one"});
  table.appendRow({"2", "two"});
  table.appendRow({"3", "three"});

  TableIterator it = table.find("2", 1, false);
  table.updateRow(it, "TWO", 2);
  EXPECT_EQ(table.getColumn(it, 2), "TWO");

  // Capturing has to begin before the failing call and be collected after it; textThrownBy() takes
  // the exception, so control does reach the collecting line.
  testing::internal::CaptureStderr();
  const std::string text = textThrownBy([&] { table.updateRow(it, "x", 5); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "Table::updateRow(): column index out of range.");
  // The row has two cells, so the 3 reported here is the first column it lacks, while 5 is the
  // column that was asked for.
  EXPECT_EQ(err, "Error: korpex/foundation/table.cpp:Table::updateRow(): "
                 "column_index '5' out of range. col_index = '3'.\n");
  EXPECT_THROW(table.updateRow(it, "x", 0), TableColumnException);
  // Neither refused update touched the row, and the iterator still stands on it.
  EXPECT_EQ(table.getColumn(it, 2), "TWO");

  // erase() returns an iterator to the row after the erased one, and the test goes on with that
  // result, not with the old iterator. Erasing "2" leads to "3"; erasing "3", the last row, leads
  // to the end, where a further erase throws and removes nothing.
  TableIterator following = table.erase(it);
  EXPECT_EQ(following.getColumn(1), "3");
  EXPECT_EQ(table.size(), 2u);
  following = table.erase(following);
  EXPECT_FALSE(following.hasNext());
  EXPECT_EQ(textThrownBy([&] { table.erase(following); }),
            "No more elements left.");
  EXPECT_EQ(table.size(), 1u);

  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.iterator().hasNext());
  // The header stays.
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputConsole, 3);
  table.printConsole(&out);
  // With no rows, the rule under the captions is followed directly by the closing rule. The
  // caption "id : id_d" has 9 characters, and a space on either side makes 11 dashes.
  EXPECT_EQ(os.str(), lines({"+-----------+", "| id : id_d |", "+-----------+",
                             "+-----------+"},
                            "", "\n"));
}

TEST(Table, EqualityComparesRowsOnly) {
  Table a, b;
  a.appendHeader("x", kTCString, "");
  a.appendRow({"1", "2"});
  b.appendRow({"1", "2"});
  EXPECT_TRUE(a == b);
  b.append("3");
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(TableRow({"a"}) == TableRow({"a"}));
  // A trailing empty cell counts: rows of different length are unequal even if the extra cell
  // holds no text.
  EXPECT_FALSE(TableRow({"a"}) == TableRow({"a", ""}));
}

// ---------------------------------------------------------------------------
// Iterators

TEST(TableRowIterator, WalksAndReadsColumns) {
  const TableRow row({"a", "b", "c"});
  EXPECT_EQ(row.size(), 3);
  EXPECT_EQ(row.getColumn(3), "c");
  TableRowIterator it = row.iterator();
  EXPECT_THROW(it.previous(), TableRowException);
  EXPECT_EQ(textThrownBy([&] { it.previous(); }), "A Table row exception occurred.");
  // next() returns the cell at the position and then steps past it; previous() steps back first
  // and then returns. Going forward, back and forward again therefore yields "a" three times.
  EXPECT_EQ(it.next(), "a");
  EXPECT_EQ(it.previous(), "a");
  EXPECT_EQ(it.next(), "a");
  EXPECT_EQ(it.next(), "b");
  // current() reads without moving, which is why next() returns the same "c" two lines further on.
  EXPECT_EQ(it.current(), "c");
  EXPECT_EQ(it.getColumn(1), "a");  // whatever the position
  EXPECT_EQ(it.next(), "c");
  EXPECT_FALSE(it.hasNext());
  EXPECT_EQ(textThrownBy([&] { it.next(); }), "No more elements left.");
  EXPECT_EQ(textThrownBy([&] { it.current(); }), "No more elements left.");
  // Columns run from 1 to 3 here, so these values cover zero, a negative number and one past the
  // end, both through the iterator and directly on the row.
  for (int bad : {0, -1, 4}) {
    EXPECT_EQ(textThrownBy([&] { it.getColumn(bad); }),
              "A Table column exception occurred.");
    EXPECT_THROW(row.getColumn(bad), TableColumnException);
  }

  // A default-constructed iterator belongs to no row, and even hasNext() throws instead of
  // answering false.
  TableRowIterator none;
  EXPECT_EQ(textThrownBy([&] { none.hasNext(); }), "No mother table row.");
  EXPECT_EQ(textThrownBy([&] { none.getColumn(1); }), "No mother table row.");
  // The copy takes over the position, here the end of the row.
  TableRowIterator copy = it;
  EXPECT_FALSE(copy.hasNext());
}

TEST(TableIterator, WalksRowsAndRefusesPastTheEnds) {
  Table table;
  table.appendRow({"1", "one"});
  table.appendRow({"2", "two"});
  TableIterator it = table.iterator();
  EXPECT_EQ(textThrownBy([&] { it.previous(); }), "No more elements left.");
  // Reads column 2 of the first row and then moves on, so current() is the second row and
  // previous() returns to the first.
  EXPECT_EQ(it.getColumnAndAdvance(2), "one");
  EXPECT_EQ(it.current().getColumn(1), "2");
  EXPECT_EQ(it.previous().getColumn(1), "1");
  it.next();
  it.next();
  EXPECT_FALSE(it.hasNext());
  // Each lambda has a type of its own; std::function gives them a common one and drops their
  // return values. All five calls must fail at the end without moving the iterator, because
  // previous() below still has to yield the last row.
  for (auto op : std::vector<std::function<void()>>{
           [&] { it.next(); }, [&] { it.current(); },
           [&] { it.getColumn(1); }, [&] { it.getColumnAndAdvance(1); },
           [&] { table.getColumn(it, 1); }}) {
    EXPECT_EQ(textThrownBy(op), "No more elements left.");
  }
  EXPECT_EQ(it.previous().getColumn(2), "two");
  EXPECT_THROW(it.getColumn(3), TableColumnException);

  TableIterator none;
  for (auto op : std::vector<std::function<void()>>{
           [&] { none.hasNext(); }, [&] { none.next(); },
           [&] { none.previous(); }, [&] { none.current(); },
           [&] { table.getColumn(none, 1); }}) {
    EXPECT_EQ(textThrownBy(op), "No mother table.");
  }
}

// ---------------------------------------------------------------------------
// Writers

TEST(TablePrint, ConsoleFormOfTheExample) {
  Table table;
  fillExample(table);
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputConsole, 3);
  table.printConsole(&out);
  // A column is as wide as its widest text, caption included: "word : string" has 13 characters,
  // so "house" is padded to 13 and the rule has 15 dashes.
  EXPECT_EQ(os.str(), lines({"+---------------+-----------------+",
                             "| word : string | pos : enum(psp) |",
                             "+---------------+-----------------+",
                             "| house         | noun            |",
                             "| walk          | verb            |",
                             "+---------------+-----------------+"},
                            "", "\n"));
}

TEST(TablePrint, ConsoleWidthsCountBytesAndRowsMayBeRagged) {
  Table table;
  // The hex escapes end where intended because "t" is not a hexadecimal digit.
  table.appendRow({"\xC3\xA9t\xC3\xA9", "x"});  // "été": five bytes
  table.appendRow({"a"});
  table.appendRow({"b", "c", "wide"});
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputConsole, 3);
  table.printConsole(&out);
  // Without a header, the caption line shrinks to a single bar and the widths come from the cells
  // alone. A short row ends after its last cell and is not filled up with empty columns.
  EXPECT_EQ(os.str(), lines({"+-------+---+------+",
                             "|",
                             "+-------+---+------+",
                             "| \xC3\xA9t\xC3\xA9 | x |",
                             "| a     |",
                             "| b     | c | wide |",
                             "+-------+---+------+"},
                            "", "\n"));
}

TEST(TablePrint, IndentedXMLOfTheExample) {
  Table table;
  fillExample(table);
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputXML, 3);
  out.incIndent();  // inside an enclosing element
  table.printXML(&out);
  // Each line starts with its line break, so the text begins with one and has none after the
  // closing tag.
  EXPECT_EQ(os.str(),
            lines({"   <table>",
                   "      <theader>",
                   "         <theadercolumn><tcaption>word</tcaption>"
                   "<ttype type=\"string\"/></theadercolumn>",
                   "         <theadercolumn><tcaption>pos</tcaption>"
                   "<ttype type=\"enum\" enum_type=\"psp\"/></theadercolumn>",
                   "      </theader>",
                   "      <trow>",
                   "         <tcolumn>house</tcolumn>",
                   "         <tcolumn>noun</tcolumn>",
                   "      </trow>",
                   "      <trow>",
                   "         <tcolumn>walk</tcolumn>",
                   "         <tcolumn>verb</tcolumn>",
                   "      </trow>",
                   "   </table>"},
                  "\n", ""));
}

// A whole XML document: declaration, the DTD as internal subset, the table.
std::string xmlDocument(const Table& table, eOutputKind kind) {
  std::ostringstream os;
  OvexOutput out(3, &os, kind, 3);
  out.printXMLDecl();
  out.newline();
  // The name given here becomes the document type and must equal the root element that printXML()
  // writes, or validation fails. The declaration has to come first and the DTD before the root
  // element.
  out.startDTD("table");
  Table::printDTD(&out);
  out.endDTD();
  table.printXML(&out);
  out.newline();
  return os.str();
}

TEST(TablePrint, DTDLines) {
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputCompactXML, 3);
  // The DTD belongs to no particular table, so it is printed without one. It requires a theader in
  // every table but lets trow be absent, and enum_type is optional because only enum columns carry
  // it.
  Table::printDTD(&out);
  EXPECT_EQ(os.str(),
            lines({"  <!ELEMENT table (theader, trow*) >",
                   "  <!ELEMENT theader (theadercolumn)* >",
                   "  <!ELEMENT theadercolumn (tcaption, ttype) >",
                   "  <!ELEMENT tcaption (#PCDATA)* >",
                   "  <!ELEMENT ttype EMPTY >",
                   "  <!ELEMENT trow (tcolumn)* >",
                   "  <!ELEMENT tcolumn (#PCDATA)* >",
                   "  <!ATTLIST table >",
                   "  <!ATTLIST theader >",
                   "  <!ATTLIST theadercolumn >",
                   "  <!ATTLIST tcaption >",
                   "  <!ATTLIST ttype ",
                   "     type (bool|string|integer|id_d|monad_m|enum|"
                   "list_of_integer|list_of_id_d|list_of_enum|set_of_monads)"
                   " #REQUIRED",
                   "     enum_type CDATA #IMPLIED >",
                   "  <!ATTLIST trow >",
                   "  <!ATTLIST tcolumn >"},
                  "", "\n"));
}

TEST(TablePrint, XMLDocumentsAreValidAgainstTheDTD) {
  Table example;
  fillExample(example);
  // Every column type, texts that need escapes, an empty cell.
  Table varied;
  // Relies on the column types being consecutive values from kTCString to kTCSetOfMonads; a new
  // type added between them is covered automatically, provided the DTD lists its name.
  for (int t = kTCString; t <= kTCSetOfMonads; ++t) {
    const auto type = static_cast<TableColumnType>(t);
    varied.appendHeader("c<" + std::to_string(t) + "&", type,
                        t == kTCEnum || t == kTCListOfEnum ? "e\"1" : "");
  }
  // Five cells under ten captions are still valid, since the DTD does not tie the number of cells
  // to the number of columns.
  varied.appendRow({"a<b", "x & y", "", "\"q\"", "1 > 0"});
  Table empty;

  // Numbers the files across both loops, doc0 to doc5, so that no two documents share a name.
  int n = 0;
  for (const Table* pTable : {&example, &varied, &empty}) {
    for (eOutputKind kind : {kOutputXML, kOutputCompactXML}) {
      const std::string path =
          writeTemp("doc" + std::to_string(n++) + ".xml",
                    xmlDocument(*pTable, kind));
      // xmllint prints nothing for a valid document with --noout. Its complaints arrive through
      // 2>&1 and a nonzero status adds a marker, so the empty string means success.
      EXPECT_EQ(readCommand("xmllint --valid --noout " + path + " 2>&1"), "")
          << xmlDocument(*pTable, kind);
      std::remove(path.c_str());
    }
  }
  // The compact document holds the same elements without layout.
  EXPECT_NE(xmlDocument(example, kOutputCompactXML).find(
                "<table><theader><theadercolumn><tcaption>word</tcaption>"),
            std::string::npos);
}

std::string jsonDocument(const Table& table, eOutputKind kind) {
  std::ostringstream os;
  OvexOutput out(3, &os, kind, 3);
  // printJSON() writes only the member "table": {...}; the surrounding struct turns it into a
  // complete JSON document that jq can parse.
  out.jsonStartStruct();
  table.printJSON(&out);
  out.jsonEndStruct();
  return os.str();
}

TEST(TablePrint, JSONFormsOfTheExample) {
  Table table;
  fillExample(table);

  std::ostringstream os;
  OvexOutput out(3, &os, kOutputJSON, 3);
  table.printJSON(&out);
  EXPECT_EQ(os.str(), std::string("\"table\": {\n"
                                  "   \"theader\": [\n"
                                  "      {\n"
                                  "         \"tcaption\": \"word\",\n"
                                  "         \"ttype\": \"string\"\n"
                                  "      },\n"
                                  "      {\n"
                                  "         \"tcaption\": \"pos\",\n"
                                  "         \"ttype\": \"enum\",\n"
                                  "         \"enum_type\": \"psp\"\n"
                                  "      }\n"
                                  "   ],\n"
                                  "   \"trows\": [\n"
                                  "      {\n"
                                  "         \"tcolumns\": [\n"
                                  "            \"house\",\n"
                                  "            \"noun\"\n"
                                  "         ]\n"
                                  "      },\n"
                                  "      {\n"
                                  "         \"tcolumns\": [\n"
                                  "            \"walk\",\n"
                                  "            \"verb\"\n"
                                  "         ]\n"
                                  "      }\n"
                                  "   ]\n"
                                  "}"));

  std::ostringstream compact;
  OvexOutput cout_(3, &compact, kOutputCompactJSON, 3);
  table.printJSON(&cout_);
  EXPECT_EQ(compact.str(),
            "\"table\":{\"theader\":[{\"tcaption\":\"word\",\"ttype\":\"string\"},"
            "{\"tcaption\":\"pos\",\"ttype\":\"enum\",\"enum_type\":\"psp\"}],"
            "\"trows\":[{\"tcolumns\":[\"house\",\"noun\"]},"
            "{\"tcolumns\":[\"walk\",\"verb\"]}]}");
}

TEST(TablePrint, JSONOfBothKindsParsesToTheSameValue) {
  Table example;
  fillExample(example);
  // Covers the characters JSON must escape (quote, backslash, tab, line break) along with a slash,
  // a two-byte letter and an empty cell.
  Table escapes;
  escapes.appendHeader("q\"/\\", kTCListOfEnum, "e\tn");
  escapes.appendRow({"line\nbreak", "\xC3\xA9", ""});
  Table noRows;
  noRows.appendHeader("x", kTCInteger, "");

  int n = 0;
  for (const Table* pTable : {&example, &escapes, &noRows}) {
    const std::string indented =
        writeTemp("t" + std::to_string(n) + "_3.json",
                  jsonDocument(*pTable, kOutputJSON));
    const std::string compact =
        writeTemp("t" + std::to_string(n) + "_4.json",
                  jsonDocument(*pTable, kOutputCompactJSON));
    ++n;
    // -S sorts the keys and -c prints on one line, so layout and member order drop out and only
    // the values are compared.
    const std::string a = readCommand("jq -S -c . " + indented + " 2>&1");
    const std::string b = readCommand("jq -S -c . " + compact + " 2>&1");
    // Two identical error texts would also be equal, so each table is checked further below
    // against a text of its own.
    EXPECT_EQ(a, b);
    if (pTable == &example) {
      // The sorted keys put enum_type before tcaption, unlike the order in which printJSON()
      // writes them.
      EXPECT_EQ(a,
                "{\"table\":{\"theader\":[{\"tcaption\":\"word\",\"ttype\":"
                "\"string\"},{\"enum_type\":\"psp\",\"tcaption\":\"pos\","
                "\"ttype\":\"enum\"}],\"trows\":[{\"tcolumns\":[\"house\","
                "\"noun\"]},{\"tcolumns\":[\"walk\",\"verb\"]}]}}\n");
    } else if (pTable == &escapes) {
      // -r prints the decoded strings, each followed by a line break, so the escapes must come
      // back as the original characters; the first cell alone takes up two lines.
      EXPECT_EQ(readCommand("jq -r '.table.trows[0].tcolumns[0], "
                            ".table.theader[0].tcaption, "
                            ".table.theader[0].enum_type' " + compact),
                "line\nbreak\nq\"/\\\ne\tn\n");
    } else {
      // A table without rows still has its trows member, as an empty array.
      EXPECT_EQ(a, "{\"table\":{\"theader\":[{\"tcaption\":\"x\",\"ttype\":"
                   "\"integer\"}],\"trows\":[]}}\n");
    }
    std::remove(indented.c_str());
    std::remove(compact.c_str());
  }
}

// ---------------------------------------------------------------------------
// Conversions

TEST(TCT2String, NamesAndUnknownValue) {
  // Listed in the order of the enumerators' values, because the loop uses the value as the index.
  const std::vector<std::string> names = {
      "string", "integer", "id_d", "monad_m", "bool", "enum",
      "list_of_integer", "list_of_id_d", "list_of_enum", "set_of_monads"};
  for (int t = 0; t < 10; ++t) {
    EXPECT_EQ(TCT2String(static_cast<TableColumnType>(t)), names[t]);
  }

  testing::internal::CaptureStderr();
  // Declared outside the try block so that the text outlives the exception. If nothing is thrown
  // it stays empty and the checks below fail.
  std::string message;
  try {
    TCT2String(static_cast<TableColumnType>(10));
  } catch (const TableException& e) {
    message = e.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tc_type = 10\n");
  EXPECT_EQ(thrownText(message),
            "korpex/foundation/table.cpp: TCT2String(tc_type): tc_type "
            "unknown. Please contact the author of Korpex.");
  // rfind() with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(message.rfind("TableException:korpex/foundation/table.cpp:", 0),
            0u);
}

TEST(TableConversions, LowerCaseIdentifier31AndYesNo) {
  // Starts with old content to show that the result replaces it, even for an empty identifier.
  std::string out = "old";
  lowerCaseIdentifier31("", out);
  EXPECT_EQ(out, "");
  lowerCaseIdentifier31("AbCdEfGhIjKlMnOpQrStUvWxYzABCDEFGHIJKLMN", out);
  // The input has 40 letters; the result keeps the first 31, the 26 of the alphabet and then
  // "abcde".
  EXPECT_EQ(out, "abcdefghijklmnopqrstuvwxyzabcde");
  // Only A-Z fold: other bytes pass unchanged, under any locale.
  lowerCaseIdentifier31("\xC4Z\xDE_9", out);
  EXPECT_EQ(out, "\xC4z\xDE_9");

  EXPECT_EQ(boolToYN(true), 'Y');
  EXPECT_EQ(boolToYN(false), 'N');
  EXPECT_TRUE(isYes('Y'));
  // Only the capital letter that boolToYN() produces counts as yes.
  EXPECT_FALSE(isYes('y'));
  EXPECT_FALSE(isYes('N'));
}

}  // namespace
