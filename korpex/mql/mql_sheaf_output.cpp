// The writers of matched objects, straws, lists of straws and sheaves in the
// three output forms, and the "sheaf" document type declaration.
//
// Each form is a SheafVisitor, so that a tree of any depth is written
// without recursion. Only retrieved entries are written. Where an entry's
// inner sheaf is not written (none, failed, without straws, or not asked
// for), console text and XML show the empty sheaf instead; JSON shows
// nothing.
#include <ostream>

#include "korpex_exception.h"
#include "mql_feature_list_member.h"
#include "mql_object_block_base.h"
#include "mql_sheaf.h"
#include "ovex_output.h"
#include "ovex_value.h"
#include "sheaf_tree.h"
#include "string_func.h"

namespace {

// The feature type that decides how a retrieved feature's value is written:
// that of the value the feature yields (integer for first_monad and its kin).
int writtenType(const FeatureListMember& feature) {
  return featureTypeIdBasicType(feature.getValueType());
}

// The type name of the XML and JSON forms; false for a type without one.
bool typeName(int type, std::string& name) {
  // Both string kinds share one name. A type outside the cases leaves name untouched and gives
  // false, which the XML and JSON writers turn into an exception.
  switch (type) {
    case FEATURE_TYPE_INTEGER: name = "integer"; return true;
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII: name = "string"; return true;
    case FEATURE_TYPE_ID_D: name = "id_d"; return true;
    case FEATURE_TYPE_ENUM: name = "enum"; return true;
    case FEATURE_TYPE_SET_OF_MONADS: name = "set_of_monads"; return true;
    case FEATURE_TYPE_LIST_OF_INTEGER: name = "list_of_integer"; return true;
    case FEATURE_TYPE_LIST_OF_ID_D: name = "list_of_id_d"; return true;
    case FEATURE_TYPE_LIST_OF_ENUM: name = "list_of_enum"; return true;
  }
  return false;
}

// The value text, the same in the three forms apart from console escaping;
// false for a type the writers do not know.
bool valueText(const OvexValue& value, const FeatureListMember& feature, std::string& text) {
  switch (writtenType(feature)) {
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
    case FEATURE_TYPE_ID_D:
    case FEATURE_TYPE_SET_OF_MONADS:
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
      text = value.toString();
      return true;
    // An enumeration value is stored as a number and written as the name of its constant, which
    // the feature looks up.
    case FEATURE_TYPE_ENUM:
      text = feature.getEnumValueText(value.getInt());
      return true;
    // Each number is turned into its constant's name and the names are joined by a space, so two
    // constants red and blue give "red blue".
    case FEATURE_TYPE_LIST_OF_ENUM: {
      StringList names;
      IntegerListConstIterator it = value.getIntegerList()->const_iterator();
      while (it.hasNext()) names.append(feature.getEnumValueText(it.next()));
      text = names.joinToString(" ");
      return true;
    }
  }
  return false;
}

// Walks the retrieved features of an object entry with their values.
class FeatureValues {
 public:
  // An entry without an object block counts as having no features, so the loops over hasNext() end
  // at once and next() never reaches for the block.
  explicit FeatureValues(const MatchedObject& mo)
      : m_mo(mo),
        m_count(mo.getObjectBlock() != nullptr ? mo.getObjectBlock()->getNoOfFeatureRetrievalFeatures()
                                               : 0),
        m_index(0) {}

  int count() const { return m_count; }
  bool hasNext() const { return m_index < m_count; }
  // The next feature; its value in `value`. A missing value throws.
  const FeatureListMember& next(const OvexValue*& value) {
    const int index = m_index++;
    // Value and feature share an index: the entry's value at position i belongs to the block's
    // retrieval feature at position i.
    value = m_mo.getOvexValue(index);
    // Checked here so that callers can dereference the value without a test of their own.
    if (value == nullptr) {
      KORPEX_THROW(KorpexException,
                   "the matched object holds no value for retrieved feature " + intToString(index));
    }
    return *m_mo.getObjectBlock()->getFeatureRetrievalFeature(static_cast<unsigned int>(index));
  }

