// Start tags of lists, tables and forms, and the widgets of form controls.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "nubo_container_cell.h"
#include "nubo_exception.h"
#include "nubo_forms.h"
#include "nubo_html_handler.h"
#include "nubo_html_window.h"
#include "nubo_html_tag.h"
#include "nubo_list_cell.h"
#include "nubo_parsing_structure.h"
#include "nubo_table_cell.h"
#include "nubo_text.h"
#include "nubo_widget_cell.h"
#include "nubo_window_interface.h"
#include "nubo_word_cell.h"

namespace {

// The leading, optionally signed, decimal integer; 0 when there is none.
int leadingInt(const std::string& text) {
  // Text without leading digits gives 0 and trailing text is ignored, so "12px" gives 12. Where
  // long has 64 bits, the two checks below clamp what an int cannot hold.
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

std::string attributeOr(const NuboAttributeMap& attributes, const char* name, const std::string& fallback) {
  auto it = attributes.find(name);
  return it == attributes.end() ? fallback : it->second;
}

// The fallback stands in only for an absent attribute. One that is present but not numeric gives
// 0, which is why callers still test the result against 1.
int intAttributeOr(const NuboAttributeMap& attributes, const char* name, int fallback) {
  auto it = attributes.find(name);
  return it == attributes.end() ? fallback : leadingInt(it->second);
}

// The widest control a page may ask for, in pixels: the toolkit makes
// nothing usable of a wider one.
const int kMostControlWidth = 10000;

// Nine pixels per character of a text input, kept within int.
int nineTimes(int size) {
  // The product is formed in 64 bits, since 9 times a large int does not fit in one: 300000000
  // gives 2700000000, which is cut to INT32_MAX.
  const int64_t width = 9 * static_cast<int64_t>(size);
  return width > INT32_MAX ? INT32_MAX : width < INT32_MIN ? INT32_MIN : static_cast<int>(width);
}

}  // namespace

// Opens a list and makes it the current container. listCounter carries the numbering: 0 means
// bullets, another value is the number of the next item. The outer list's counter is kept in
// listStateStack, together with the container that holds this list, because listCounter is
// overwritten here.
void NuboQDHTMLHandler::startList(const std::string& name, const NuboHtmlTag& tag) {
  const int saved = listCounter;
  if (name == "ul") {
    listCounter = 0;
  } else if (tag.HasParam("START")) {
    tag.GetParamAsInt("START", &listCounter);
  } else {
    listCounter = 1;
  }
  NuboHtmlContainerCell* holder = openContainer();
  listStateStack.push_back(ListState{saved, holder});
  checkContainerDepth(holder);
  NuboHtmlListCell* list = new NuboHtmlListCell(holder);
  list->SetIndent(charWidthA, NuboHtmlContainerCell::kLeft);
  listStack.push_back(list);
  enterContainer(list);
}

// Adds one row to the innermost list: a mark at the left and a content container at the right. An
// item outside a list is ignored.
void NuboQDHTMLHandler::startListItem(const NuboHtmlTag& tag) {
  if (listStack.empty()) return;
  NuboHtmlListCell* list = listStack.back();
  // The previous item left currentContainer inside its own content. Without this step the new mark
  // would be nested there instead of standing in the list.
  currentContainer = list;
  NuboHtmlContainerCell* mark = enterNewContainer();
  mark->SetAlignVer(NuboHtmlContainerCell::kAlignTop);
  mark->SetWidthFloat(charWidthA, NuboHtmlContainerCell::kUnitsPixels);
  mark->SetDirection(tag);
  // A numbered mark is aligned right, so that the full stops of "9. " and "10. " line up; a bullet
  // is centred in the same width.
  if (listCounter != 0) {
    mark->SetAlignHor(NuboHtmlContainerCell::kAlignRight);
    appendCell(new NuboHtmlWordCell(wxString::Format("%i. ", listCounter), *measuringDC));
  } else {
    mark->SetAlignHor(NuboHtmlContainerCell::kAlignCenter);
    appendCell(new NuboHtmlListmarkCell(*measuringDC, fontSpecStack.back().colour));
  }
  // Back to the list once more, so that the content container becomes a sibling of the mark and
  // not its child.
  currentContainer = list;
  NuboHtmlContainerCell* content = openContainer();
  content->SetAlignVer(NuboHtmlContainerCell::kAlignTop);
  content->SetIndent(0, NuboHtmlContainerCell::kTop);
  list->AddRow(mark, content);
  openContainer();
  checkContainerDepth(currentContainer);
  enterContainer(new NuboHtmlListcontentCell(currentContainer));
  // Counted up only after the mark is made: START="3" gives "3. " and then "4. ". A bullet list
  // must stay at 0, or its second item would be numbered.
  if (listCounter != 0) ++listCounter;
}

// Opens a table and pushes one entry each on tableStateStack, tableStack, tableAlignStack and
// whiteSpaceStack. The alignment in force is saved first, because the cells overwrite it.
void NuboQDHTMLHandler::startTable(const NuboHtmlTag& tag) {
  const int saved = alignment;
  const bool isInline = tag.GetParam("INLINE") == "TRUE";
  // An inline table is put into the container already open; another table gets a container of its
  // own.
  NuboHtmlContainerCell* holder = isInline ? currentContainer : openContainer();
  tableStateStack.push_back(TableState{saved, isInline, holder});
  checkContainerDepth(holder);
  NuboHtmlTableCell* table = new NuboHtmlTableCell(holder, tag, 1.0);
  tableStack.push_back(table);
  if (!tag.HasParam("WIDTH")) {
    table->SetWidthFloat(0, NuboHtmlContainerCell::kUnitsPixels);
  } else {
    // "50%" gives 50 percent and "300" gives 300 pixels. A WIDTH that cannot be read falls back to
    // 100 percent, unlike a missing one, which gives 0 pixels.
    int width = 0;
    bool percent = false;
    if (tag.GetParamAsIntOrPercent("WIDTH", &width, &percent))
      table->SetWidthFloat(width, percent ? NuboHtmlContainerCell::kUnitsPercent : NuboHtmlContainerCell::kUnitsPixels);
    else
      table->SetWidthFloat(100, NuboHtmlContainerCell::kUnitsPercent);
  }
  table->SetDirection(tag);
  // Pushed even when empty, so that this stack keeps step with tableStack and startTableCell can
  // read its top for each row.
  tableAlignStack.push_back(tag.HasParam("ALIGN") ? tag.GetParam("ALIGN") : wxString());
  wxString style;
  // These settings go to currentContainer and not to the table cell, which becomes current only
  // when startTableCell opens a cell.
  currentContainer->SetMarginsAndPaddings("table", tag, style, lineHeightA);
  currentContainer->SetHeight(tag, 1.0);
  const int mode = readWhiteSpace(tag);
  whiteSpaceStack.push_back(mode);
  currentContainer->SetWhiteSpace(mode);
}

// Handles rows as well as cells. A row only registers itself with the table and sets rowAlignment;
// a cell gets a container in the table with two nested containers inside it, the inner one
// carrying the height, direction and margins.
void NuboQDHTMLHandler::startTableCell(const std::string& name, const NuboHtmlTag& tag,
                                       const NuboAttributeMap& attributes) {
  if (tableStack.empty()) return;
  NuboHtmlTableCell* table = tableStack.back();
  if (tag.GetName() == "TR") {
    table->AddRow(tag);
    // The row starts from the table's alignment, so that the ALIGN of an earlier row does not
    // carry over.
    rowAlignment = tableAlignStack.back();
    if (tag.HasParam("ALIGN")) rowAlignment = tag.GetParam("ALIGN");
    return;
  }
  // The cell before may have left a deeper container open; the new cell has to be a direct child
  // of the table.
  currentContainer = table;
  NuboHtmlContainerCell* cell = enterNewContainer();
  table->AddCell(cell, tag);
  wxString style;
  readBackgroundImage(tag, attributes, style, cell);
  readBorders(attributes, cell);
  const int mode = readWhiteSpace(tag);
  whiteSpaceStack.push_back(mode);
  cell->SetWhiteSpace(mode);
  openContainer();
  // The default by element holds only while no ALIGN decides. The cell's own ALIGN comes first,
  // then rowAlignment, which already includes the table's: in a table with ALIGN="right" a th
  // without ALIGN is set right, not centred. A cell ALIGN with an unknown word keeps the default
  // and does not fall back to the row.
  alignment = name == "th" ? NuboHtmlContainerCell::kAlignCenter : NuboHtmlContainerCell::kAlignLeft;
  const wxString align = (tag.HasParam("ALIGN") ? tag.GetParam("ALIGN") : rowAlignment).Upper();
  if (align == "RIGHT")
    alignment = NuboHtmlContainerCell::kAlignRight;
  else if (align == "LEFT")
    alignment = NuboHtmlContainerCell::kAlignLeft;
  else if (align == "CENTER")
    alignment = NuboHtmlContainerCell::kAlignCenter;
  NuboHtmlContainerCell* content = openContainer();
  content->SetHeight(tag, 1.0);
  content->SetDirection(tag);
  content->SetMarginsAndPaddings(NuboFromUTF8(name), tag, style, lineHeightA);
}

// The set of forms is made with the first form of the page. Each form start tag takes the next
// formNumber, and currentForm() finds the form by that number.
void NuboQDHTMLHandler::startForm(const NuboAttributeMap& attributes) {
  if (!parsingStructure->GetForms()) parsingStructure->SetForms(new NuboHtmlForms());
  ++formNumber;
  addForm(formNumber, attributeOr(attributes, "method", "GET"), attributeOr(attributes, "action", ""));
}

// A number that already has a form keeps it, with its first method and action. The set of forms
// must exist before this call; startForm sees to that.
void NuboQDHTMLHandler::addForm(int number, const std::string& method, const std::string& action) {
  NuboHtmlForms* forms = parsingStructure->GetForms();
  if (!forms->GetForm(number)) forms->AddForm(number, method, action);
}

// Null as long as no form has been started; the callers then drop the control or option.
NuboHtmlForm* NuboQDHTMLHandler::currentForm() const {
  NuboHtmlForms* forms = parsingStructure->GetForms();
  return forms ? forms->GetForm(formNumber) : nullptr;
}

// Controls are unique by name within a form. For a name already present the existing control is
// returned, and the kind, size and maxLength of the later call have no effect.
NuboHtmlFormControl* NuboQDHTMLHandler::addControl(NuboHtmlForm* form, const std::string& name, int kind, int size,
                                                   int maxLength) {
  NuboHtmlFormControl* control = form->GetControl(name);
  if (control) return control;
  form->AddControl(new NuboHtmlFormControl(form->number, kind, size, maxLength, name));
  return form->GetControl(name);
}

// Options keep the order of their tags. selected is the index of the option just added, so with
// several selected options the last one wins.
void NuboQDHTMLHandler::addChoice(NuboHtmlFormControl* control, const std::string& value, const std::string& label,
                                  bool selected) {
  control->options.push_back(std::make_pair(value, label));
  if (selected) control->selected = static_cast<int>(control->options.size()) - 1;
}

// Makes the control for an input tag and, unless it is hidden, its widget at once. A type other
// than "submit" or "text", or none, counts as hidden.
void NuboQDHTMLHandler::startInput(const NuboAttributeMap& attributes) {
  const std::string type = attributeOr(attributes, "type", "");
  const int kind = type == "submit" ? NuboHtmlFormControl::kSubmit
                   : type == "text" ? NuboHtmlFormControl::kTextInput
                                    : NuboHtmlFormControl::kHidden;
  std::string name = attributeOr(attributes, "name", "hidden_name");
  const std::string value = attributeOr(attributes, "value", "hidden_value");
  std::string label = attributeOr(attributes, "label", "");
  // 15 characters for a text input; -1 leaves the width of another kind to the toolkit. The same
  // number serves as the default for maxlength.
  const int fallback = kind == NuboHtmlFormControl::kTextInput ? 15 : -1;
  // A size below 1 asks for no control the toolkit can make: the default.
  // A text input's size counts characters of nine pixels.
  int size = intAttributeOr(attributes, "size", fallback);
  if (size < 1) size = fallback;
  // 10000 / 9 is 1111 characters, which nineTimes() later turns into 9999 pixels, just within the
  // limit.
  size = std::min(size, kind == NuboHtmlFormControl::kTextInput ? kMostControlWidth / 9 : kMostControlWidth);
  const int maxLength = intAttributeOr(attributes, "maxlength", fallback);
  if (kind == NuboHtmlFormControl::kSubmit) {
    // A submit button shows its value as its label; a label attribute is not used for it.
    name = "submit";
    label = value;
  }
  // An input outside a form has nowhere to send its value and is left out of the page.
  NuboHtmlForm* form = currentForm();
  if (!form) return;
  NuboHtmlFormControl* control = addControl(form, name, kind, size, maxLength);
  addChoice(control, value, label, false);
  control->disabled = false;
  if (kind == NuboHtmlFormControl::kHidden) return;
  NuboHtmlWidgetCell* cell = realizeCell(control, parsingStructure->GetWindow());
  if (cell) appendCell(cell);
}

// Only registers the control. Its widget takes the option labels when it is made, and those arrive
// later through startOption. A radio box reads "size" and "disabled", a drop-down "width" and
// "submitOnSelect"; the flag counts only when it is exactly "true".
void NuboQDHTMLHandler::startSelect(const NuboAttributeMap& attributes, bool radioBox) {
  // Kept for startOption, which finds the control to add to by this name.
  currentControlName = attributeOr(attributes, "name", "hidden_name");
  const bool flag = attributeOr(attributes, radioBox ? "disabled" : "submitOnSelect", "") == "true";
  int size = intAttributeOr(attributes, radioBox ? "size" : "width", -1);
  if (size < 1) size = -1;  // the toolkit's default width
  size = std::min(size, kMostControlWidth);
  NuboHtmlForm* form = currentForm();
  if (!form) return;
  NuboHtmlFormControl* control = addControl(
      form, currentControlName, radioBox ? NuboHtmlFormControl::kRadioBox : NuboHtmlFormControl::kDropDown, size, -1);
  if (radioBox)
    control->disabled = flag;
  else
    control->submitOnSelect = flag;
}

// The presence of "selected" is what counts, whatever its value. An option is ignored when there
// is no form or the form has no control of the current name.
void NuboQDHTMLHandler::startOption(const NuboAttributeMap& attributes) {
  NuboHtmlForm* form = currentForm();
  NuboHtmlFormControl* control = form ? form->GetControl(currentControlName) : nullptr;
  if (!control) return;
  addChoice(control, attributeOr(attributes, "value", "hidden_value"), attributeOr(attributes, "label", ""),
            attributes.count("selected") > 0);
}

namespace {

// The view's room to take back a panel about to be made; given back unless
// the panel came to be.
class RetirementRoom {
 public:
  // For a window that is not a NuboHtmlWindow the pointer is null and the whole object does
  // nothing.
  explicit RetirementRoom(wxWindow* window) : m_view(dynamic_cast<NuboHtmlWindow*>(window)) {
    if (m_view) m_view->ReserveRetirement();
  }
  // Runs on an exception too, which is how the reservation is given back when making the panel
  // fails.
  ~RetirementRoom() {
    if (m_view) m_view->CancelRetirement();
  }
  // A copy would cancel the same reservation a second time.
  RetirementRoom(const RetirementRoom&) = delete;
  RetirementRoom& operator=(const RetirementRoom&) = delete;
  // Forgets the view, so that the destructor leaves the reservation standing for the panel that
  // now exists.
  void Taken() { m_view = nullptr; }

