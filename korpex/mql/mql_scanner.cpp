/*
 * Cuts the text of MQL statements into tokens, one per call of scan. scan skips blanks, looks at
 * the first byte and hands over to the routine for that kind of token, which fills the Token's
 * string, integer or character and returns the code through tagged. Code 0 means that the text has
 * ended. m_cursor carries the position from call to call, so a routine must leave it just behind
 * the last byte it used. Bytes that begin no token come back as stray bytes and do not stop the
 * scan.
 */
#include "mql_scanner.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "mql.h"
#include "mql_execution_environment.h"

namespace {

struct Keyword {
  // The pointer itself goes into Token::tag, so it must outlive the token, as the literals of the
  // table do.
  const char* text;  // lower case; also the token's description
  int code;
};

// Sorted by text, for binary search. gap? is not a word and is found apart.
const Keyword kKeywords[] = {
    {"abort", MQL_KEY_ABORT},
    {"add", MQL_KEY_ADD},
    {"aggregate", MQL_KEY_AGGREGATE},
    {"all", MQL_KEY_ALL},
    {"analyze", MQL_KEY_ANALYZE},
    {"and", MQL_KEY_AND},
    {"as", MQL_KEY_AS},
    {"ascii", MQL_KEY_ASCII},
    {"at", MQL_KEY_AT},
    {"begin", MQL_KEY_BEGIN},
    {"between", MQL_KEY_BETWEEN},
    {"by", MQL_KEY_BY},
    {"calculation", MQL_KEY_CALCULATION},
    {"commit", MQL_KEY_COMMIT},
    {"computed", MQL_KEY_COMPUTED},
    {"constants", MQL_KEY_CONSTANTS},
    {"count", MQL_KEY_COUNT},
    {"create", MQL_KEY_CREATE},
    {"database", MQL_KEY_DATABASE},
    {"default", MQL_KEY_DEFAULT},
    {"delete", MQL_KEY_DELETE},
    {"difference", MQL_KEY_DIFFERENCE},
    {"drop", MQL_KEY_DROP},
    {"encoding", MQL_KEY_ENCODING},
    {"enum", MQL_KEY_ENUM},
    {"enumeration", MQL_KEY_ENUMERATION},
    {"enumerations", MQL_KEY_ENUMERATIONS},
    {"exists", MQL_KEY_EXISTS},
    {"feature", MQL_KEY_FEATURE},
    {"features", MQL_KEY_FEATURES},
    {"first", MQL_KEY_FIRST},
    {"flat", MQL_KEY_FLAT},
    {"focus", MQL_KEY_FOCUS},
    {"from", MQL_KEY_FROM},
    {"full", MQL_KEY_FULL},
    {"gap", MQL_KEY_GAP},
    {"get", MQL_KEY_GET},
    {"go", MQL_KEY_GO},
    {"has", MQL_KEY_HAS},
    {"having", MQL_KEY_HAVING},
    {"id_d", MQL_KEY_ID_D},
    {"id_ds", MQL_KEY_ID_DS},
    {"if", MQL_KEY_IF},
    {"in", MQL_KEY_IN},
    {"index", MQL_KEY_INDEX},
    {"indexes", MQL_KEY_INDEXES},
    {"initialize", MQL_KEY_INITIALIZE},
    {"insert", MQL_KEY_INSERT},
    {"integer", MQL_KEY_INTEGER},
    {"intersect", MQL_KEY_INTERSECT},
    {"key", MQL_KEY_KEY},
    {"last", MQL_KEY_LAST},
    {"list", MQL_KEY_LIST},
    {"max", MQL_KEY_MAX},
    {"max_m", MQL_KEY_MAX_M},
    {"min", MQL_KEY_MIN},
    {"min_m", MQL_KEY_MIN_M},
    {"monad", MQL_KEY_MONAD},
    {"monads", MQL_KEY_MONADS},
    {"multiple", MQL_KEY_MULTIPLE},
    {"nil", MQL_KEY_NIL},
    {"noretrieve", MQL_KEY_NORETRIEVE},
    {"not", MQL_KEY_NOT},
    {"notexist", MQL_KEY_NOTEXIST},
    {"notexists", MQL_KEY_NOTEXISTS},
    {"object", MQL_KEY_OBJECT},
    {"objects", MQL_KEY_OBJECTS},
    {"of", MQL_KEY_OF},
    {"on", MQL_KEY_ON},
    {"or", MQL_KEY_OR},
    {"overlap", MQL_KEY_OVERLAP},
    {"part_of", MQL_KEY_PART_OF},
    {"quit", MQL_KEY_QUIT},
    {"range", MQL_KEY_RANGE},
    {"remove", MQL_KEY_REMOVE},
    {"replace", MQL_KEY_REPLACE},
    {"retrieve", MQL_KEY_RETRIEVE},
    {"returning", MQL_KEY_RETURNING},
    {"segment", MQL_KEY_SEGMENT},
    {"select", MQL_KEY_SELECT},
    {"set", MQL_KEY_SET},
    {"sets", MQL_KEY_SETS},
    {"sheaf", MQL_KEY_SHEAF},
    {"single", MQL_KEY_SINGLE},
    {"starts_in", MQL_KEY_STARTS_IN},
    {"string", MQL_KEY_STRING},
    {"substrate", MQL_KEY_SUBSTRATE},
    {"sum", MQL_KEY_SUM},
    {"transaction", MQL_KEY_TRANSACTION},
    {"type", MQL_KEY_TYPE},
    {"types", MQL_KEY_TYPES},
    {"union", MQL_KEY_UNION},
    {"unique", MQL_KEY_UNIQUE},
    {"universe", MQL_KEY_UNIVERSE},
    {"unorderedgroup", MQL_KEY_UNORDERED_GROUP},
    {"update", MQL_KEY_UPDATE},
    {"use", MQL_KEY_USE},
    {"using", MQL_KEY_USING},
    {"vacuum", MQL_KEY_VACUUM},
    {"where", MQL_KEY_WHERE},
    {"with", MQL_KEY_WITH},
    {"without", MQL_KEY_WITHOUT},
};

// Must match the longest entry in kKeywords: findKeyword turns longer words away and sizes its
// buffer by it, so a longer new keyword would not be found until this grows.
const std::size_t kLongestKeyword = 14;  // "unorderedgroup"
// Ten digits reach at most 9999999999, which is too large for 32 bits but fits the 64-bit value in
// scanInteger.
const int kMostIntegerDigits = 10;

// Plain ASCII ranges, unlike isalpha, do not depend on the locale; bytes from 128 up neither start
// nor continue a word.
bool isWordStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isWordByte(unsigned char c) { return isWordStart(c) || isDigit(c); }

bool isOctal(unsigned char c) { return c >= '0' && c <= '7'; }

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte a simple escape (backslash and one byte) stands for, or -1.
int simpleEscape(unsigned char c) {
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'v': return '\v';
    case 'b': return '\b';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'a': return '\a';
    case '\\': return '\\';
    case '?': return '?';
    case '\'': return '\'';
    case '"': return '"';
    default: return -1;
  }
}