 private:
  const MatchedObject& m_mo;
  const int m_count;
  int m_index;
};

// XML and JSON write features for object entries that hold values.
bool writesFeatureElements(const MatchedObject& mo) {
  // The object block is tested for null before the last condition uses it. Asking for at least one
  // feature keeps an empty features element or array out of the output.
  return mo.isObjectEntry() && mo.getNoOfValues() > 0 && mo.getObjectBlock() != nullptr &&
         mo.getObjectBlock()->getNoOfFeatureRetrievalFeatures() > 0;
}

// What the three forms share: the output, its stream, and the rule for when an inner sheaf is
// written. SheafTree drives the walk and calls the start and end methods, so whatever a start
// method opens, the matching end method must close.
class FormWriter : public SheafVisitor {
 protected:
  // `pRoot` is the entry a walk begins at, whose inner sheaf is written
  // only when bPrintInnerSheaf asks for it.
  FormWriter(OvexOutput* pOut, const MatchedObject* pRoot, bool bPrintInnerSheaf)
      : m_pOut(pOut), m_os(*pOut->getOutputStream()), m_pRoot(pRoot),
        m_bPrintInnerSheaf(bPrintInnerSheaf) {}

  bool printsInnerOf(const MatchedObject& mo) const {
    // Entries are compared by address, so the flag governs only the entry the walk began at.
    // Without a root the pointer is null, no entry equals it, and every inner sheaf is allowed.
    return &mo != m_pRoot || m_bPrintInnerSheaf;
  }
  static bool hasStraws(const Sheaf& sheaf) {
    // The failure test must come first, because a failed sheaf has no list to ask.
    return !sheaf.isFail() && !sheaf.getList()->isEmpty();
  }

  OvexOutput* m_pOut;
  std::ostream& m_os;

 private:
  const MatchedObject* m_pRoot;
  const bool m_bPrintInnerSheaf;
};

// Writes the bracketed text form. A sheaf with one straw and one entry without inner straws opens
// as " //  < ", " < " and "[ ", then writes the entry's data and the empty sheaf " //  <  > ", and
// closes with " ]", " > " and " > ".
class ConsoleWriter : public FormWriter {
 public:
  ConsoleWriter(OvexOutput* pOut, const MatchedObject* pRoot = nullptr,
                bool bPrintInnerSheaf = true)
      : FormWriter(pOut, pRoot, bPrintInnerSheaf) {}

  void sheafStart(const Sheaf& sheaf) override {
    // Three cases are told apart: a failed sheaf is a bare " // ", one without straws is written
    // whole here, and only one with straws is left open for sheafEnd.
    if (sheaf.isFail()) {
      m_os << " // \n";
    } else if (!hasStraws(sheaf)) {
      m_os << " //  <  > \n";
    } else {
      m_os << " //  < ";
    }
  }
  void sheafEnd(const Sheaf& sheaf) override {
    // Uses the same test as sheafStart, since the other two cases were already completed there.
    if (hasStraws(sheaf)) m_os << " > \n";
  }
  void strawStart(const Straw&) override { m_os << " < "; }
  void strawEnd(const Straw&) override { m_os << " > \n"; }

