// Helpers shared by the tags unit's sources.
#ifndef APP_TAGS_INTERNAL_H
#define APP_TAGS_INTERNAL_H

#include <cstddef>
#include <string>

class FormTagIndex;
class JSONValue;
class VRMEnv;

namespace tags_detail {

// The application's content environment; throws "VRMEnv not initialized."
// without one.
const VRMEnv& contentEnv();

// The width of a category: the length of its first value (0 without values).
std::size_t categoryWidth(const std::string& language, const std::string& category);

// The text from `pos` on; empty when the text is shorter.
inline std::string textFrom(const std::string& text, std::size_t pos) {
  return pos < text.size() ? text.substr(pos) : std::string();
}

// The index of the language's forms; throws as getImageIds does.
const FormTagIndex& formTagIndex(const std::string& language);

// Parses a choice list built as text; null when it does not parse.
JSONValue* parseChoiceList(const std::string& text);

}  // namespace tags_detail

#endif  // APP_TAGS_INTERNAL_H