 private:
  NuboHtmlWindow* m_view;
};

}  // namespace

// Makes the widget for a control and returns a cell that the caller owns. Null means the control
// has no widget: it is hidden, or a radio box without options. The first switch settles this
// before anything is allocated.
NuboHtmlWidgetCell* NuboQDHTMLHandler::realizeCell(NuboHtmlFormControl* control, wxWindow* window) {
  if (!window) throw NuboException("realizeCell(0)");
  switch (control->kind) {
    case NuboHtmlFormControl::kSubmit:
    case NuboHtmlFormControl::kDropDown:
    case NuboHtmlFormControl::kTextInput:
      break;
    case NuboHtmlFormControl::kRadioBox:
      // The toolkit has no radio box without items: the control cannot be
      // realized, and its end tag refuses the page.
      if (control->options.empty()) return nullptr;
      break;
    default:
      return nullptr;
  }
  const wxSize size(control->size, -1);
  wxArrayString items;
  for (const auto& option : control->options) items.Add(NuboFromUTF8(option.second));
  // The cell and the view's room to take its panel back are had before the
  // panel exists, so that no failure (memory run out) leaves a control on
  // the view that no cell holds.
  std::unique_ptr<NuboHtmlWidgetCell> cell(new NuboHtmlWidgetCell(nullptr));
  RetirementRoom room(window);
  wxWindow* panel = nullptr;
  switch (control->kind) {
    case NuboHtmlFormControl::kSubmit: {
      // A button needs a label, and front() below needs an option, so an empty control gets one of
      // its own.
      if (control->options.empty()) control->options.push_back(std::make_pair("Submit", "Submit"));
      const int id = NuboNextFormWidgetId();
      panel = new NuboHtmlButtonPanel(window, id, NuboFromUTF8(control->options.front().second), control->formNumber,
                                      size, control->name);
      break;
    }
    case NuboHtmlFormControl::kRadioBox: {
      NuboHtmlRadioBoxPanel* box =
          new NuboHtmlRadioBoxPanel(!control->disabled, control->selected, window, NuboNextFormWidgetId(), wxString(),
                                    wxDefaultPosition, size, items, 0, wxRA_SPECIFY_ROWS, control->name);
      control->radioBoxPanel = box;
      panel = box;
      break;
    }
    case NuboHtmlFormControl::kDropDown: {
      wxString text;
      // With nothing selected, or an index outside the items, the box starts with empty text.
      if (control->selected >= 0 && control->selected < static_cast<int>(items.size())) text = items[control->selected];
      NuboHtmlComboBoxPanel* combo = new NuboHtmlComboBoxPanel(
          control->selected, window, NuboNextFormWidgetId(), text, wxDefaultPosition, size, items, wxCB_READONLY,
          control->formNumber, control->submitOnSelect, control->name);
      control->comboBoxPanel = combo;
      panel = combo;
      break;
    }
    case NuboHtmlFormControl::kTextInput:
    default: {
      // The field starts with the option's value, the first of the pair, whereas button, radio box
      // and drop-down show the label, the second.
      const wxString text = control->options.empty() ? wxString() : NuboFromUTF8(control->options.front().first);
      NuboHtmlTextInputPanel* input =
          new NuboHtmlTextInputPanel(!control->disabled, control->formNumber, text, window, NuboNextFormWidgetId(),
                                     wxDefaultPosition, wxSize(nineTimes(control->size), -1), 0, true, "text_input");
      control->textInputPanel = input;
      panel = input;
      break;
    }
  }
  // The order matters: the cell holds the panel before the reservation is marked as used, and only
  // then is the cell released to the caller. control->widgetCell points to the cell without owning
  // it.
  cell->HoldWindow(panel);
  room.Taken();
  control->widgetCell = cell.get();
  return cell.release();
}