  bool entryStart(const MatchedObject& mo) override {
    // False makes the walk pass over the entry, so nothing is opened that would need closing.
    if (!mo.isRetrieved()) return false;
    std::string head = "[ " + mo.getObjectTypeName();
    // A gap is written without an id. An object of type Word with id 12 starts "[ Word 12",
    // followed directly by its monads and then by the focus word.
    if (!mo.isGap()) head += " " + intToString(mo.getID_D());
    head += mo.getMonads().toString();
    // The space after the word separates it from the mark, the features or the inner sheaf that
    // follows.
    head += mo.isFocus() ? "true " : "false ";
    m_os << head;
    const std::string mark = mo.getMark();
    if (!mark.empty()) m_os << mark << ' ';
    FeatureValues features(mo);
    // Parentheses appear only around at least one feature, so an entry without features shows no
    // empty pair.
    if (mo.isObjectEntry() && features.count() > 0) {
      m_os << '(';
      while (features.hasNext()) {
        const OvexValue* pValue;
        const FeatureListMember& feature = features.next(pValue);
        std::string text;
        // valueText fails only for a type it has no case for; the exception then stops the output
        // in the middle of the entry.
        if (!valueText(*pValue, feature, text)) {
          KORPEX_THROW(KorpexException,
                       "At this point, we only know how to do integers and id_ds. This is "
                       "something else.");
        }
        // Escaped because the value stands between double quotes. Two features a and b with values
        // 1 and x come out as (a="1",b="x").
        m_os << feature.getHumanReadableFeatureName() << "=\"" << escapeCStringLiteral(text)
             << '"';
        // Asked after next() has moved on, so a comma is written between features but not after
        // the last.
        if (features.hasNext()) m_os << ',';
      }
      m_os << ')';
    }
    return true;
  }
  // The result is never null, so each written entry shows a sheaf, if only the shared empty one.
  // The flag applies to gaps here as well, unlike in the XML and JSON forms.
  const Sheaf* innerSheaf(const MatchedObject& mo) override {
    return printsInnerOf(mo) && !mo.sheafIsEmpty() ? mo.getSheaf() : &emptySheaf();
  }
  void entryEnd(const MatchedObject&) override { m_os << " ]\n"; }
};

// Writes nested elements: sheaf, straw, then matched_object holding the monad set, the features if
// there are any, and the inner sheaf. Names, attributes and order must agree with the declaration
// in Sheaf::printDTD.
class XMLWriter : public FormWriter {
 public:
  XMLWriter(OvexOutput* pOut, const MatchedObject* pRoot = nullptr, bool bPrintInnerSheaf = true)
      : FormWriter(pOut, pRoot, bPrintInnerSheaf) {}

  void sheafStart(const Sheaf& sheaf) override {
    // A failed sheaf leaves no trace in XML, while one without straws still gets an opening and a
    // closing tag.
    if (!sheaf.isFail()) m_pOut->startTag("sheaf", true);
  }
  void sheafEnd(const Sheaf& sheaf) override {
    if (!sheaf.isFail()) m_pOut->endTag("sheaf", true);
  }
  void strawStart(const Straw&) override { m_pOut->startTag("straw", true); }
  void strawEnd(const Straw&) override { m_pOut->endTag("straw", true); }

