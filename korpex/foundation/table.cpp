/*
 * Holds a table of text cells as a list of rows, each a list of strings, and prints it as a
 * console grid, XML or JSON through an OvexOutput. The header lives in three parallel lists
 * (captions, types and enum names), which the printers walk in step. TableIterator and
 * TableRowIterator wrap list positions together with a pointer to the table or row they walk,
 * which must outlive them. Columns are counted from 1. Searches return an iterator at the end when
 * nothing matches, and misuse of an iterator or a column throws.
 */
#include "table.h"

#include <iostream>
#include <ostream>
#include <utility>
#include <vector>

#include "korpex_exception.h"
#include "ovex_output.h"
#include "string_func.h"

namespace {

bool isEnumType(TableColumnType type) {
  return type == kTCEnum || type == kTCListOfEnum;
}

// Both comparison functions return 0 for equal text, so one test serves both. Ignoring case covers
// ASCII letters only.
bool cellMatches(const std::string& cell, const std::string& value,
                 bool bCaseInsensitive) {
  return (bCaseInsensitive ? compareNoCase(cell, value)
                           : compareStrings(cell, value)) == 0;
}

// The cell of a 1-based column, or null when the row has no such column.
const std::string* cellAt(const TableRow& row, int column) {
  // A list has no random access, so the cell is reached by stepping from the front. Column 0 and
  // negative columns count as missing.
  if (column < 1 || column > row.size()) return nullptr;
  auto it = row.begin();
  for (int i = 1; i < column; ++i) ++it;
  return &*it;
}

}  // namespace

// These names are also the values allowed for the type attribute in printDTD, so a new column type
// has to be added in both places.
std::string TCT2String(TableColumnType tc_type) {
  switch (tc_type) {
    case kTCString: return "string";
    case kTCInteger: return "integer";
    case kTCID_D: return "id_d";
    case kTCMonad_m: return "monad_m";
    case kTCBool: return "bool";
    case kTCEnum: return "enum";
    case kTCListOfInteger: return "list_of_integer";
    case kTCListOfID_D: return "list_of_id_d";
    case kTCListOfEnum: return "list_of_enum";
    case kTCSetOfMonads: return "set_of_monads";
  }
  std::cerr << "tc_type = " << static_cast<int>(tc_type) << std::endl;
  KORPEX_THROW(TableException,
               std::string(__FILE__) +
                   ": TCT2String(tc_type): tc_type unknown. Please contact "
                   "the author of Korpex.");
}

// ---------------------------------------------------------------------------
// TableRow and its iterator

std::string TableRow::getColumn(int column) const {
  return TableRowIterator(this).getColumn(column);
}

bool TableRow::operator==(const TableRow& other) const {
  // The casts pick the comparison of std::list; comparing the rows directly would call this
  // operator again without end.
  return static_cast<const std::list<std::string>&>(*this) ==
         static_cast<const std::list<std::string>&>(other);
}

// An iterator made this way belongs to no row, and its methods throw, hasNext() included, until a
// real one is assigned to it.
TableRowIterator::TableRowIterator() : m_pMotherRow(nullptr) {}

TableRowIterator::TableRowIterator(const TableRow* pMotherRow)
    : m_pMotherRow(pMotherRow) {
  if (m_pMotherRow != nullptr) m_it = m_pMotherRow->begin();
}

void TableRowIterator::checkMother() const {
  if (m_pMotherRow == nullptr) {
    KORPEX_THROW(TableRowException, "No mother table row.");
  }
}

bool TableRowIterator::hasNext() const {
  checkMother();
  return m_it != m_pMotherRow->end();
}

std::string TableRowIterator::next() {
  if (!hasNext()) KORPEX_THROW(TableRowException, "No more elements left.");
  // Returns the cell at the current position and then steps on, so the iterator stands between
  // cells and hasNext() tells whether one follows.
  return *m_it++;
}

// Steps back first and then returns the cell, so next() followed by previous() gives the same cell
// twice. From the end it returns the last cell; at the first cell it throws.
std::string TableRowIterator::previous() {
  checkMother();
  if (m_it == m_pMotherRow->begin()) throw TableRowException();
  --m_it;
  return *m_it;
}

std::string TableRowIterator::current() const {
  if (!hasNext()) KORPEX_THROW(TableRowException, "No more elements left.");
  return *m_it;
}

