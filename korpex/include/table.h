// Table: the engine's general-purpose table of text cells.
//
// It is the result of every MQL statement that yields no sheaf (a header of
// typed columns, then rows), printed as console text, XML or JSON; and the
// database object keeps small catalogue caches in tables and searches them by
// one or two columns. Cells are always text; the column types only label the
// columns for readers of the output. Columns are counted from 1.
#ifndef TABLE_H
#define TABLE_H

#include <cstddef>
#include <list>
#include <string>

class OvexOutput;
class Table;
class TableRow;

enum TableColumnType {
  kTCString = 0,
  kTCInteger = 1,
  kTCID_D = 2,
  kTCMonad_m = 3,
  kTCBool = 4,
  kTCEnum = 5,
  kTCListOfInteger = 6,
  kTCListOfID_D = 7,
  kTCListOfEnum = 8,
  kTCSetOfMonads = 9
};

// The name of a column type ("string", "enum", ...). An unknown value writes
// "tc_type = N" to standard error and throws TableException.
std::string TCT2String(TableColumnType tc_type);

// Walks the cells of one row. Valid while the row lives and only gains cells.
class TableRowIterator {
 public:
  TableRowIterator();
  explicit TableRowIterator(const TableRow* pMotherRow);

  bool hasNext() const;
  // The current cell; then moves one cell on.
  std::string next();
  // Moves one cell back and gives the cell now current.
  std::string previous();
  std::string current() const;
  // The given column of the row, whatever the position.
  std::string getColumn(int column) const;

 private:
  void checkMother() const;

  const TableRow* m_pMotherRow;
  std::list<std::string>::const_iterator m_it;
};

// One row: its cells in order. A row may hold any number of cells.
class TableRow : public std::list<std::string> {
 public:
  TableRow() = default;
  explicit TableRow(const std::list<std::string>& cells)
      : std::list<std::string>(cells) {}
  TableRow(const TableRow&) = default;
  TableRow& operator=(const TableRow&) = default;
  virtual ~TableRow() = default;

  // Throws TableColumnException for a column outside the row.
  std::string getColumn(int column) const;
  int size() const { return static_cast<int>(std::list<std::string>::size()); }
  TableRowIterator iterator() const { return TableRowIterator(this); }

  bool operator==(const TableRow& other) const;
};

// Walks the rows of a table. Valid while the table lives and rows are only
// appended (Table::erase hands out a fresh one).
class TableIterator {
 public:
  TableIterator();
  explicit TableIterator(Table* pMotherTable);

  bool hasNext() const;
  // The current row; then moves one row on.
  TableRow& next();
  // Moves one row back and gives the row now current.
  TableRow& previous();
  TableRow& current() const;
  std::string getColumn(int column) const;
  std::string getColumnAndAdvance(int column);

 private:
  friend class Table;
  void checkMother() const;
  void checkNotAtEnd() const;

  Table* m_pMotherTable;
  std::list<TableRow>::iterator m_it;
};

class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // Virtual: a statement result is a Table that its taker deletes as one.
  virtual ~Table() = default;

  // One header column; the enumeration name is empty for columns that are
  // neither kTCEnum nor kTCListOfEnum.
  void appendHeader(const std::string& caption, TableColumnType type,
                    const std::string& enum_name);

  // Appends an empty row.
  void startNewRow();
  // Begins the next row: opens one only when the table has rows already, so
  // that "startRow, then append each cell" gives one row per pass; on an
  // empty table the first append opens the first row.
  void startRow();
  // A new cell at the end of the last row (opening a first row if needed).
  void append(const std::string& cell);
  void appendRow(const std::list<std::string>& cells);

  std::size_t size() const { return m_rows.size(); }

  // Removes every row; the header stays.
  void clear() { m_rows.clear(); }
  // Removes the last row, if any: a row made before the write it reports
  // goes again when the write is not kept.
  void dropLastRow() noexcept {
    if (!m_rows.empty()) m_rows.pop_back();
  }
  // Removes the iterator's current row and gives an iterator on the row
  // that followed it. Iterators on the removed row become invalid.
  TableIterator erase(const TableIterator& it);

  TableIterator iterator() { return TableIterator(this); }

  // The first row whose cell in the column equals the value (ASCII case
  // folded when asked), or an iterator at the end.
  TableIterator find(const std::string& value, int column,
                     bool bCaseInsensitive);
  TableIterator findTwoColumns(const std::string& value1, int column1,
                               const std::string& value2, int column2,
                               bool bCaseInsensitive);

  std::string getColumn(const TableIterator& it, int column) const;
  // Throws TableColumnException (after a line on standard error) when the
  // row has no such column.
  void updateRow(const TableIterator& it, const std::string& value,
                 int column);

  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printXMLRows(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;
  void printJSONRows(OvexOutput* pOut) const;
  // The DTD declarations of the XML form, for a document's internal subset.
  static void printDTD(OvexOutput* pOut);

  // Rows only; the headers are not compared.
  bool operator==(const Table& other) const { return m_rows == other.m_rows; }

 private:
  friend class TableIterator;

  std::list<TableRow> m_rows;
  TableRow m_header_captions;
  std::list<TableColumnType> m_column_types;
  TableRow m_enum_names;
};

// Database names: the first 31 characters, ASCII letters lower-cased (the
// same whatever locale the process runs under).
void lowerCaseIdentifier31(const std::string& in, std::string& out);

// Boolean columns are stored as one character.
inline char boolToYN(bool b) { return b ? 'Y' : 'N'; }
inline bool isYes(char c) { return c == 'Y'; }

#endif  // TABLE_H
