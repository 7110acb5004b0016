#include "json_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "json_parser.h"

JSONReader::JSONReader() : m_status(kOK), m_tokenAtHand(nullptr) {}

JSONReader::~JSONReader() {}

JSONValue* JSONReader::parse(const std::string& text, bool& ok) { return parse(std::string(text), ok); }

JSONValue* JSONReader::parse(std::string&& text, bool& ok) {
  m_scanner.reset();  // the former text goes before the new one comes
  m_scanner.reset(new JSONScanner(std::move(text)));
  return run(ok);
}

JSONValue* JSONReader::parseInPlace(const std::string& text, bool& ok) {
  m_scanner.reset(new JSONScanner(text, JSONScanner::InPlace()));
  JSONValue* result = run(ok);
  m_scanner.reset();  // it points into the caller's text
  return result;
}

JSONValue* JSONReader::run(bool& ok) {
  m_scanner->setStringViews(true);
  m_elements.clear();
  m_members.clear();
  m_memberPrefixes.clear();
  std::fill(std::begin(m_recentKeys), std::end(m_recentKeys), RecentKey());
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
  return std::string(m_scanner->getStart(), m_scanner->bytesRead());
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

JSONValue* JSONReader::makeString(Token* token) {
  // The text is copied from where it lies.
  const char* bytes = nullptr;
  std::size_t size = 0;
  m_scanner->stringView(*token, bytes, size);
  JSONValue* value = JSONValue::newString(m_arena, bytes, size);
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

JSONValue* JSONReader::makeList() { return JSONValue::newList(m_arena, nullptr, 0); }

JSONValue* JSONReader::makeObject() { return JSONValue::newObject(m_arena, nullptr, 0); }

std::size_t JSONReader::addElement(JSONValue* value) {
  m_elements.push_back(value);
  return m_elements.size() - 1;
}

namespace {

std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first eight bytes of a key, byte i in bits 8i to 8i+7 and zero bytes
// after a shorter key; never reading beyond its bytes.
std::uint64_t firstWord(const char* bytes, std::size_t size) {
  std::uint64_t word = 0;
  if (size >= 8) {
    std::memcpy(&word, bytes, 8);
  } else if (size >= 4) {
    word = load32(bytes) | (std::uint64_t{load32(bytes + size - 4)} << (8 * (size - 4)));
  } else if (size > 0) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    word = b[0] | (std::uint64_t{b[size >> 1]} << (8 * (size >> 1))) | (std::uint64_t{b[size - 1]} << (8 * (size - 1)));
  }
  return word;
}

}  // namespace

// The objects of a document mostly repeat a few keys ("form", "lemma", ...):
// a key met lately is shared rather than stored again. Keys in an arena are
// never changed or freed alone, so sharing them is safe. A key's first
// eight bytes decide its order against most others (JSONText::prefix).
JSONText* JSONReader::keyText(const char* bytes, std::size_t size, std::uint64_t& prefix) {
  const std::uint64_t word = firstWord(bytes, size);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  prefix = __builtin_bswap64(word);
#else
  prefix = word;
#endif
  RecentKey& recent = m_recentKeys[static_cast<std::size_t>(((word ^ size) * 0x9E3779B97F4A7C15ull) >> 56)];
  if (recent.text != nullptr && recent.word == word && recent.size == size &&
      (size <= 8 || std::memcmp(recent.text->bytes() + 8, bytes + 8, size - 8) == 0)) {
    return recent.text;
  }
  recent.text = JSONValue::newText(m_arena, bytes, size);
  recent.word = word;
  recent.size = size;
  return recent.text;
}

std::size_t JSONReader::addMember(Token* key, JSONValue* value) {
  const char* bytes = nullptr;
  std::size_t size = 0;
  m_scanner->stringView(*key, bytes, size);
  std::uint64_t prefix = 0;
  m_members.push_back(JSONValue::Member{keyText(bytes, size, prefix), value});
  m_memberPrefixes.push_back(prefix);
  releaseToken(key);
  return m_members.size() - 1;
}

JSONValue* JSONReader::endList(std::size_t begin) {
  if (begin > m_elements.size()) begin = m_elements.size();
  JSONValue* list = JSONValue::newList(m_arena, m_elements.data() + begin, m_elements.size() - begin);
  m_elements.resize(begin);
  return list;
}

namespace {

// Byte-wise order of two keys, mostly decided by their first eight bytes.
int keyOrder(const JSONText* a, const JSONText* b) {
  const std::uint64_t pa = a->prefix();
  const std::uint64_t pb = b->prefix();
  if (pa != pb) return pa < pb ? -1 : 1;
  // Past eight equal bytes, or a shorter key padded with zero bytes.
  if (a->size <= 8 && b->size <= 8) return a->size < b->size ? -1 : (a->size > b->size ? 1 : 0);
  return a->compare(b->bytes(), b->size);
}

// Whether member i's key comes before member j's.
bool keyBefore(const JSONValue::Member* members, const std::uint64_t* prefixes, std::size_t i, std::size_t j) {
  if (prefixes[i] != prefixes[j]) return prefixes[i] < prefixes[j];
  return keyOrder(members[i].key, members[j].key) < 0;
}

}  // namespace

// The object of the members, sorted by key; of equal keys only the last in
// the text stays. The members come in runs already in order (the ids 1 to
// 9, 10 to 99, ... of a written object), which are merged in one pass: a
// heap holds the head of each run. Keys are compared by their first eight
// bytes, kept with the members, and read only where those are equal. Among
// equal keys the earlier run goes first, so the later member replaces the
// one before.
JSONValue* JSONReader::newSortedObject(const JSONValue::Member* first, const std::uint64_t* prefixes, std::size_t n) {
  std::vector<RunHead>& heads = m_runHeads;
  heads.clear();
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (i == n || !keyBefore(first, prefixes, i - 1, i)) {
      heads.push_back(RunHead{prefixes[begin], static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i)});
      begin = i;
    }
  }
  // A heap whose top is the run with the least head: key, then run order.
  auto after = [first](const RunHead& a, const RunHead& b) {
    if (a.prefix != b.prefix) return a.prefix > b.prefix;
    const int c = keyOrder(first[a.next].key, first[b.next].key);
    return c != 0 ? c > 0 : a.next > b.next;
  };
  std::make_heap(heads.begin(), heads.end(), after);
  // Room for every member; a repeated key leaves some unused.
  JSONValue* object = JSONValue::newObject(m_arena, nullptr, 0, n);
  JSONValue::Object& members = *object->m_payload.pObject;
  JSONValue::Member* out = members.m_members;
  std::size_t size = 0;
  std::uint64_t lastPrefix = 0;
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), after);
    RunHead& head = heads.back();
    const JSONValue::Member& member = first[head.next];
    if (size != 0 && head.prefix == lastPrefix && keyOrder(out[size - 1].key, member.key) == 0) {
      out[size - 1] = member;
    } else {
      out[size++] = member;
      lastPrefix = head.prefix;
    }
    if (++head.next == head.end) {
      heads.pop_back();
    } else {
      head.prefix = prefixes[head.next];
      std::push_heap(heads.begin(), heads.end(), after);
    }
  }
  members.m_size = static_cast<std::uint32_t>(size);
  return object;
}