  bool entryStart(const MatchedObject& mo) override {
    if (!mo.isRetrieved()) return false;
    AttributePairList attributes;
    attributes.push_back(std::make_pair(std::string("object_type_name"), mo.getObjectTypeName()));
    attributes.push_back(std::make_pair(std::string("focus"), boolToAlphaString(mo.isFocus())));
    const std::string mark = mo.getMark();
    // The declaration lists marks as #IMPLIED, so the attribute may be missing when there is no
    // mark.
    if (!mark.empty()) attributes.push_back(std::make_pair(std::string("marks"), mark));
    // Written for gaps too, where the console form leaves the id out.
    attributes.push_back(std::make_pair(std::string("id_d"), idDToString(mo.getID_D())));
    m_pOut->startTagWithAttributes("matched_object", attributes, true);
    // The declared content model puts the monad set first, ahead of features and sheaf.
    mo.getMonads().printXML(m_pOut);
    // The declaration asks for one or more feature elements inside features, hence no features
    // element at all when there is nothing to put in it.
    if (writesFeatureElements(mo)) {
      m_pOut->startTag("features", true);
      FeatureValues features(mo);
      while (features.hasNext()) {
        const OvexValue* pValue;
        const FeatureListMember& feature = features.next(pValue);
        std::string type;
        std::string text;
        // Type name and text are both settled before the feature tag opens, so an unknown type
        // throws without leaving a feature element half written.
        if (!typeName(writtenType(feature), type) || !valueText(*pValue, feature, text)) {
          KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
        }
        AttributePairList featureAttributes;
        featureAttributes.push_back(
            std::make_pair(std::string("feature_name"), feature.getHumanReadableFeatureName()));
        featureAttributes.push_back(std::make_pair(std::string("type"), type));
        // Only a feature with an enumeration name gets the optional enum_name attribute.
        if (!feature.getEnumName().empty()) {
          featureAttributes.push_back(std::make_pair(std::string("enum_name"), feature.getEnumName()));
        }
        m_pOut->newline();
        m_pOut->startTagWithAttributes("feature", featureAttributes, false);
        // Values may contain characters such as < or &, which would otherwise be read as markup.
        m_pOut->printEscapedXML(text);
        m_pOut->endTag("feature", false);
      }
      m_pOut->endTag("features", true);
    }
    return true;
  }
  const Sheaf* innerSheaf(const MatchedObject& mo) override {
    // A gap's inner sheaf is written whatever the flag says; the flag matters only for an object
    // entry at the root of the walk.
    const bool bPrint = mo.isGap() || printsInnerOf(mo);
    return bPrint && !mo.sheafIsEmpty() ? mo.getSheaf() : &emptySheaf();
  }
  void entryEnd(const MatchedObject&) override { m_pOut->endTag("matched_object", true); }
};

// Writes each sheaf as a labelled member of the struct around it: "sheaf" holds "straws", an array
// of structs whose "matched_objects" arrays hold the entries. An entry's struct stays open until
// entryEnd, so its inner sheaf becomes one more member.
class JSONWriter : public FormWriter {
 public:
  JSONWriter(OvexOutput* pOut, const MatchedObject* pRoot = nullptr, bool bPrintInnerSheaf = true)
      : FormWriter(pOut, pRoot, bPrintInnerSheaf) {}

  void sheafStart(const Sheaf& sheaf) override {
    // Neither label nor brackets are written for a failed sheaf or one without straws. sheafEnd
    // repeats the test so that the brackets balance.
    if (hasStraws(sheaf)) Sheaf::printJSONStart(m_pOut, true);
  }
  void sheafEnd(const Sheaf& sheaf) override {
    if (hasStraws(sheaf)) Sheaf::printJSONEnd(m_pOut, true);
  }
  void strawStart(const Straw&) override {
    // A straw is a struct with one labelled array, opened here and closed in reverse order by
    // strawEnd.
    m_pOut->jsonStartStruct();
    m_pOut->jsonLabel("matched_objects");
    m_pOut->jsonStartArray();
  }
  void strawEnd(const Straw&) override {
    m_pOut->jsonEndArray();
    m_pOut->jsonEndStruct();
  }

