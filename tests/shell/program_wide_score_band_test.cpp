// The score band of the quiz pages in narrow windows: where the boxes wrap
// their labels and values onto two lines, the boxes of the row stay of one
// height, and each value stands centred under its label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "nubo_table_cell.h"
#include "nubo_word_cell.h"
#include "running_program.h"
#include "vrm_frame.h"

namespace {

const NuboHtmlWordCell* FindWord(const NuboHtmlCell* cell, const wxString& text) {
  for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) {
    auto* word = dynamic_cast<const NuboHtmlWordCell*>(c);
    if (word && word->GetText() == text) return word;
    if (const NuboHtmlWordCell* found = FindWord(c, text)) return found;
  }
  return nullptr;
}

// The box of a label: the table that holds it, and its value, the next
// word shown after it.
struct Box {
  const NuboHtmlCell* label = nullptr;
  const NuboHtmlCell* value = nullptr;
  const NuboHtmlCell* table = nullptr;
};

Box BoxOf(const NuboHtmlCell* root, const wxString& label) {
  Box box;
  box.label = FindWord(root, label);
  if (!box.label) return box;
  for (const NuboHtmlCell* c = box.label->GetNext(); c && !box.value; c = c->GetNext())
    if (dynamic_cast<const NuboHtmlWordCell*>(c) && c->IsShown() && c->GetWidth() > 0 && !c->IsBlank())
      box.value = c;
  for (const NuboHtmlCell* c = box.label->GetParent(); c && !box.table; c = c->GetParent())
    if (dynamic_cast<const NuboHtmlTableCell*>(c)) box.table = c;
  return box;
}

// Twice the x of the cell's middle on the page.
int DoubleMiddle(const NuboHtmlCell* cell) { return 2 * cell->GetAbsPos().x + cell->GetWidth(); }

}  // namespace

TEST(ProgramScoreBand, BoxesOfARowAreOfOneHeightWithEachValueUnderItsLabel) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  MyHtmlWindow* view = frame->GetHtmlWindow();
  frame->GoToURL("quiz://latin/question?right_answers=0&no_of_answers=0&quiz_name=band&quiz_kind=multiplechoice"
                 "&question_array=2322%201961%20VP%2dI%2e%2e%2e%2e%2e%2e",
                 false);
  NuboHtmlContainerCell* root = view->GetRootCell();
  ASSERT_NE(root, nullptr);
  const char* const labels[] = {"Score", "Correct", "Remaining", "Incorrect"};
  // Windows up to 570 pixels wrap every box; at 601 no box wraps.
  for (int width = 300; width <= 601; width = width == 570 ? 601 : width + 1) {
    root->Layout(width);
    std::vector<Box> boxes;
    for (const char* label : labels) {
      boxes.push_back(BoxOf(root, label));
      ASSERT_TRUE(boxes.back().value && boxes.back().table) << label << " at " << width;
    }
    for (size_t b = 0; b < boxes.size(); ++b) {
      const Box& box = boxes[b];
      EXPECT_EQ(box.table->GetHeight(), boxes.front().table->GetHeight())
          << labels[b] << " beside " << labels[0] << " at " << width;
      const bool wrapped = box.value->GetAbsPos().y > box.label->GetAbsPos().y;
      EXPECT_EQ(wrapped, width <= 570) << labels[b] << " at " << width;
      // Centred each in its line: the middles differ by the half pixel a
      // centring of an odd remainder drops, at most.
      if (wrapped) {
        EXPECT_LE(std::abs(DoubleMiddle(box.value) - DoubleMiddle(box.label)), 1)
            << labels[b] << " at " << width << ": label at " << box.label->GetAbsPos().x << ", "
            << box.label->GetWidth() << " wide; value at " << box.value->GetAbsPos().x << ", "
            << box.value->GetWidth() << " wide";
      }
    }
  }
  root->Layout(view->GetClientSize().x);
  frame->GoToURL("home:", false);
}