// Counts from the start of the row, so the iterator's own position neither matters nor changes.
std::string TableRowIterator::getColumn(int column) const {
  checkMother();
  const std::string* pCell = cellAt(*m_pMotherRow, column);
  if (pCell == nullptr) throw TableColumnException();
  return *pCell;
}

// ---------------------------------------------------------------------------
// TableIterator

TableIterator::TableIterator() : m_pMotherTable(nullptr) {}

TableIterator::TableIterator(Table* pMotherTable)
    : m_pMotherTable(pMotherTable) {
  // Rows are list nodes, so this position stays valid while other rows are added or erased;
  // erasing its own row ends it.
  if (m_pMotherTable != nullptr) m_it = m_pMotherTable->m_rows.begin();
}

void TableIterator::checkMother() const {
  if (m_pMotherTable == nullptr) {
    KORPEX_THROW(TableException, "No mother table.");
  }
}

void TableIterator::checkNotAtEnd() const {
  if (!hasNext()) KORPEX_THROW(TableException, "No more elements left.");
}

// Throws for an iterator without a table instead of returning false, so a default-made iterator
// cannot pass for one at the end.
bool TableIterator::hasNext() const {
  checkMother();
  return m_it != m_pMotherTable->m_rows.end();
}

// Returns a reference to the row itself, so changes made through it change the table.
TableRow& TableIterator::next() {
  checkNotAtEnd();
  return *m_it++;
}

TableRow& TableIterator::previous() {
  checkMother();
  if (m_it == m_pMotherTable->m_rows.begin()) {
    KORPEX_THROW(TableException, "No more elements left.");
  }
  // Moving back is allowed from the end, where it lands on the last row.
  --m_it;
  return *m_it;
}

TableRow& TableIterator::current() const {
  checkNotAtEnd();
  return *m_it;
}

std::string TableIterator::getColumn(int column) const {
  return current().getColumn(column);
}

std::string TableIterator::getColumnAndAdvance(int column) {
  // The cell is read before the step. If the iterator is at the end or the column is missing,
  // getColumn throws and the position does not change.
  std::string result = getColumn(column);
  ++m_it;
  return result;
}

// ---------------------------------------------------------------------------
// Table: filling, searching, changing

void Table::appendHeader(const std::string& caption, TableColumnType type,
                         const std::string& enum_name) {
  // All three lists grow together, with an enum name stored even for columns of other types. The
  // printers advance one iterator per list for each caption and would read the wrong entry, or run
  // past the end, if the lengths differed.
  m_header_captions.push_back(caption);
  m_column_types.push_back(type);
  m_enum_names.push_back(enum_name);
}

void Table::startNewRow() { m_rows.emplace_back(); }

// Opens a row only when there is already one. On an empty table it does nothing, because the first
// append() opens the row; a loop of startRow() and append() therefore leaves no blank row at the
// top.
void Table::startRow() {
  if (!m_rows.empty()) startNewRow();
}

void Table::append(const std::string& cell) {
  if (m_rows.empty()) startNewRow();
  m_rows.back().push_back(cell);
}

void Table::appendRow(const std::list<std::string>& cells) {
  // Builds the new row as a copy of the given cells, so the caller's list stays independent.
  m_rows.emplace_back(cells);
}

TableIterator Table::erase(const TableIterator& it) {
  // This check comes first because it also rejects an iterator without a table. Erasing at the end
  // position, or with another list's iterator, is undefined for std::list.
  it.checkNotAtEnd();
  if (it.m_pMotherTable != this) {
    KORPEX_THROW(TableException, "Iterator of another table.");
  }
  TableIterator following(this);
  // The erased position, and any copy of it, is no longer usable. A loop that erases has to go on
  // from the returned iterator, which stands at the row after it or at the end.
  following.m_it = m_rows.erase(it.m_it);
  return following;
}

// Searches from the first row and returns the first match. Without a match the iterator is at the
// end, so callers test hasNext() before reading. Rows too short to have the column are passed
// over, and a column below 1 matches nothing.
TableIterator Table::find(const std::string& value, int column,
                          bool bCaseInsensitive) {
  TableIterator it(this);
  for (; it.m_it != m_rows.end(); ++it.m_it) {
    const std::string* pCell = cellAt(*it.m_it, column);
    if (pCell != nullptr && cellMatches(*pCell, value, bCaseInsensitive)) {
      break;
    }
  }
  return it;
}

