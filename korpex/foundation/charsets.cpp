// Names of character sets and database backends, both directions.
#include <iterator>

#include "korpex_exception.h"
#include "string_func.h"

namespace {

// Translates between text and the codes for character sets and database backends by way of fixed
// tables. Reading accepts several spellings per code while writing gives one, so "iso_8859_1"
// comes back as "iso-8859-1". The two readers answer an unknown name with false and leave their
// output argument alone.
struct CharsetName {
  const char* name;
  eCharsets code;
};

// Written names come first in each group; the others are accepted spellings.
const CharsetName kCharsetNames[] = {
    {"ascii", kCSASCII},
    {"utf8", kCSUTF8},
    {"utf-8", kCSUTF8},
#define KORPEX_ISO_NAMES(N, CODE) \
  {"iso-8859-" #N, CODE}, {"iso_8859-" #N, CODE}, {"iso_8859_" #N, CODE}, {"iso-8859_" #N, CODE}
    KORPEX_ISO_NAMES(1, kCSISO_8859_1),
    KORPEX_ISO_NAMES(2, kCSISO_8859_2),
    KORPEX_ISO_NAMES(3, kCSISO_8859_3),
    KORPEX_ISO_NAMES(4, kCSISO_8859_4),
    KORPEX_ISO_NAMES(5, kCSISO_8859_5),
    KORPEX_ISO_NAMES(6, kCSISO_8859_6),
    KORPEX_ISO_NAMES(7, kCSISO_8859_7),
    KORPEX_ISO_NAMES(8, kCSISO_8859_8),
    KORPEX_ISO_NAMES(9, kCSISO_8859_9),
    KORPEX_ISO_NAMES(10, kCSISO_8859_10),
    KORPEX_ISO_NAMES(13, kCSISO_8859_13),
    KORPEX_ISO_NAMES(14, kCSISO_8859_14),
    KORPEX_ISO_NAMES(15, kCSISO_8859_15),
    KORPEX_ISO_NAMES(16, kCSISO_8859_16),
#undef KORPEX_ISO_NAMES
};

// Indexed by code.
const char* const kCharsetWrittenNames[16] = {
    "ascii",      "iso-8859-1", "iso-8859-8",  "utf8",        "iso-8859-2",  "iso-8859-3",
    "iso-8859-4", "iso-8859-5", "iso-8859-6",  "iso-8859-7",  "iso-8859-9",  "iso-8859-10",
    "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16"};

struct BackendName {
  const char* name;
  eBackendKind kind;
};

// The short forms are entries of their own, not prefixes: "p" and "pg" match, "post" does not.
const BackendName kBackendNames[] = {
    {"pg", kPostgreSQL}, {"p", kPostgreSQL}, {"postgresql", kPostgreSQL}, {"postgres", kPostgreSQL},
    {"my", kMySQL},      {"m", kMySQL},      {"mysql", kMySQL},
    {"3", kSQLite3},     {"lt3", kSQLite3},  {"sqlite3", kSQLite3},       {"s3", kSQLite3},
    {"z", kZRT},         {"zrt", kZRT},
    {"z2", kZRT2},       {"zrt2", kZRT2},
};

}  // namespace

bool stringToCharset(const std::string& name, eCharsets& charset) {
  for (const CharsetName& entry : kCharsetNames) {
    if (compareNoCase(name, entry.name) == 0) {
      charset = entry.code;
      return true;
    }
  }
  return false;
}

// The code indexes the names table directly, so the table's order must follow the numeric values
// of eCharsets. On failure the name is cleared, so no earlier text survives in it.
bool charsetToString(eCharsets charset, std::string& name) {
  const int code = charset;
  // Taken as an int, a code that is negative or past the 16 names is caught before it can index
  // the table.
  if (code < 0 || code >= static_cast<int>(std::size(kCharsetWrittenNames))) {
    name.clear();
    return false;
  }
  name = kCharsetWrittenNames[code];
  return true;
}

// A value without a case of its own leaves the switch and throws, so this never returns an empty
// name.
std::string backendKindToString(eBackendKind kind) {
  switch (kind) {
    case kBackendNone: return "BackendNone";
    case kPostgreSQL: return "PostgreSQL";
    case kMySQL: return "MySQL";
    case kSQLite3: return "SQLite3";
    case kZRT: return "zrt";
    case kZRT2: return "zrt2";
    default: break;
  }
  KORPEX_THROW(KorpexException, "Unknown backend.");
}

// "BackendNone" has no entry in the table, so that one name written by backendKindToString does
// not read back.
bool stringToBackendKind(const std::string& text, eBackendKind& kind) {
  for (const BackendName& entry : kBackendNames) {
    if (compareNoCase(text, entry.name) == 0) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}
