/*
 * Holds the forms of a page with their controls and reads a control's current value. The registry
 * maps numbers to forms, a form maps names to controls, and both own what they hold; lookups and
 * lists hand out plain pointers that carry no ownership. Choices and text are read from the live
 * widget once its panel is set.
 */
#include "nubo_forms.h"

#include <iterator>

#include "nubo_text.h"
#include "nubo_widget_cell.h"

NuboHtmlFormControl::NuboHtmlFormControl(int formNumber_, int kind_, int size_, int maxLength_,
                                         const std::string& name_)
    : formNumber(formNumber_),
      kind(kind_),
      selected(0),
      widgetCell(nullptr),
      textInputPanel(nullptr),
      radioBoxPanel(nullptr),
      comboBoxPanel(nullptr),
      disabled(false),
      size(size_),
      maxLength(maxLength_),
      submitOnSelect(false),
      name(name_) {}

void NuboHtmlFormControl::AddOption(const std::string& value, const std::string& label, bool isSelected) {
  options.emplace_back(value, label);
  // When several options are marked selected, the last one added wins; the index counts from 0.
  if (isSelected) selected = static_cast<int>(options.size()) - 1;
}

std::string NuboHtmlFormControl::GetValue() const {
  switch (kind) {
    case kSubmit:
      return options.empty() ? "submit" : options.front().first;
    case kHidden:
      return options.empty() ? "null" : options.front().first;
    case kRadioBox:
    case kDropDown: {
      if (options.empty()) return std::string();
      int s = -1;
      if (kind == kRadioBox && radioBoxPanel)
        s = radioBoxPanel->GetRadioBox()->GetSelection();
      else if (kind == kDropDown && comboBoxPanel)
        s = comboBoxPanel->GetChoice()->GetSelection();
      // A missing panel or an empty selection leaves -1, which falls back to the first option.
      // With three options, an index of 5 would give the last.
      if (s < 0) return options.front().first;
      if (s >= static_cast<int>(options.size())) return options.back().first;
      return std::next(options.begin(), s)->first;
    }
    case kTextInput:
      return textInputPanel ? NuboToUTF8(textInputPanel->GetTextCtrl()->GetValue()) : std::string();
    default:
      return "null";
  }
}

// Takes ownership even when it refuses: a control whose name is already taken is deleted here, so
// the caller must not touch it after false.
bool NuboHtmlForm::AddControl(NuboHtmlFormControl* control) {
  std::unique_ptr<NuboHtmlFormControl> owned(control);
  if (controls.count(control->name)) return false;
  controls[control->name] = std::move(owned);
  return true;
}

NuboHtmlFormControl* NuboHtmlForm::GetControl(const std::string& name) const {
  auto it = controls.find(name);
  return it == controls.end() ? nullptr : it->second.get();
}

std::list<NuboHtmlFormControl*> NuboHtmlForm::GetControlList() const {
  std::list<NuboHtmlFormControl*> list;
  for (const auto& c : controls) list.push_back(c.second.get());
  return list;
}

// Reusing a number destroys the earlier form, and pointers to it become invalid.
NuboHtmlForm* NuboHtmlForms::AddForm(int number, const std::string& method, const std::string& action) {
  std::unique_ptr<NuboHtmlForm>& slot = m_forms[number];
  slot.reset(new NuboHtmlForm(number, method, action));
  return slot.get();
}

NuboHtmlForm* NuboHtmlForms::GetForm(int number) const {
  auto it = m_forms.find(number);
  return it == m_forms.end() ? nullptr : it->second.get();
}

std::list<NuboHtmlForm*> NuboHtmlForms::GetFormList() const {
  std::list<NuboHtmlForm*> list;
  for (const auto& f : m_forms) list.push_back(f.second.get());
  return list;
}