JSONValue* JSONReader::endObject(std::size_t begin) {
  if (begin > m_members.size()) begin = m_members.size();
  const JSONValue::Member* first = m_members.data() + begin;
  const std::uint64_t* prefixes = m_memberPrefixes.data() + begin;
  const std::size_t n = m_members.size() - begin;
  // Written objects mostly come sorted already, without repeats.
  bool sorted = true;
  for (std::size_t i = 1; i < n && sorted; ++i) sorted = keyBefore(first, prefixes, i - 1, i);
  JSONValue* object = sorted ? JSONValue::newObject(m_arena, first, n) : newSortedObject(first, prefixes, n);
  m_members.resize(begin);
  m_memberPrefixes.resize(begin);
  return object;
}

// The values of a parse live in its arena and hold nothing else; the arena
// goes at the end of the parse unless a root took it.
void JSONReader::discardValue(JSONValue*) {}

void JSONReader::acceptResult(JSONValue* value) { setResult(JSONValue::adoptArena(value, m_arena)); }

// Only the first error of a parse speaks: after it the reader feeds nothing
// but the end of input, and after an overflow the status must stay 2.
void JSONReader::onSyntaxError(const Token* token) {
  if (m_status != kOK) return;
  // A string token that points into the text is described by its own text.
  if (token != nullptr && m_scanner && !m_scanner->isSharedToken(token)) {
    m_scanner->makeTokenText(*const_cast<Token*>(token));
  }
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
