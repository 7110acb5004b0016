// The terms of use: their text (one page of markup, also the About dialog's
// second page) and the dialog that asks for acceptance at the first start.
#ifndef APP_AGREEMENT_H
#define APP_AGREEMENT_H

#include <string>

// A copy of the terms-of-use page (UTF-8 markup).
std::string GetAgreementText();

#endif  // APP_AGREEMENT_H
