#include "json_reader.h"

#include <fstream>
#include <utility>

#include "json_parser.h"

JSONReader::JSONReader() : m_status(kOK), m_tokenAtHand(nullptr) {}

JSONReader::~JSONReader() {}

JSONValue* JSONReader::parse(const std::string& text, bool& ok) { return parse(std::string(text), ok); }

JSONValue* JSONReader::parse(std::string&& text, bool& ok) {
  m_scanner.reset();  // the former text goes before the new one comes
  m_scanner.reset(new JSONScanner(std::move(text)));
  m_openObjects.clear();
  m_error.clear();
  m_result.reset();
  ok = true;
  m_status = kOK;

  void* parser = createJSONParser();
  Token* token = nullptr;
  for (;;) {
    token = nullptr;
    const int code = nextToken(token);
    if (code == 0 || m_status != kOK) break;
    m_tokenAtHand = token;
    JSONParser(parser, code, token, this);  // the parser owns the token now
    m_tokenAtHand = nullptr;
    token = nullptr;
  }
  if (m_status == kOK && !m_scanner->getFailure().empty()) {
    m_status = kSyntaxError;
    appendError(m_scanner->getFailure());
  }
  // Whenever the end of input is worth a message, it is "<<EOF>>": the last
  // scan's token is null, unfinished, or comes after an error already
  // reported. So the end goes in without a token and that token stays ours.
  JSONParser(parser, 0, nullptr, this);
  releaseToken(token);
  destroyJSONParser(parser);
  // Whatever the parser discarded lay in these chunks; an accepted root took
  // the rest.
  JSONArena::freeChunks(m_arena.releaseChunks());

  if (m_status == kStackOverflow) {
    ok = false;
    prependError("Parsing stack overflow. Parsing failed.\n");
  } else if (m_status == kSyntaxError) {
    ok = false;
    prependError("Parsing failed\n");
  }
  if (!ok) {
    m_result.reset();  // a value reduced before the error is no answer
    return nullptr;
  }
  return m_result.release();
}

std::string JSONReader::getInputReadSoFar() const {
  if (!m_scanner) return std::string();
  return m_scanner->getText().substr(0, m_scanner->bytesRead());
}

void JSONReader::appendError(const std::string& message) {
  m_error += message;
  m_error += '\n';
}

void JSONReader::prependError(const std::string& message) {
  m_error = message + "\n" + m_error;
}

void JSONReader::setResult(JSONValue* value) { m_result.reset(value); }

int JSONReader::nextToken(Token*& slot) { return m_scanner->scan(slot); }

// Tokens go back to the scanner that made them, for its next string or
// integer.
void JSONReader::releaseToken(Token* token) {
  if (token == nullptr) return;
  if (m_scanner) {
    m_scanner->recycleToken(token);
  } else {
    delete token;
  }
}

JSONValue* JSONReader::makeString(Token* token) {
  // The text moves out; the token keeps its string object for the next one.
  JSONValue* value = JSONValue::newString(m_arena, std::move(*token->pString));
  releaseToken(token);
  return value;
}

JSONValue* JSONReader::makeInteger(Token* token) {
  JSONValue* value = JSONValue::newScalar(m_arena, JSONValue(token->integer));
  releaseToken(token);
  return value;
}

JSONValue* JSONReader::makeBoolean(bool value) { return JSONValue::newScalar(m_arena, JSONValue(value)); }

JSONValue* JSONReader::makeNull() { return JSONValue::newScalar(m_arena, JSONValue()); }

JSONValue* JSONReader::makeList() { return JSONValue::newList(m_arena); }

JSONValue* JSONReader::makeObject() { return JSONValue::newObject(m_arena); }

JSONValue* JSONReader::beginObject(Token* key, JSONValue* value) {
  JSONValue* object = makeObject();
  m_openObjects.emplace_back(object, object->m_payload.pObject->end());
  addMember(object, key, value);
  return object;
}

// Objects are filled innermost first, so the object at hand is the last one
// begun; anything else (a parser driven by hand) simply gets no hint.
void JSONReader::addMember(JSONValue* object, Token* key, JSONValue* value) {
  JSONValue::Object& members = *object->m_payload.pObject;
  if (!m_openObjects.empty() && m_openObjects.back().first == object) {
    auto& latest = m_openObjects.back().second;
    latest = object->setKeyValue(latest, std::move(*key->pString), value);
  } else {
    object->setKeyValue(members.end(), std::move(*key->pString), value);
  }
  releaseToken(key);
}

void JSONReader::endObject(JSONValue* object) {
  if (!m_openObjects.empty() && m_openObjects.back().first == object) m_openObjects.pop_back();
}

void JSONReader::discardValue(JSONValue* value) { JSONValue::destroy(value); }

void JSONReader::acceptResult(JSONValue* value) { setResult(JSONValue::adoptArena(value, m_arena)); }

// Only the first error of a parse speaks: after it the reader feeds nothing
// but the end of input, and after an overflow the status must stay 2.
void JSONReader::onSyntaxError(const Token* token) {
  if (m_status != kOK) return;
  m_status = kSyntaxError;
  appendError("syntax error near " + (token != nullptr ? describeToken(*token) : std::string("<<EOF>>")));
}

void JSONReader::onParseFailure() {
  if (m_status == kOK) m_status = kSyntaxError;
}

// The parser has emptied its stack; the token it could not push is ours to
// release.
void JSONReader::onStackOverflow() {
  releaseToken(m_tokenAtHand);
  m_tokenAtHand = nullptr;
  m_status = kStackOverflow;
}

JSONValue* readAndParseJSONFromString(const std::string& text, std::string& errorOutput) {
  JSONReader reader;
  bool ok = false;
  JSONValue* result = reader.parse(text, ok);
  if (!ok) {
    const std::string rule(70, '-');
    errorOutput += "FAILURE while parsing JSON contents.  Here is any error message:\n";
    errorOutput += rule + "\n";
    errorOutput += reader.getErrorMessage();
    errorOutput += "\n" + rule + "\n";
    delete result;
    return nullptr;
  }
  return result;
}

JSONValue* readAndParseJSONFromFile(const std::string& fileName, std::string& errorOutput) {
  std::ifstream in(fileName.c_str());
  if (!in) {
    errorOutput += "FAILURE: Could not open file " + fileName + " for reading.\nAction aborted.\n";
    return nullptr;
  }
  std::string text;
  std::string line;
  while (std::getline(in, line)) {
    text += line;
    text += '\n';
  }
  if (!in.eof()) {
    errorOutput += "FAILURE: Could not read contents of file " + fileName + ".\n";
    errorOutput += "Action aborted.\n";
    return nullptr;
  }
  return readAndParseJSONFromString(text, errorOutput);
}