const Keyword* findKeyword(const char* word, std::size_t length) {
  // Tested before the copy, since lower has room for kLongestKeyword bytes and the closing NUL.
  if (length > kLongestKeyword) return nullptr;
  char lower[kLongestKeyword + 1];
  for (std::size_t i = 0; i < length; ++i) {
    char c = word[i];
    // Only the copy is folded: SELECT and Select both find select, while an identifier keeps the
    // spelling it has in the text.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[length] = '\0';
  const Keyword* end = kKeywords + sizeof(kKeywords) / sizeof(kKeywords[0]);
  const Keyword* found = std::lower_bound(
      kKeywords, end, lower,
      [](const Keyword& k, const char* text) { return std::strcmp(k.text, text) < 0; });
  // lower_bound gives the first entry not less than the word, which need not be equal: "selec"
  // lands on "select" and fails this test.
  if (found != end && std::strcmp(found->text, lower) == 0) return found;
  return nullptr;
}

}  // namespace

// The text's data is NUL-terminated (std::string guarantees it), so every
// look one byte ahead of a byte before the end stays inside the text.
MQLScanner::MQLScanner(const std::string& text)
    : m_end(text.data() + text.size()),
      m_cursor(text.data()),
      m_tokenStart(text.data()),
      m_pToken(nullptr) {}

MQLScanner::~MQLScanner() {}

int MQLScanner::scan(Token* token) {
  m_pToken = token;
  while (m_cursor < m_end &&
         (*m_cursor == ' ' || *m_cursor == '\t' || *m_cursor == '\n' || *m_cursor == '\r')) {
    ++m_cursor;
  }
  if (m_cursor >= m_end) return 0;
  m_tokenStart = m_cursor;
  const unsigned char c = static_cast<unsigned char>(*m_cursor);
  if (isWordStart(c)) return scanWord();
  if (isDigit(c)) return scanInteger();
  if (c == '"') return scanDoubleQuoted();
  if (c == '\'') return scanSingleQuoted();
  if (c == '`') return scanMark();
  return scanOperator();
}

