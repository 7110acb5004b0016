/*
 * Finds the part-of-speech code of a tags text by plain substring search. getPOSFromTags picks the
 * table of the language and tries its rows from top to bottom, so the order of the rows decides,
 * not the place of a match in the text. An unknown language and a text without a match both end in
 * an exception.
 */
#include "pos_from_tags.h"

#include <cstddef>

#include "korpex_exception.h"

namespace {

// The leading colon ties the text to the start of an analysis. The code is usually the same
// without the colon, but not always: Greek ":N-1" gives "N-1.-".
struct SearchText {
  const char* text;
  const char* code;
};

struct LanguageSearch {
  const char* language;
  const char* displayName;
  const SearchText* texts;
  std::size_t count;
};

// Priority order: the first text found anywhere wins.
const SearchText kGreek[] = {
    {":V", "V"},       {":D-", "D-"},     {":NP", "NP"},     {":APD-", "APD-"},
    {":APR-", "APR-"}, {":APX", "APX"},   {":N-1", "N-1.-"}, {":N-2", "N-2.-"},
    {":N-3", "N-3.-"}, {":P-", "P-"},     {":ACI-", "ACI-"}, {":ACD-", "ACD-"},
    {":API", "API"},   {":APT", "APT"},   {":Ap", "Ap"},     {":A>", "A>"},
};
// Case tells rows apart here: ":pi" and ":pI" are different texts, and ":P" matches neither.
const SearchText kHebrew[] = {
    {":v", "v"}, {":n", "n"}, {":a", "a"},   {":pi", "pi"}, {":pd", "pd"},
    {":c", "c"}, {":o", "o"}, {":pI", "pI"}, {":P", "P"},
};
const SearchText kSpanish[] = {
    {":V", "V"}, {":PS-", "PS-"}, {":PPS", "PPS"}, {":PPA", "PPA"}, {":PO-", "PO-"},
};
const SearchText kItalian[] = {
    {":V", "V"},     {":PS-", "PS-"}, {":D-", "D-"},   {":DP", "DP"},   {":I-", "I-"},
    {":AO-", "AO-"}, {":AE-", "AE-"}, {":AA-", "AA-"}, {":AI-", "AI-"}, {":PPU", "PPU"},
    {":PPB", "PPB"}, {":PRU", "PRU"}, {":PRB", "PRB"}, {":PD-", "PD-"},
};
const SearchText kLatin[] = {
    {":V", "V"},   {":PP", "PP"}, {":PX", "PX"}, {":PO", "PO"}, {":PR", "PR"}, {":PD", "PD"},
    {":PT", "PT"}, {":PI", "PI"}, {":A", "A"},   {":D", "D"},   {":N", "N"},
};
const SearchText kAramaic[] = {
    {":v", "v"}, {":PD", "PD"}, {":PP", "PP"}, {":NC", "NC"},
};

// N is deduced from the array, so the count follows by itself when a table gains or loses a row.
template <std::size_t N>
constexpr LanguageSearch language(const char* key, const char* name, const SearchText (&texts)[N]) {
  return LanguageSearch{key, name, texts, N};
}

const LanguageSearch kLanguages[] = {
    language("greek", "Greek", kGreek),       language("hebrew", "Hebrew", kHebrew),
    language("spanish", "Spanish", kSpanish), language("italian", "Italian", kItalian),
    language("latin", "Latin", kLatin),       language("aramaic", "Aramaic", kAramaic),
};

}  // namespace

std::string getPOSFromTags(const std::string& language, const std::string& tags) {
  for (const LanguageSearch& search : kLanguages) {
    if (language != search.language) continue;
    for (std::size_t i = 0; i < search.count; ++i) {
      // Row order beats text order: for Hebrew, ":n::v:" gives "v", although ":n" stands first in
      // the text.
      if (tags.find(search.texts[i].text) != std::string::npos) return search.texts[i].code;
    }
    // Also reached for an empty tags text, since no row can match it.
    throw TagsException(std::string("Could not get pos from tags for ") + search.displayName);
  }
  throw TagsException("Could not recognize language " + language);
}
