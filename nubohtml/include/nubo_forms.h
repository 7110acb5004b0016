// The forms of one page and their controls, outside the cell tree: filled
// by the page builder, taken over by the page view, read at submission.
#ifndef NUBO_FORMS_H
#define NUBO_FORMS_H

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

class NuboHtmlWidgetCell;
class NuboHtmlTextInputPanel;
class NuboHtmlRadioBoxPanel;
class NuboHtmlComboBoxPanel;

class NuboHtmlFormControl {
 public:
  enum Kind { kSubmit = 0, kHidden = 1, kRadioBox = 2, kDropDown = 3, kTextInput = 4 };

  NuboHtmlFormControl(int formNumber, int kind, int size, int maxLength, const std::string& name);

  // The value the control submits (UTF-8).
  std::string GetValue() const;
  // Appends a choice; a selected one becomes the one shown selected.
  void AddOption(const std::string& value, const std::string& label, bool selected = false);

  int formNumber;
  int kind;
  std::list<std::pair<std::string, std::string>> options;  // (value, label)
  int selected;
  NuboHtmlWidgetCell* widgetCell;           // not owned
  NuboHtmlTextInputPanel* textInputPanel;   // not owned
  NuboHtmlRadioBoxPanel* radioBoxPanel;     // not owned
  NuboHtmlComboBoxPanel* comboBoxPanel;     // not owned
  bool disabled;
  int size;       // -1 for none
  int maxLength;  // -1 for none
  bool submitOnSelect;
  std::string name;
};

class NuboHtmlForm {
 public:
  NuboHtmlForm(int number, const std::string& method, const std::string& action)
      : number(number), method(method), action(action) {}

  // Adds the control under its name; false (and the control is deleted)
  // when the form already has a control of that name.
  bool AddControl(NuboHtmlFormControl* control);
  NuboHtmlFormControl* GetControl(const std::string& name) const;
  // The controls in name order.
  std::list<NuboHtmlFormControl*> GetControlList() const;

  int number;
  std::map<std::string, std::unique_ptr<NuboHtmlFormControl>> controls;
  std::string method;
  std::string action;
};

class NuboHtmlForms {
 public:
  NuboHtmlForm* AddForm(int number, const std::string& method, const std::string& action);
  NuboHtmlForm* GetForm(int number) const;
  // The forms in number order.
  std::list<NuboHtmlForm*> GetFormList() const;

 private:
  std::map<int, std::unique_ptr<NuboHtmlForm>> m_forms;
};

#endif  // NUBO_FORMS_H