int MQLScanner::tagged(int code, const char* tag) {
  m_pToken->tag = tag;
  return code;
}

int MQLScanner::scanWord() {
  const char* p = m_cursor;
  while (p < m_end && isWordByte(static_cast<unsigned char>(*p))) ++p;
  const std::size_t length = static_cast<std::size_t>(p - m_cursor);
  // The whole run of word bytes is looked up, not a prefix: "inner" is an identifier although it
  // begins with the keyword in.
  const Keyword* keyword = findKeyword(m_cursor, length);
  m_cursor = p;
  if (keyword != nullptr) {
    // gap? is one token only when the question mark touches the word; "gap ?" gives the keyword
    // gap and then a stray byte. At the end of the text *m_cursor is the closing NUL, which fails
    // the test.
    if (keyword->code == MQL_KEY_GAP && *m_cursor == '?') {
      ++m_cursor;
      return tagged(MQL_KEY_OPT_GAP, "gap?");
    }
    return tagged(keyword->code, keyword->text);
  }
  m_pToken->pString.reset(new std::string(m_tokenStart, length));
  return tagged(MQL_IDENTIFIER, kTokenTagString);
}

// At most ten digits: the rest of a longer run starts the next token.
int MQLScanner::scanInteger() {
  std::int64_t value = 0;
  int digits = 0;
  // The digit count ends the loop before the value can overflow: 123456789012 gives 1234567890 in
  // this call and 12 in the next.
  while (digits < kMostIntegerDigits && m_cursor < m_end &&
         isDigit(static_cast<unsigned char>(*m_cursor))) {
    value = value * 10 + (*m_cursor - '0');
    ++m_cursor;
    ++digits;
  }
  m_pToken->integer = value;
  return tagged(MQL_INTEGER, kTokenTagInteger);
}

