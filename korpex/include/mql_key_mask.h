// Hides database keys in statement texts that are shown to people.
#ifndef MQL_KEY_MASK_H
#define MQL_KEY_MASK_H

#include <ostream>
#include <string>

// Writes the text with the string of every WITH KEY clause (the keywords in
// any letter case, blanks between them) replaced by a fixed row of
// asterisks in the same quotes; everything else, other strings included,
// unchanged. The text goes to the stream piece by piece: no copy of it is
// made.
void writeMaskedKeys(std::ostream& out, const std::string& statement_text);

#endif  // MQL_KEY_MASK_H
