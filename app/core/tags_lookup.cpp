// Lookups of the tags unit in the content document.
#include <memory>
#include <vector>

#include "content_regex.h"
#include "form_tag_index.h"
#include "json_reader.h"
#include "korpex_exception.h"
#include "string_func.h"
#include "tags.h"
#include "tags_internal.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

using tags_detail::contentEnv;

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A missing document, language or "imagelist" member comes back as the same null, so one message
// covers all three. This call may be the one that reads a document still waiting in VRMEnv.
const JSONValue& imageList(const std::string& language) {
  const JSONValue* list = contentEnv().getImageList(language);
  if (list == nullptr) throw TagsException("Image list not found for Language " + quoted(language) + ".");
  return *list;
}

// Callers get a reference into the tree that VRMEnv owns and need no null test: a missing image
// list and a missing section both throw before anything is returned.
const JSONValue& imageListSection(const std::string& language, const std::string& name) {
  const JSONValue* section = imageList(language).getObjectValue(name);
  if (section == nullptr) {
    throw TagsException("imagelist for language " + quoted(language) + " does not have entry " +
                        quoted(name));
  }
  return *section;
}

TagList keysOf(const JSONValue& value) {
  const std::list<std::string> keys = value.getKeys();
  return TagList(keys.begin(), keys.end());
}

}  // namespace

namespace tags_detail {

const VRMEnv& contentEnv() {
  const VRMEnv* env = GetVRMEnv();
  if (env == nullptr) throw TagsException("VRMEnv not initialized.");
  return *env;
}

// Counts bytes, and takes the first value as the measure for the rest: values "nom" and "gen" give
// 3. An empty list gives 0, but a category that is absent throws in getTagStructureList.
std::size_t categoryWidth(const std::string& language, const std::string& category) {
  const TagList values = getTagStructureList(language, "tag_options", category);
  return values.empty() ? 0 : values.front().size();
}

// VRMEnv keeps its indexes by the address of the "images" object, so the object passed must be the
// one in the tree; a copy would get an index of its own.
const FormTagIndex& formTagIndex(const std::string& language) {
  return contentEnv().getFormTagIndex(language, imageListSection(language, "images"));
}

JSONValue* parseChoiceList(const std::string& text) {
  bool ok = false;
  std::unique_ptr<JSONValue> root;
  {
    JSONReader reader;
    root.reset(reader.parseInPlace(text, ok));
  }
  return ok ? root.release() : nullptr;
}

}  // namespace tags_detail

void initTagsUnit() {}

TagList getImageIds(const std::string& language) {
  return keysOf(imageListSection(language, "images"));
}

TagList getLemmaIds(const std::string& language) {
  return keysOf(imageListSection(language, "lemmas"));
}

std::string getLanguageString(const std::string& language, const std::string& key) {
  const JSONValue* strings = contentEnv().getStringList(language);
  if (strings == nullptr) throw TagsException("String list not found for Language " + quoted(language) + ".");
  const JSONValue* value = strings->getObjectValue(key);
  const std::string path = "strings[" + quoted(language) + "][" + quoted(key) + "]";
  if (value == nullptr) throw TagsException(path + " not present.");
  if (value->getKind() != kJSONString) throw TagsException(path + " does not point to a string.");
  return value->getString();
}

// The sections differ in shape: under "lemmas" an id leads straight to a string and key is
// ignored, while elsewhere it leads to an object in which key is looked up.
std::string getImageListEntry(const std::string& language, const std::string& id,
                              const std::string& listName, const std::string& key) {
  const JSONValue& list = imageListSection(language, listName);
  const std::string path = "imagelist[" + quoted(language) + "][" + quoted(listName) + "]";
  const JSONValue* entry = list.getObjectValue(id);
  if (entry == nullptr) throw TagsException(path + " does not have id " + quoted(id));
  if (listName == "lemmas") {
    if (entry->getKind() != kJSONString) throw TagsException(path + "[" + quoted(id) + "] is not a string");
    return entry->getString();
  }
  const JSONValue* value = entry->getObjectValue(key);
  if (value == nullptr) {
    throw TagsException(path + "[" + quoted(id) + "] does not have entry " + quoted(key));
  }
  return value->getString();
}

std::string getImageOrLemmaEntry(const std::string& language, const std::string& id,
                                 const std::string& key, bool lemma) {
  return getImageListEntry(language, id, lemma ? "lemmas" : "images", key);
}