int MQLScanner::scanDoubleQuoted() {
  std::unique_ptr<std::string> value(new std::string());
  const char* p = m_cursor + 1;
  for (;;) {
    if (p >= m_end) {  // no closing quote: the text ends here
      m_cursor = m_end;
      return 0;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c != '\\') {
      const char* run = p;
      while (p < m_end && *p != '"' && *p != '\\') ++p;
      value->append(run, static_cast<std::size_t>(p - run));
      continue;
    }
    // If the backslash is the last byte, p[1] is the closing NUL. The longer escapes test their
    // bytes from left to right and stop at the first that does not fit, so p[3] is read only after
    // p[2] has proved to be a digit and not the end of the text. Reordering these tests could read
    // past the text.
    const unsigned char e = static_cast<unsigned char>(p[1]);
    const int simple = p + 1 < m_end ? simpleEscape(e) : -1;
    if (simple >= 0) {
      value->push_back(static_cast<char>(simple));
      p += 2;
    } else if (e >= '0' && e <= '3' && isOctal(static_cast<unsigned char>(p[2])) &&
               isOctal(static_cast<unsigned char>(p[3]))) {
      // The first digit is held to 3 so that the result fits one byte: \101 gives 1 * 64 + 0 * 8 +
      // 1 = 65, the letter A, and \377 gives 255, the largest.
      value->push_back(static_cast<char>((e - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0')));
      p += 4;
    } else if (e == 'x' && hexValue(static_cast<unsigned char>(p[2])) >= 0 &&
               hexValue(static_cast<unsigned char>(p[3])) >= 0) {
      // Exactly two digits are taken: \x41 gives 4 * 16 + 1 = 65, and in \x412 the 2 is an
      // ordinary byte.
      value->push_back(static_cast<char>(hexValue(static_cast<unsigned char>(p[2])) * 16 +
                                         hexValue(static_cast<unsigned char>(p[3]))));
      p += 4;
    } else {
      // Not an escape: the backslash stays, the next byte is read as usual.
      value->push_back('\\');
      // Only the backslash is used up, so \q yields both bytes: q is read in the next round.
      p += 1;
    }
  }
  m_cursor = p + 1;
  m_pToken->pString = std::move(value);
  return tagged(MQL_STRING, kTokenTagString);
}

int MQLScanner::scanSingleQuoted() {
  // There are no escapes between single quotes: a backslash is kept as it is and the next single
  // quote closes the string, so 'a\nb' holds four bytes.
  const char* begin = m_cursor + 1;
  const char* close = static_cast<const char*>(
      std::memchr(begin, '\'', static_cast<std::size_t>(m_end - begin)));
  if (close == nullptr) {
    m_cursor = m_end;
    return 0;
  }
  m_pToken->pString.reset(new std::string(begin, static_cast<std::size_t>(close - begin)));
  m_cursor = close + 1;
  return tagged(MQL_STRING, kTokenTagString);
}

// A backquote and a word, then any number of further backquote-word parts.
int MQLScanner::scanMark() {
  const char* p = m_cursor;
  // "`a`b" is one token, backquotes included. Each part needs a word start after its backquote, so
  // "`a`1" gives the mark "`a", and the next call finds a stray backquote.
  while (p < m_end && *p == '`' && isWordStart(static_cast<unsigned char>(p[1]))) {
    p += 2;
    while (p < m_end && isWordByte(static_cast<unsigned char>(*p))) ++p;
  }
  // Nothing was matched, so no word follows the backquote. stray moves on by one byte; without
  // that the next call would meet the same backquote again.
  if (p == m_cursor) return stray();
  m_pToken->pString.reset(new std::string(m_cursor, static_cast<std::size_t>(p - m_cursor)));
  m_cursor = p;
  return tagged(MQL_MARK, kTokenTagMark);
}

int MQLScanner::scanOperator() {
  const char c = *m_cursor;
  const char next = *(m_cursor + 1);  // the text's NUL at the very end
  int code = 0;
  const char* tag = nullptr;
  std::size_t length = 1;
  // Where two operators share a first byte, the two-byte one is tried first; otherwise := would
  // come out as a colon and an equals sign.
  switch (c) {
    case '[': code = MQL_KEY_OPEN_SQUARE_BRACKET; tag = "["; break;
    case ']': code = MQL_KEY_CLOSE_SQUARE_BRACKET; tag = "]"; break;
    case '(': code = MQL_KEY_OPEN_BRACKET; tag = "("; break;
    case ')': code = MQL_KEY_CLOSE_BRACKET; tag = ")"; break;
    case '{': code = MQL_KEY_OPEN_BRACE; tag = "{"; break;
    case '}': code = MQL_KEY_CLOSE_BRACE; tag = "}"; break;
    case ',': code = MQL_KEY_COMMA; tag = ","; break;
    case ';': code = MQL_KEY_SEMICOLON; tag = ";"; break;
    case '-': code = MQL_KEY_DASH; tag = "-"; break;
    case '*': code = MQL_KEY_STAR; tag = "*"; break;
    case '~': code = MQL_KEY_TILDE; tag = "~"; break;
    case ':':
      if (next == '=') { code = MQL_KEY_ASSIGN; tag = ":="; length = 2; }
      else { code = MQL_KEY_COLON; tag = ":"; }
      break;
    case '=':
      // =< and <= share one code, as do => and >=; only the tag tells them apart.
      if (next == '<') { code = MQL_KEY_LESS_THAN_OR_EQUAL; tag = "=<"; length = 2; }
      else if (next == '>') { code = MQL_KEY_GREATER_THAN_OR_EQUAL; tag = "=>"; length = 2; }
      else { code = MQL_KEY_EQUALS; tag = "="; }
      break;
    case '!':
      if (next == '~') { code = MQL_KEY_NOT_TILDE; tag = "!~"; length = 2; }
      else { code = MQL_KEY_EXCLAMATION; tag = "!"; }
      break;
    case '.':
      if (next == '.') { code = MQL_KEY_POWER; tag = ".."; length = 2; }
      else { code = MQL_KEY_DOT; tag = "."; }
      break;
    case '<':
      if (next == '>') { code = MQL_KEY_NOT_EQUAL; tag = "<>"; length = 2; }
      else if (next == '=') { code = MQL_KEY_LESS_THAN_OR_EQUAL; tag = "<="; length = 2; }
      else { code = MQL_KEY_LESS_THAN; tag = "<"; }
      break;
    case '>':
      if (next == '=') { code = MQL_KEY_GREATER_THAN_OR_EQUAL; tag = ">="; length = 2; }
      else { code = MQL_KEY_GREATER_THAN; tag = ">"; }
      break;
    default:
      return stray();
  }
  m_cursor += length;
  return tagged(code, tag);
}

int MQLScanner::stray() {
  m_pToken->character = *m_cursor;
  ++m_cursor;
  return tagged(MQL_STRAY_BYTE, kTokenTagChar);
}

// The scanner must be in pEE->m_pScanner before the first call, as the pointer is used without a
// test.
int mqlScanNextToken(Token* token, MQLExecEnv* pEE) { return pEE->m_pScanner->scan(token); }
