// The word image of the next question, made while the page before it is
// read. The question page opens its image through the page view's file
// system, and the image handler makes a word image once and keeps it; making
// it ahead (no random numbers are drawn for it) leaves the question page
// only the reading of the kept file.
#ifndef NEXT_QUESTION_IMAGE_H
#define NEXT_QUESTION_IMAGE_H

#include <wx/string.h>

class NuboHtmlForms;
class NuboHtmlWindow;

// The location of the word image the next question page will show: a form
// that submits to "quiz://LANGUAGE/question" carries the questions still to
// ask in its hidden question_array, the next one first. Empty when no form
// of the page leads to a question.
wxString NextQuestionImage(const NuboHtmlForms* forms);

// Opens the image at `location` as the view's page builder opens it (the
// high-resolution file first at a pixel scale of 2 or more) and lets it go.
// What fails is left for the page to meet, and no message is shown.
void PrepareImage(NuboHtmlWindow* view, const wxString& location);

#endif  // NEXT_QUESTION_IMAGE_H