// Both cells have to match in the same row. A row lacking either column is skipped, even if the
// other one matches.
TableIterator Table::findTwoColumns(const std::string& value1, int column1,
                                    const std::string& value2, int column2,
                                    bool bCaseInsensitive) {
  TableIterator it(this);
  for (; it.m_it != m_rows.end(); ++it.m_it) {
    const std::string* pCell1 = cellAt(*it.m_it, column1);
    const std::string* pCell2 = cellAt(*it.m_it, column2);
    if (pCell1 != nullptr && pCell2 != nullptr &&
        cellMatches(*pCell1, value1, bCaseInsensitive) &&
        cellMatches(*pCell2, value2, bCaseInsensitive)) {
      break;
    }
  }
  return it;
}

std::string Table::getColumn(const TableIterator& it, int column) const {
  return it.current().getColumn(column);
}

void Table::updateRow(const TableIterator& it, const std::string& value,
                      int column) {
  // current() throws at the end, so the loop below works on a real row, by reference.
  TableRow& row = it.current();
  int col_index = 1;
  // Changes only a cell that exists: a column below 1 or beyond the row's last cell falls out of
  // the loop and throws, and the row is not extended.
  for (std::string& cell : row) {
    if (col_index == column) {
      cell = value;
      return;
    }
    ++col_index;
  }
  std::cerr << "Error: " << __FILE__ << ":"
            << "Table::updateRow(): column_index '" << column
            << "' out of range. col_index = '" << col_index << "'."
            << std::endl;
  KORPEX_THROW(TableColumnException,
               "Table::updateRow(): column index out of range.");
}

// ---------------------------------------------------------------------------
// Console form

namespace {

// Each column gets two dashes more than its width, for the blank on either side of the cell. A
// width of 3 gives "+-----+".
void printRule(std::ostream& os, OvexOutput* pOut,
               const std::vector<std::size_t>& widths) {
  os << '+';
  for (std::size_t w : widths) os << std::string(w + 2, '-') << '+';
  pOut->newline();
}

void printCells(std::ostream& os, OvexOutput* pOut, const TableRow& cells,
                const std::vector<std::size_t>& widths) {
  os << '|';
  std::size_t i = 0;
  for (const std::string& cell : cells) {
    // The subtraction is unsigned, so each width must be at least the cell's size; printConsole
    // ensures this by passing every row to widen() first. In a column of width 4, "ab" is followed
    // by three blanks and the bar.
    os << ' ' << cell << std::string(widths[i] - cell.size() + 1, ' ') << '|';
    ++i;
  }
  pOut->newline();
}

// Raises each width to the longest cell seen so far, counted in bytes. A row with more cells than
// the header adds columns, which keeps the index in printCells within bounds.
void widen(std::vector<std::size_t>& widths, const TableRow& cells) {
  std::size_t i = 0;
  for (const std::string& cell : cells) {
    if (i == widths.size()) widths.push_back(0);
    if (cell.size() > widths[i]) widths[i] = cell.size();
    ++i;
  }
}

}  // namespace

void Table::printConsole(OvexOutput* pOut) const {
  // The header is built as an ordinary row, so that widen() and printCells() treat it like the
  // data.
  TableRow header;
  auto type_it = m_column_types.begin();
  auto enum_it = m_enum_names.begin();
  for (const std::string& caption : m_header_captions) {
    std::string cell = caption + " : " + TCT2String(*type_it);
    if (isEnumType(*type_it)) cell += "(" + *enum_it + ")";
    header.push_back(cell);
    ++type_it;
    ++enum_it;
  }

  std::vector<std::size_t> widths(static_cast<std::size_t>(header.size()), 0);
  widen(widths, header);
  // All rows have to be measured before the first line is printed, so the table is walked twice.
  for (const TableRow& row : m_rows) widen(widths, row);

  std::ostream& os = *pOut->getOutputStream();
  printRule(os, pOut, widths);
  printCells(os, pOut, header, widths);
  printRule(os, pOut, widths);
  for (const TableRow& row : m_rows) printCells(os, pOut, row, widths);
  printRule(os, pOut, widths);
}

// ---------------------------------------------------------------------------
// XML form

