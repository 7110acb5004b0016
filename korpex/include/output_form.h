// Writes anything that knows the three output forms (printXML,
// printConsole, printJSON) in the form the writer's kind asks for: XML for
// kinds 0 and 2, console text for 1, JSON for 3 and 4. Any other kind throws
// KorpexException "Unknown eOutputKind" before anything is written.
#ifndef OUTPUT_FORM_H
#define OUTPUT_FORM_H

#include "korpex_exception.h"
#include "ovex_output.h"

template <class Printable>
void printInOutputForm(const Printable& item, OvexOutput* pOut) {
  switch (pOut->getKind()) {
    case kOutputXML:
    case kOutputCompactXML:
      item.printXML(pOut);
      break;
    case kOutputConsole:
      item.printConsole(pOut);
      break;
    case kOutputJSON:
    case kOutputCompactJSON:
      item.printJSON(pOut);
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown eOutputKind");
  }
}

#endif  // OUTPUT_FORM_H