  bool entryStart(const MatchedObject& mo) override {
    if (!mo.isRetrieved()) return false;
    m_pOut->jsonStartStruct();
    m_pOut->jsonLabel("object_type_name");
    m_pOut->jsonOutString(mo.getObjectTypeName());
    m_pOut->jsonLabel("focus");
    m_pOut->jsonOutBool(mo.isFocus());
    const std::string mark = mo.getMark();
    // The "marks" member is left out when there is no mark, so a reader of the output must allow
    // for its absence.
    if (!mark.empty()) {
      m_pOut->jsonLabel("marks");
      m_pOut->jsonOutString(mark);
    }
    m_pOut->jsonLabel("id_d");
    m_pOut->jsonOutIdOrNull(mo.getID_D());
    m_pOut->jsonLabel("monad_set");
    mo.getMonads().printJSON(m_pOut);
    // Likewise, "features" is missing, not an empty array, when there are no values to write.
    if (writesFeatureElements(mo)) {
      m_pOut->jsonLabel("features");
      m_pOut->jsonStartArray();
      FeatureValues features(mo);
      while (features.hasNext()) {
        const OvexValue* pValue;
        const FeatureListMember& feature = features.next(pValue);
        std::string type;
        std::string text;
        // Settled before the struct for this feature opens, as in the XML form.
        if (!typeName(writtenType(feature), type) || !valueText(*pValue, feature, text)) {
          KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
        }
        m_pOut->jsonStartStruct();
        m_pOut->jsonLabel("feature_name");
        m_pOut->jsonOutString(feature.getHumanReadableFeatureName());
        m_pOut->jsonLabel("feature_type");
        m_pOut->jsonOutString(type);
        if (!feature.getEnumName().empty()) {
          m_pOut->jsonLabel("enum_name");
          m_pOut->jsonOutString(feature.getEnumName());
        }
        m_pOut->jsonLabel("feature_value");
        // The value goes out as a string whatever its type: an integer 5 becomes the text 5, and
        // "feature_type" tells how to read it.
        m_pOut->jsonOutString(text);
        m_pOut->jsonEndStruct();
      }
      m_pOut->jsonEndArray();
    }
    return true;
  }
  const Sheaf* innerSheaf(const MatchedObject& mo) override {
    const bool bPrint = mo.isGap() || printsInnerOf(mo);
    // Null tells the walk that there is no inner sheaf, so the entry closes without a "sheaf"
    // member.
    return bPrint && !mo.sheafIsEmpty() ? mo.getSheaf() : nullptr;
  }
  void entryEnd(const MatchedObject&) override { m_pOut->jsonEndStruct(); }
};

}  // namespace

// ---- MatchedObject ----

void MatchedObject::printConsole(OvexOutput* pOut, bool bPrintInnerSheaf) const {
  // Passing this as the root ties the flag to this entry. With false, the console text shows the
  // empty sheaf in its place and nothing deeper is reached; with true, the whole tree below is
  // written.
  ConsoleWriter writer(pOut, this, bPrintInnerSheaf);
  SheafTree::walkEntry(*this, writer);
}

void MatchedObject::printXML(OvexOutput* pOut, bool bPrintInnerSheaf) const {
  XMLWriter writer(pOut, this, bPrintInnerSheaf);
  SheafTree::walkEntry(*this, writer);
}

void MatchedObject::printJSON(OvexOutput* pOut, bool bPrintInnerSheaf) const {
  JSONWriter writer(pOut, this, bPrintInnerSheaf);
  SheafTree::walkEntry(*this, writer);
}

// ---- Straw ----

void Straw::printConsole(OvexOutput* pOut) const {
  // No root is given, so the inner sheaf of each retrieved entry is written. The other printers
  // below that start from a straw, list or sheaf do the same.
  ConsoleWriter writer(pOut);
  SheafTree::walkStraw(*this, writer);
}

void Straw::printXML(OvexOutput* pOut) const {
  XMLWriter writer(pOut);
  SheafTree::walkStraw(*this, writer);
}

void Straw::printJSON(OvexOutput* pOut) const {
  JSONWriter writer(pOut);
  SheafTree::walkStraw(*this, writer);
}

// ---- ListOfStraws ----

void ListOfStraws::printConsole(OvexOutput* pOut, bool bWithBrackets) const {
  // The brackets are written around the walk, outside the writer, so a caller can leave them off
  // and set its own with printConsoleOpen and printConsoleClose.
  if (bWithBrackets) printConsoleOpen(pOut);
  ConsoleWriter writer(pOut);
  SheafTree::walkList(this, writer);
  if (bWithBrackets) printConsoleClose(pOut);
}

void ListOfStraws::printXML(OvexOutput* pOut) const {
  XMLWriter writer(pOut);
  SheafTree::walkList(this, writer);
}

void ListOfStraws::printJSON(OvexOutput* pOut) const {
  JSONWriter writer(pOut);
  SheafTree::walkList(this, writer);
}