void Table::printXML(OvexOutput* pOut) const {
  // Elements come out in the order the DTD demands: the header before the rows, and the caption
  // before the type within each header column.
  pOut->startTag("table", true);
  pOut->startTag("theader", true);
  auto type_it = m_column_types.begin();
  auto enum_it = m_enum_names.begin();
  for (const std::string& caption : m_header_captions) {
    pOut->startTag("theadercolumn", true);
    pOut->startTag("tcaption", false);
    pOut->printEscapedXML(caption);
    pOut->endTag("tcaption", false);
    AttributePairList attributes;
    attributes.push_back(std::make_pair(std::string("type"), TCT2String(*type_it)));
    // Only enum columns carry enum_type, which is why the DTD marks it #IMPLIED while type is
    // #REQUIRED.
    if (isEnumType(*type_it)) {
      attributes.push_back(std::make_pair(std::string("enum_type"), *enum_it));
    }
    pOut->emptyTagWithAttributes("ttype", attributes, false);
    pOut->endTag("theadercolumn", false);
    ++type_it;
    ++enum_it;
  }
  pOut->endTag("theader", true);
  printXMLRows(pOut);
  pOut->endTag("table", true);
}

void Table::printXMLRows(OvexOutput* pOut) const {
  for (const TableRow& row : m_rows) {
    pOut->startTag("trow", true);
    for (const std::string& cell : row) {
      pOut->startTag("tcolumn", true);
      // Cell text can hold any characters, so it goes through the escaping call instead of
      // straight to the stream.
      pOut->printEscapedXML(cell);
      pOut->endTag("tcolumn", false);
    }
    pOut->endTag("trow", true);
  }
}

void Table::printDTD(OvexOutput* pOut) {
  // Has to agree with what printXML writes: tag names, their order and the attributes. The two
  // adjacent literals for the type list have no comma between them and form one line.
  static const char* const kLines[] = {
      "  <!ELEMENT table (theader, trow*) >",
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
      "     type (bool|string|integer|id_d|monad_m|enum|list_of_integer|"
      "list_of_id_d|list_of_enum|set_of_monads) #REQUIRED",
      "     enum_type CDATA #IMPLIED >",
      "  <!ATTLIST trow >",
      "  <!ATTLIST tcolumn >",
  };
  std::ostream& os = *pOut->getOutputStream();
  for (const char* line : kLines) {
    os << line;
    pOut->newline();
  }
}

// ---------------------------------------------------------------------------
// JSON form

void Table::printJSON(OvexOutput* pOut) const {
  // Writes a label and its value, not a complete document, so the caller has to have opened the
  // surrounding JSON object.
  pOut->jsonLabel("table");
  pOut->jsonStartStruct();
  pOut->jsonLabel("theader");
  pOut->jsonStartArray();
  auto type_it = m_column_types.begin();
  auto enum_it = m_enum_names.begin();
  for (const std::string& caption : m_header_captions) {
    pOut->jsonStartStruct();
    pOut->jsonLabel("tcaption");
    pOut->jsonOutString(caption);
    pOut->jsonLabel("ttype");
    pOut->jsonOutString(TCT2String(*type_it));
    // Columns of other types leave out the enum_type key instead of giving it an empty value.
    if (isEnumType(*type_it)) {
      pOut->jsonLabel("enum_type");
      pOut->jsonOutString(*enum_it);
    }
    pOut->jsonEndStruct();
    ++type_it;
    ++enum_it;
  }
  pOut->jsonEndArray();
  printJSONRows(pOut);
  pOut->jsonEndStruct();
}

void Table::printJSONRows(OvexOutput* pOut) const {
  pOut->jsonLabel("trows");
  pOut->jsonStartArray();
  // Each row becomes an object with a single "tcolumns" array. Cells are written as strings
  // whatever the column type, so the integer 5 appears as "5".
  for (const TableRow& row : m_rows) {
    pOut->jsonStartStruct();
    pOut->jsonLabel("tcolumns");
    pOut->jsonStartArray();
    for (const std::string& cell : row) {
      pOut->jsonSeparator();
      pOut->jsonOutString(cell);
    }
    pOut->jsonEndArray();
    pOut->jsonEndStruct();
  }
  pOut->jsonEndArray();
}

// ---------------------------------------------------------------------------

void lowerCaseIdentifier31(const std::string& in, std::string& out) {
  // out must not be the same string as in, since clearing it would leave nothing to read; toLower
  // has no such limit.
  out.clear();
  // Keeps at most the first 31 bytes, so two names that differ only after byte 31 give the same
  // result.
  for (std::size_t i = 0; i < in.size() && i < 31; ++i) {
    const char c = in[i];
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
}
