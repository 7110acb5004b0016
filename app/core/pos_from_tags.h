// The part of speech of an analysis, as the code under which the content
// keeps that part of speech's categories and display name.
#ifndef APP_POS_FROM_TAGS_H
#define APP_POS_FROM_TAGS_H

#include <string>

// Searches the tags text (one analysis or several joined, each with its
// colons) for the language's search texts in their priority order; the first
// one found decides. The language is one of "greek", "hebrew", "spanish",
// "italian", "latin", "aramaic" (case matters). Throws TagsException
// "Could not recognize language <language>" or
// "Could not get pos from tags for <Language>".
std::string getPOSFromTags(const std::string& language, const std::string& tags);

#endif  // APP_POS_FROM_TAGS_H
