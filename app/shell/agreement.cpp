/*
 * Shows the licence terms in a modal dialog and tells the caller whether the user agreed. The
 * dialog is built afresh on each call that needs it, with the terms in an HTML view above two
 * buttons. The answer is kept in the application object's m_agreed, so one agreement serves later
 * calls, while after a refusal the next call asks again.
 */
#include "agreement.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "nubo_html_window.h"
#include "vrm_app.h"

namespace {

// A raw string, so quotes and line breaks stand as they are. The text must not contain a closing
// parenthesis followed directly by a double quote, which would end the literal early.
const char kAgreementText[] = R"(<?xml version='1.0' encoding='utf-8' ?>
<html>
<body>
<h1>Terms of use</h1>
<p>Vormindel is a program for drilling the inflection of Latin words. You may use
it, copy it and give it to others free of charge, for learning, teaching and
any other purpose, provided that you keep these terms with every copy.</p>
<p>You may not sell the program or charge for copies of it, and you may not
remove the names of its authors or of the libraries it is built on.</p>
<p>The Latin forms, analyses and quizzes of the program were written with care,
but they may hold mistakes. When in doubt, consult a <em>grammar</em> of the
language.</p>
<h2>Disclaimer of warranty</h2>
<p>THE PROGRAM IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS
FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS BE
LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR IN
CONNECTION WITH THE PROGRAM OR ITS USE.</p>
<p><font color="#24356a">End of the terms of use.</font></p>
<hr/>
<h1>Libraries</h1>
<h2>Korpex</h2>
<p>The program keeps its content in a Korpex text database, the text-database
engine written for this program, which stores its data with SQLite.</p>
<h2>wxWidgets</h2>
<p>The windows of the program are made with the wxWidgets toolkit, used under the
wxWindows Library Licence. See <a href="http://www.wxwidgets.org/">http://www.wxwidgets.org/</a>.</p>
<h2>FreeType</h2>
<p>Word images are drawn with FreeType.</p>
<pre>Portions of this software are copyright (C)
The FreeType Project (www.freetype.org).
All rights reserved.</pre>
<h2>HarfBuzz</h2>
<p>Text is shaped with HarfBuzz.</p>
<pre>HarfBuzz is licensed under the so-called
"Old MIT" license.
Copyright (C) the HarfBuzz authors.
Permission is hereby granted, without written
agreement and without license or royalty fees,
to use, copy, modify, and distribute this
software and its documentation for any
purpose, provided that the above copyright
notice and the following two paragraphs
appear in all copies of this software.

IN NO EVENT SHALL THE COPYRIGHT HOLDER
BE LIABLE TO ANY PARTY FOR DIRECT,
INDIRECT, SPECIAL, INCIDENTAL, OR
CONSEQUENTIAL DAMAGES ARISING OUT OF
THE USE OF THIS SOFTWARE AND ITS
DOCUMENTATION, EVEN IF THE COPYRIGHT
HOLDER HAS BEEN ADVISED OF THE
POSSIBILITY OF SUCH DAMAGE.

THE COPYRIGHT HOLDER SPECIFICALLY
DISCLAIMS ANY WARRANTIES, INCLUDING,
BUT NOT LIMITED TO, THE IMPLIED
WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE.
THE SOFTWARE PROVIDED HEREUNDER IS ON
AN "AS IS" BASIS, AND THE COPYRIGHT
HOLDER HAS NO OBLIGATION TO PROVIDE
MAINTENANCE, SUPPORT, UPDATES,
ENHANCEMENTS, OR MODIFICATIONS.</pre>
<br/>
</body>
</html>
)";

}  // namespace

std::string GetAgreementText() { return kAgreementText; }

bool VRMApp::ShowAgreementDialog() {
  if (m_agreed) return true;
  // The dialog lives on the stack, while its children and sizers come from new: wxWidgets deletes
  // the children with their parent and the sizers with the dialog they are set on.
  wxDialog dialog(nullptr, wxID_ANY, "License Agreement", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  NuboHtmlWindow* view = new NuboHtmlWindow(&dialog, wxID_ANY, wxDefaultPosition,
                                            wxSize(500, 400), NUBO_HW_SCROLLBAR_AUTO,
                                            "htmlWindow");
  view->SetBorders(10);
  std::string error;
  view->SetPage(wxString::FromUTF8(GetAgreementText()), error);
  // Proportion 1 gives the view all spare height; the line and the button row have 0 and keep
  // their own.
  sizer->Add(view, 1, wxEXPAND | wxALL, 10);
  sizer->Add(new wxStaticLine(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLI_HORIZONTAL, "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
  // wxDialog itself closes on the standard ids wxID_OK and wxID_CANCEL and returns them from
  // ShowModal, so the buttons need no handlers.
  buttons->Add(new wxButton(&dialog, wxID_OK, "I Agree", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALL | wxALIGN_CENTER, 15);
  buttons->Add(new wxButton(&dialog, wxID_CANCEL, "I disagree", wxDefaultPosition, wxDefaultSize,
                            0, wxDefaultValidator, "button"),
               0, wxALL | wxALIGN_CENTER, 15);
  sizer->Add(buttons, 0, 0, 0);
  dialog.SetSizer(sizer);
  // Fit needs the sizer in place to work out the size, and centring needs the final size, so
  // SetSizer, Fit and Centre keep this order.
  dialog.Fit();
  dialog.Centre(wxBOTH);
  // Any result but wxID_OK, closing the window included, counts as a refusal.
  m_agreed = dialog.ShowModal() == wxID_OK;
  return m_agreed;
}
