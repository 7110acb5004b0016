// JSONReader turns a JSON text into a JSONValue tree, or says why it cannot.
//
// It accepts the JSON the application writes and more: a comma may close a
// list or an object, keywords may be in any letter case, strings may hold
// C-style escapes, and a byte that cannot begin a token ends the input. It is
// stricter in one way: numbers are integers of at most ten digits. Nesting is
// limited by the parser's fixed stack of 100 entries (lists nest 96 deep,
// objects 32); deeper input fails with a stack-overflow status instead of
// using more memory.
//
// Parsing never throws: the outcome is the flag, the status and the text.
#ifndef JSON_READER_H
#define JSON_READER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "json_arena.h"
#include "json_scanner.h"
#include "json_value.h"
#include "token.h"

class JSONReader {
 public:
  enum Status { kOK = 0, kSyntaxError = 1, kStackOverflow = 2 };

  JSONReader();
  JSONReader(const JSONReader&) = delete;
  JSONReader& operator=(const JSONReader&) = delete;
  ~JSONReader();

  // Parses the whole text. On success returns the root, which the caller
  // deletes, with ok true; on failure returns null with ok false and the
  // error text filled.
  JSONValue* parse(const std::string& text, bool& ok);
  // The same, taking the text over instead of copying it: a caller done
  // with the text saves a copy of the whole document.
  JSONValue* parse(std::string&& text, bool& ok);
  // The same, reading the text where it is, without any copy; the text
  // must stay as it is during the call. The reader keeps no scanner
  // afterwards, so getInputReadSoFar then gives the empty text.
  JSONValue* parseInPlace(const std::string& text, bool& ok);

  std::string getErrorMessage() const { return m_error; }
  void clearErrorMessage() { m_error.clear(); }
  int getStatus() const { return m_status; }
  // The held result, handed to the caller.
  JSONValue* takeResult() { return m_result.release(); }
  // The input from its start up to where the scanner stopped.
  std::string getInputReadSoFar() const;

  void appendError(const std::string& message);   // message and a line feed
  void prependError(const std::string& message);  // put before the text so far
  void setResult(JSONValue* value);
  int nextToken(Token*& slot);
  void deleteScanner() { m_scanner.reset(); }

  // Called by the parser's grammar actions.
  // Tokens go back to the scanner that made them, for its next string or
  // integer.
  void releaseToken(Token* token) {
    if (token == nullptr) return;
    if (m_scanner) {
      m_scanner->recycleToken(token);
    } else {
      delete token;
    }
  }
  // The values of a parse, made in the reader's arena (no heap allocation
  // of their own). makeString and makeInteger release the token.
  JSONValue* makeString(Token* token);
  JSONValue* makeInteger(Token* token);
  JSONValue* makeBoolean(bool value);
  JSONValue* makeNull();
  JSONValue* makeList();    // an empty list
  JSONValue* makeObject();  // an empty object
  // The elements and members of open lists and objects wait on the reader's
  // stacks until their list or object closes; each returns where it went,
  // which for the first element or member is where its list or object
  // begins. addMember releases the key's token.
  std::size_t addElement(JSONValue* value);
  std::size_t addMember(Token* key, JSONValue* value);
  // The list or object of the elements or members from begin on, which
  // leave the stack. Members are sorted by key; of a repeated key the last
  // one in the text stays.
  JSONValue* endList(std::size_t begin);
  JSONValue* endObject(std::size_t begin);
  void discardValue(JSONValue* value);
  // setResult with a root that owns the memory of its tree.
  void acceptResult(JSONValue* value);
  void onSyntaxError(const Token* token);
  void onParseFailure();
  void onStackOverflow();

 private:
  // Parses with the scanner in place.
  JSONValue* run(bool& ok);
  JSONValue* newSortedObject(const JSONValue::Member* first, const std::uint64_t* prefixes, std::size_t n);
  // The key's text in the arena, shared with an equal key met lately, and
  // its first eight bytes as JSONText::prefix gives them.
  JSONText* keyText(const char* bytes, std::size_t size, std::uint64_t& prefix);

  std::string m_error;
  std::unique_ptr<JSONValue> m_result;
  std::unique_ptr<JSONScanner> m_scanner;
  JSONArena m_arena;  // the values of the parse in progress
  std::vector<JSONValue*> m_elements;        // of the open lists, innermost last
  std::vector<JSONValue::Member> m_members;  // of the open objects, innermost last
  // Keys of this parse, by a hash of their size and first bytes, which
  // are kept here too.
  struct RecentKey {
    std::uint64_t word = 0;
    std::size_t size = 0;
    JSONText* text = nullptr;
  };
  RecentKey m_recentKeys[256];
  // The first eight bytes of each member's key (JSONText::prefix).
  std::vector<std::uint64_t> m_memberPrefixes;
  // For sorting the members of an object: the next member of each run in
  // order, with its key's first eight bytes.
  struct RunHead {
    std::uint64_t prefix;
    std::uint32_t next;
    std::uint32_t end;
  };
  std::vector<RunHead> m_runHeads;
  int m_status;
  Token* m_tokenAtHand;  // the token being fed, for an overflow to release
};

// Parses text; on failure appends a framed report with the reader's error
// text to errorOutput and returns null.
JSONValue* readAndParseJSONFromString(const std::string& text, std::string& errorOutput);
// The same for the contents of a file.
JSONValue* readAndParseJSONFromFile(const std::string& fileName, std::string& errorOutput);

#endif  // JSON_READER_H
