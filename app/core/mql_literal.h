// MQL string literals for texts the application puts into its queries.
#ifndef APP_MQL_LITERAL_H
#define APP_MQL_LITERAL_H

#include <string>

// `text` as a double-quoted MQL string literal: a backslash and a double
// quote each get a backslash before them, every other byte is copied. MQL's
// single-quoted strings have no escapes, so this is the form that carries
// every text without changing the query around it.
std::string mqlStringLiteral(const std::string& text);

#endif  // APP_MQL_LITERAL_H
