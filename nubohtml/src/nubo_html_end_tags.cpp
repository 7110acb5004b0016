// End tags that close blocks, controls, tables and lists.
#include "nubo_container_cell.h"
#include "nubo_exception.h"
#include "nubo_forms.h"
#include "nubo_html_handler.h"
#include "nubo_list_cell.h"
#include "nubo_parsing_structure.h"
#include "nubo_table_cell.h"
#include "nubo_tag_cell.h"
#include "nubo_widget_cell.h"

void NuboQDHTMLHandler::endBlock(const std::string& name) {
  // Done while the block's container is still current, since the background that is restored is
  // read from it. The colour cell and the end tag below go into the enclosing container.
  restoreFont();
  leaveContainer(1);
  appendForegroundCell();
  appendTagCell(name, NuboMiniDOMTag::kEndTag, wxString());
  if (whiteSpaceStack.size() > 1) whiteSpaceStack.pop_back();
}

void NuboQDHTMLHandler::endControl() {
  NuboHtmlForm* form = currentForm();
  NuboHtmlFormControl* control = form ? form->GetControl(currentControlName) : nullptr;
  NuboHtmlWidgetCell* cell = control ? realizeCell(control, parsingStructure->GetWindow()) : nullptr;
  // A missing form, an unknown control and a control without a cell all end here.
  if (!cell) throw NuboException("pWidgetCell == 0");
  appendCell(cell);
}

void NuboQDHTMLHandler::endTable() {
  if (tableStateStack.empty()) return;
  // Copied, because the entry is popped before its values are used.
  const TableState state = tableStateStack.back();
  tableStateStack.pop_back();
  if (tableAlignStack.size() > 1) tableAlignStack.pop_back();
  alignment = static_cast<int>(state.alignment);
  // Returns straight to the stored holder, however many row and cell containers are still open.
  enterContainer(state.holder);
  if (!state.isInline) leaveContainer(1);
  if (!tableStack.empty()) {
    tableStack.back()->CutRowSpans();
    tableStack.pop_back();
  }
  if (whiteSpaceStack.size() > 1) whiteSpaceStack.pop_back();
}

void NuboQDHTMLHandler::endList() {
  if (listStack.empty()) return;
  const ListState state = listStateStack.back();
  listCounter = state.counter;
  listStateStack.pop_back();
  listStack.pop_back();
  // Set directly rather than through enterContainer, which would change the container's white
  // space and afterBlank.
  currentContainer = state.container;
  leaveContainer(1);
}
