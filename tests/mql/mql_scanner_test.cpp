// The token scanner: the terminal and the description of every kind of
// token, and the words a syntax error uses for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mql.h"
#include "mql_scanner.h"
#include "token.h"

namespace {

// One scanned token: its code and describeToken's words for it.
struct Scanned {
  int code;
  std::string words;
  // EXPECT_EQ compares whole vectors through this, so a token passes only when both its terminal
  // and its words are right.
  bool operator==(const Scanned& other) const {
    return code == other.code && words == other.words;
  }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, and prints each
// token as its code and words instead of as raw bytes. It has to stay in the namespace of Scanned
// to be found.
std::ostream& operator<<(std::ostream& out, const Scanned& s) {
  return out << "{" << s.code << ", \"" << s.words << "\"}";
}

// Every token up to the end of the text, the end (code 0) included.
std::vector<Scanned> scanAll(const std::string& text) {
  MQLScanner scanner(text);
  std::vector<Scanned> tokens;
  // The bound makes a scanner that never answers 0 fail a comparison instead of hanging the test.
  // It counts the end too, so a text may hold at most 999 tokens before its end goes missing from
  // the result.
  for (int guard = 0; guard < 1000; ++guard) {
    // A new Token for every scan, so that nothing left from the token before can reach
    // describeToken.
    Token token;
    const int code = scanner.scan(&token);
    // Stored before the code is tested, which is why the end is part of the result and every
    // expected list has to finish with kEnd.
    tokens.push_back({code, describeToken(token)});
    if (code == 0) break;
  }
  return tokens;
}

const Scanned kEnd = {0, "<<EOF>>"};

// An identifier and a string literal are described in the same words: word("x") and string("x")
// both read "the string 'x'". Only the code tells them apart.
Scanned word(const std::string& text) { return {MQL_IDENTIFIER, "the string '" + text + "'"}; }
Scanned string(const std::string& value) { return {MQL_STRING, "the string '" + value + "'"}; }
// Takes the digits as they are to be printed, not as they were written: the scanned text
// 0000000000 is expected as integer("0").
Scanned integer(const std::string& digits) { return {MQL_INTEGER, "the integer " + digits}; }
// Takes two lower-case hexadecimal digits without the prefix: stray("3f") expects "the character
// 0x3f".
Scanned stray(const std::string& hex) { return {MQL_STRAY_BYTE, "the character 0x" + hex}; }
// For a keyword the text is the lower-case spelling, whatever the case scanned: GAP? is expected
// as "the token gap?". For an operator it is the spelling found in the text.
Scanned op(int code, const std::string& text) { return {code, "the token " + text}; }

// The text serves twice: as the source of the spellings to scan and, unchanged, as the word
// expected in the description. It must therefore be lower case.
struct KeywordCase {
  const char* text;
  int code;
};

// Every reserved word of MQL with its terminal.
const KeywordCase kKeywords[] = {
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
    {"gap?", MQL_KEY_OPT_GAP},
};

std::string upper(std::string s) {
  for (char& c : s) {
    // Changes ASCII letters only, whatever the locale, so the underscore of id_d and the question
    // mark of gap? come through as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// sElEcT: every other letter upper-cased.
std::string mixed(std::string s) {
  // Counts places, not letters: "select" becomes "SeLeCt", and "id_d" becomes "Id_d", since place
  // 2 holds the underscore.
  for (std::size_t i = 0; i < s.size(); i += 2) {
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
  }
  return s;
}

TEST(MQLScannerTest, EveryKeywordInEveryCase) {
  // The count is written out so that a row lost from the table, or added to it, fails here until
  // the number is changed too.
  ASSERT_EQ(sizeof(kKeywords) / sizeof(kKeywords[0]), 103u);
  for (const KeywordCase& k : kKeywords) {
    const Scanned expected = op(k.code, k.text);
    for (const std::string& spelling : {std::string(k.text), upper(k.text), mixed(k.text)}) {
      EXPECT_EQ(scanAll(spelling), (std::vector<Scanned>{expected, kEnd})) << spelling;
    }
    // Never split off the front of a longer word.
    if (std::string(k.text) != "gap?") {
      // With one more letter the keyword must become a plain identifier: "as" gives "asx". The
      // keyword gap? is left out because a question mark cannot be part of a word; "gap?x" is two
      // tokens, as TokensOfEveryKind expects.
      EXPECT_EQ(scanAll(std::string(k.text) + "x"),
                (std::vector<Scanned>{word(std::string(k.text) + "x"), kEnd}));
    }
  }
}

struct ScanCase {
  const char* name;
  // A std::string and not a char pointer, because one row holds a NUL byte and gives its length,
  // 7, to keep what follows it.
  std::string text;
  std::vector<Scanned> expected;  // without the end
};

TEST(MQLScannerTest, TokensOfEveryKind) {
  // The C++ literals double each backslash, so the scanner sees \x41 and \101, both 65, the letter
  // A. An escape needs exactly its form: two hexadecimal digits after \x, or three octal digits of
  // which the first is at most 3, since \400 would be 256 and not fit a byte. Anything else keeps
  // its backslash. An integer takes at most ten digits, leading zeros included, and the eleventh
  // starts a new token.
  const ScanCase cases[] = {
      {"empty text", "", {}},
      {"blanks only", " \t\r\n", {}},
      {"identifiers", "selectx select_ _x Object2 a1_b",
       {word("selectx"), word("select_"), word("_x"), word("Object2"), word("a1_b")}},
      {"gap? then a word", "gap?x GAP?", {op(MQL_KEY_OPT_GAP, "gap?"), word("x"), op(MQL_KEY_OPT_GAP, "gap?")}},
      {"gap, blank, question mark", "gap ?", {op(MQL_KEY_GAP, "gap"), stray("3f")}},
      {"a keyword after an identifier", "x GO", {word("x"), op(MQL_KEY_GO, "go")}},
      {"integers", "0 7 2147483647 4294967296 9999999999",
       {integer("0"), integer("7"), integer("2147483647"), integer("4294967296"),
        integer("9999999999")}},
      {"eleven digits make two integers", "12345678901", {integer("1234567890"), integer("1")}},
      {"leading zeros count as digits", "00000000001", {integer("0"), integer("1")}},
      {"no sign", "-5", {op(MQL_KEY_DASH, "-"), integer("5")}},
      {"digits then a word", "12abc", {integer("12"), word("abc")}},
      {"double-quoted escapes", "\"\\x41\\101\\n\\t\\v\\b\\r\\f\\a\\\\\\?\\'\\\"\"",
       {string("AA\n\t\v\b\r\f\a\\?'\"")}},
      {"hex escapes in either case", "\"\\x4a\\x4A\\x7e\"", {string("JJ~")}},
      {"octal escape beyond 3 is no escape", "\"\\400\"", {string("\\400")}},
      {"short escapes stay", "\"\\x4 \\12\\q\"", {string("\\x4 \\12\\q")}},
      {"backslash before the closing quote", "\"a\\\\\" x", {string("a\\"), word("x")}},
      {"single quotes: no escapes", "'a\\n' 'b\"c'", {string("a\\n"), string("b\"c")}},
      {"newlines and NUL inside a string", std::string("\"a\nb\0c\"", 7),
       {string(std::string("a\nb\0c", 5))}},
      {"empty strings", "\"\" ''", {string(""), string("")}},
      {"a mark", "`a", {{MQL_MARK, "the token mark"}}},
      {"a mark of several parts", "`a`c_1 x", {{MQL_MARK, "the token mark"}, word("x")}},
      {"a backquote before a digit", "`1", {stray("60"), integer("1")}},
      {"a mark ending in a lone backquote", "`a`", {{MQL_MARK, "the token mark"}, stray("60")}},
      {"non-ASCII letters", "\xc3\xa9t\xc3\xa9",
       {stray("c3"), stray("a9"), word("t"), stray("c3"), stray("a9")}},
  };
  for (const ScanCase& c : cases) {
    std::vector<Scanned> expected = c.expected;
    // Added here so that the rows need not repeat it; the row for the empty text thus expects kEnd
    // alone.
    expected.push_back(kEnd);
    EXPECT_EQ(scanAll(c.text), expected) << c.name;
  }
}

TEST(MQLScannerTest, OperatorsLongestMatchFirst) {
  // Where two operators start alike, the longer wins: three dots are ".." and then ".". There is
  // no "==" operator, so that text gives "=" twice. The spellings "<=" and "=<" share one terminal
  // but keep their own words, and so do ">=" and "=>".
  const ScanCase cases[] = {
      {"brackets", "[](){}", {op(MQL_KEY_OPEN_SQUARE_BRACKET, "["), op(MQL_KEY_CLOSE_SQUARE_BRACKET, "]"),
                              op(MQL_KEY_OPEN_BRACKET, "("), op(MQL_KEY_CLOSE_BRACKET, ")"),
                              op(MQL_KEY_OPEN_BRACE, "{"), op(MQL_KEY_CLOSE_BRACE, "}")}},
      {"separators", ",;: :=", {op(MQL_KEY_COMMA, ","), op(MQL_KEY_SEMICOLON, ";"),
                                op(MQL_KEY_COLON, ":"), op(MQL_KEY_ASSIGN, ":=")}},
      {"equals twice", "==", {op(MQL_KEY_EQUALS, "="), op(MQL_KEY_EQUALS, "=")}},
      {"less or equal both ways", "<= =<", {op(MQL_KEY_LESS_THAN_OR_EQUAL, "<="),
                                            op(MQL_KEY_LESS_THAN_OR_EQUAL, "=<")}},
      {"greater or equal both ways", ">= =>", {op(MQL_KEY_GREATER_THAN_OR_EQUAL, ">="),
                                               op(MQL_KEY_GREATER_THAN_OR_EQUAL, "=>")}},
      {"comparisons", "< > <>", {op(MQL_KEY_LESS_THAN, "<"), op(MQL_KEY_GREATER_THAN, ">"),
                                 op(MQL_KEY_NOT_EQUAL, "<>")}},
      {"tildes", "~ !~ !", {op(MQL_KEY_TILDE, "~"), op(MQL_KEY_NOT_TILDE, "!~"),
                            op(MQL_KEY_EXCLAMATION, "!")}},
      {"dots", ". .. ...", {op(MQL_KEY_DOT, "."), op(MQL_KEY_POWER, ".."), op(MQL_KEY_POWER, ".."),
                            op(MQL_KEY_DOT, ".")}},
      {"dash and star", "-*", {op(MQL_KEY_DASH, "-"), op(MQL_KEY_STAR, "*")}},
  };
  for (const ScanCase& c : cases) {
    std::vector<Scanned> expected = c.expected;
    expected.push_back(kEnd);
    EXPECT_EQ(scanAll(c.text), expected) << c.name;
  }
}

TEST(MQLScannerTest, EveryStrayByteIsDescribedByItsCode) {
  // The length 17 is that of the literal's bytes; the NUL is appended apart and makes 18. The
  // vertical tab and the form feed are in the list because, unlike blank, tab and line ends, they
  // are not skipped between tokens.
  const std::string strays = std::string("#$%&+/?@\\^|\x7f\x80\xff\v\f\x01", 17) + std::string(1, '\0');
  // Runs parallel to the bytes above, in the same order. The bytes 80 and ff must come out as two
  // digits, with no sign extension.
  const char* const hex[] = {"23", "24", "25", "26", "2b", "2f", "3f", "40", "5c",
                             "5e", "7c", "7f", "80", "ff", "0b", "0c", "01", "00"};
  // Guards the loop below, which indexes both lists with one counter; on a mismatch the test stops
  // here.
  ASSERT_EQ(strays.size(), sizeof(hex) / sizeof(hex[0]));
  for (std::size_t i = 0; i < strays.size(); ++i) {
    // The letter after the byte shows that a stray byte is a token of exactly one byte and that
    // scanning goes on right behind it. Taking it with substr also keeps the NUL.
    const std::string text = strays.substr(i, 1) + "x";
    EXPECT_EQ(scanAll(text), (std::vector<Scanned>{stray(hex[i]), word("x"), kEnd})) << hex[i];
  }
}

TEST(MQLScannerTest, TokenValues) {
  const std::string text = "Name 9999999999 \"a\\x41\" `m`n #";
  MQLScanner scanner(text);
  Token name, number, str, mark, hash, end;
  EXPECT_EQ(scanner.scan(&name), MQL_IDENTIFIER);
  EXPECT_EQ(*name.pString, "Name");
  EXPECT_EQ(scanner.scan(&number), MQL_INTEGER);
  // This value is beyond 32 bits, whose largest unsigned number is 4294967295, so the field has to
  // be wider.
  EXPECT_EQ(number.integer, INT64_C(9999999999));
  EXPECT_EQ(scanner.scan(&str), MQL_STRING);
  // The value is the decoded text without its quotes: \x41 has become A.
  EXPECT_EQ(*str.pString, "aA");
  EXPECT_EQ(scanner.scan(&mark), MQL_MARK);
  // A mark keeps its backquotes and all its parts in the value, though its description says no
  // more than "the token mark".
  EXPECT_EQ(*mark.pString, "`m`n");
  EXPECT_EQ(scanner.scan(&hash), MQL_STRAY_BYTE);
  EXPECT_EQ(hash.character, '#');
  // A stray byte is carried in the character field alone; no string goes with it.
  EXPECT_EQ(hash.pString, nullptr);
  EXPECT_EQ(scanner.scan(&end), 0);
  EXPECT_EQ(end.tag, nullptr);
  Token again;
  EXPECT_EQ(scanner.scan(&again), 0);  // the end stays the end
}

TEST(MQLScannerTest, UnterminatedStringEndsTheText) {
  // In the third text the backslash escapes the last quote, so that string is still open when the
  // text ends.
  for (const char* text : {"x \"abc", "x 'abc", "x \"ab\\\""}) {
    // The open string yields neither a string nor a stray quote: the tokens are the same as for
    // the text x alone.
    EXPECT_EQ(scanAll(text), (std::vector<Scanned>{word("x"), kEnd})) << text;
  }
}

TEST(MQLScannerTest, TerminalCodesFollowTheGrammarsOrder) {
  // The stray-byte code follows every terminal of the grammar, so the
  // parser's tables know it (and reject it).
  EXPECT_EQ(MQL_KEY_GO, 1);
  // The codes are written as numbers, so a change of the grammar that renumbers one of these
  // terminals fails here.
  EXPECT_EQ(MQL_IDENTIFIER, 4);
  EXPECT_EQ(MQL_INTEGER, 53);
  EXPECT_EQ(MQL_MARK, 109);
  EXPECT_EQ(MQL_KEY_BETWEEN, 130);
  // One past MQL_KEY_BETWEEN, which is 130.
  EXPECT_EQ(MQL_STRAY_BYTE, 131);
}

TEST(MQLScannerTest, LongIdentifierAndLongString) {
  const std::string name(100000, 'n');
  // 10 times 1,048,576, that is 10,485,760 bytes; the text below holds them twice, once in each
  // kind of quotes.
  std::string value(10u << 20, 'v');
  // A newline far inside the value, which both kinds of string must keep. There is no backslash,
  // so both give the same value.
  value[12345] = '\n';
  const std::string text = name + " \"" + value + "\" '" + value + "'";
  MQLScanner scanner(text);
  Token identifier, doubleQuoted, singleQuoted, end;
  // ASSERT and not EXPECT, since the next line follows pString, which need not be set if another
  // token came.
  ASSERT_EQ(scanner.scan(&identifier), MQL_IDENTIFIER);
  // Compared inside EXPECT_TRUE so that a failure does not print the whole text, which for the
  // strings below is megabytes long.
  EXPECT_TRUE(*identifier.pString == name);
  ASSERT_EQ(scanner.scan(&doubleQuoted), MQL_STRING);
  EXPECT_TRUE(*doubleQuoted.pString == value);
  ASSERT_EQ(scanner.scan(&singleQuoted), MQL_STRING);
  EXPECT_TRUE(*singleQuoted.pString == value);
  EXPECT_EQ(scanner.scan(&end), 0);
}

}  // namespace