// Kept apart from the walk so that output can be written piece by piece; each opening needs its
// printConsoleClose.
void ListOfStraws::printConsoleOpen(OvexOutput* pOut) { *pOut->getOutputStream() << " < "; }

void ListOfStraws::printConsoleClose(OvexOutput* pOut) { *pOut->getOutputStream() << " > \n"; }

// ---- Sheaf ----

void Sheaf::printConsole(OvexOutput* pOut) const {
  ConsoleWriter writer(pOut);
  SheafTree::walkSheaf(*this, writer);
}

void Sheaf::printXML(OvexOutput* pOut) const {
  XMLWriter writer(pOut);
  SheafTree::walkSheaf(*this, writer);
}

void Sheaf::printJSON(OvexOutput* pOut) const {
  JSONWriter writer(pOut);
  SheafTree::walkSheaf(*this, writer);
}

// Followed by printConsoleOpen this gives " // " and " < ", the same text as the " //  < " that
// ConsoleWriter writes for a sheaf with straws.
void Sheaf::printConsoleStart(OvexOutput* pOut) { *pOut->getOutputStream() << " // "; }

// Opens the same tag as XMLWriter::sheafStart, for a sheaf whose straws are written separately;
// printXMLEnd must close it.
void Sheaf::printXMLStart(OvexOutput* pOut) { pOut->startTag("sheaf", true); }

void Sheaf::printXMLEnd(OvexOutput* pOut) { pOut->endTag("sheaf", true); }

// Opens the sheaf member, and with bWithStraws also the array for its straws. printJSONEnd must
// get the same flag, or the brackets will not match; JSONWriter passes true to both.
void Sheaf::printJSONStart(OvexOutput* pOut, bool bWithStraws) {
  pOut->jsonLabel("sheaf");
  pOut->jsonStartStruct();
  if (bWithStraws) {
    pOut->jsonLabel("straws");
    pOut->jsonStartArray();
  }
}

void Sheaf::printJSONEnd(OvexOutput* pOut, bool bWithStraws) {
  // The array was opened last, so it closes before the struct.
  if (bWithStraws) pOut->jsonEndArray();
  pOut->jsonEndStruct();
}

// Declares the elements and attributes that XMLWriter produces, so the two must change together.
// The values allowed for a feature's type, for instance, are the eight names that typeName can
// return.
void Sheaf::printDTD(OvexOutput* pOut) {
  static const char* const kLines[] = {
      "  <!ELEMENT sheaf (straw)* >",
      "  <!ELEMENT straw (matched_object)* >",
      "  <!ELEMENT matched_object (monad_set, (features)?, (sheaf)?) >",
      "  <!ELEMENT monad_set (mse)+ >",
      "  <!ELEMENT mse EMPTY>",
      "  <!ELEMENT features (feature)+ >",
      "  <!ELEMENT feature (#PCDATA) >",
      "  <!ATTLIST sheaf >",
      "  <!ATTLIST straw >",
      "  <!ATTLIST matched_object ",
      "            object_type_name CDATA #REQUIRED ",
      "            focus (false | true) #REQUIRED",
      "            marks CDATA #IMPLIED",
      "            id_d CDATA \"nil\"",
      "  >",
      "  <!ATTLIST monad_set >",
      "  <!ATTLIST mse",
      "            first CDATA #REQUIRED",
      "            last  CDATA #REQUIRED",
      "  >",
      "  <!ATTLIST feature",
      "            feature_name CDATA #REQUIRED",
      "            type (string|integer|id_d|enum|list_of_integer|list_of_id_d|list_of_enum|"
      "set_of_monads) #REQUIRED",
      "            enum_name CDATA #IMPLIED ",
      "  >",
  };
  std::ostream& os = *pOut->getOutputStream();
  bool first = true;
  for (const char* line : kLines) {
    // Line breaks go between the lines, and the call after the loop ends the last one, so the text
    // neither begins with a break nor runs into what follows.
    if (!first) pOut->newline();
    first = false;
    os << line;
  }
  pOut->newline();
}