TagList getTagStructureList(const std::string& language, const std::string& section,
                            const std::string& key) {
  const JSONValue* structure = contentEnv().getTagStructure(language);
  if (structure == nullptr) {
    throw TagsException("Tag structure not found for Language " + quoted(language) + ".");
  }
  const JSONValue* sectionValue = structure->getObjectValue(section);
  if (sectionValue == nullptr) {
    throw TagsException("Tag structure for language " + quoted(language) + " does not have entry " +
                        quoted(section));
  }
  const JSONValue* value = sectionValue->getObjectValue(key);
  if (value == nullptr) {
    throw TagsException("tag_structure for language " + quoted(language) + " [" + quoted(section) +
                        "] does not have entry " + quoted(key));
  }
  TagList texts;
  for (const JSONValue* element : value->getList()) texts.push_back(element->getString());
  return texts;
}

// Drops the first and last character without looking at them, then splits at the colons: ":a:b:"
// has 5 characters, substr(1, 3) gives "a:b", and the pieces are "a" and "b". A text under two
// characters counts as empty, which also keeps size() - 2 from wrapping round.
TagList splitTagsText(const std::string& tags) {
  const std::string inner = tags.size() >= 2 ? tags.substr(1, tags.size() - 2) : std::string();
  TagList analyses;
  splitString(inner, ":", analyses);
  return analyses;
}

// Puts back the colons that splitTagsText took off, so ":a:b:" becomes ":a:" and ":b:", each
// bounded on both sides.
TagList getImageTagList(const std::string& language, const std::string& formId) {
  TagList analyses;
  for (const std::string& analysis : splitTagsText(getImageListEntry(language, formId, "images", "tags"))) {
    analyses.push_back(":" + analysis + ":");
  }
  return analyses;
}

std::string getImageLemma(const std::string& language, std::int64_t formId) {
  return getImageListEntry(language, int64ToString(formId), "images", "lemma");
}

// A linear walk in which the first id with an equal text wins; no match gives an empty string. The
// "dummy" key only fills the parameter, as lemma entries ignore it. A lemma that is not a string
// throws if it comes before the match.
std::string findLemmaId(const std::string& language, const std::string& lemma) {
  for (const std::string& id : getLemmaIds(language)) {
    if (getImageListEntry(language, id, "lemmas", "dummy") == lemma) return id;
  }
  return std::string();
}

TagList findLemmaImages(const std::string& language, const std::string& tagExpression,
                        std::int64_t lemmaId) {
  const std::string lemma = int64ToString(lemmaId);
  const ContentRegex expression(tagExpression);
  const FormTagIndex& index = tags_detail::formTagIndex(language);
  // Forms that share a "tags" text share the answer of the expression.
  std::vector<signed char> fits(index.textCount(), -1);
  TagList ids;
  auto take = [&](const FormTagIndex::Form& form) {
    if (!FormTagIndex::lemmaIs(form, lemma)) return;
    signed char& answer = fits[static_cast<std::size_t>(form.text)];
    // answer refers into fits, where -1 means not yet searched. If three forms of the lemma share
    // text 4, the first sets fits[4] to 0 or 1 and the other two reuse it.
    if (answer < 0) answer = expression.search(index.text(form.text)) ? 1 : 0;
    if (answer) ids.push_back(form.id->str());
  };
  if (const std::vector<std::size_t>* forms = index.formsOfLemma(lemma)) {
    for (std::size_t at : *forms) take(index.forms()[at]);
    return ids;
  }
  // Some form's lookup fails: the walk goes over every form and throws there.
  for (const FormTagIndex::Form& form : index.forms()) {
    // Checked before take, so a failing form ends the call whatever its lemma, and the ids
    // gathered so far are lost. A tags failure is reported ahead of a lemma failure.
    if (form.failure >= 0) {
      const FormTagIndex::Failure& failure = index.failure(form);
      if (!failure.tags.empty()) throw TagsException(failure.tags);
      if (!failure.lemma.empty()) throw TagsException(failure.lemma);
    }
    take(form);
  }
  return ids;
}

TagList splitAtBars(const std::string& text) {
  std::list<std::string> pieces;
  splitString(text, "|", pieces);
  return pieces;
}

// Each alternative is also tried alone behind a colon, as a pattern may be valid only as a whole:
// "(a|b)" is cut at its bar and tested as ":(a" and ":b)".
bool tagPatternCompiles(const std::string& pattern) {
  if (!ContentRegex(pattern).isValid()) return false;
  for (const std::string& alternative : splitAtBars(pattern)) {
    if (!ContentRegex(":" + alternative).isValid()) return false;
  }
  return true;
}

// Both counts are zeroed before the lookup, so they hold 0 even when a missing "stats" section
// throws; a single missing count just stays 0.
void computeTagStats(const std::string& language, std::int32_t& forms, std::int32_t& lemmas) {
  forms = 0;
  lemmas = 0;
  const JSONValue& stats = imageListSection(language, "stats");
  if (const JSONValue* value = stats.getObjectValue("forms")) forms = static_cast<std::int32_t>(value->getInteger());
  if (const JSONValue* value = stats.getObjectValue("lemmas")) lemmas = static_cast<std::int32_t>(value->getInteger());
}
