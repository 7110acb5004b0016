/*
 * Registers the link and cell events with wxWidgets' run-time class information.
 */
#include "nubo_html_events.h"

wxIMPLEMENT_DYNAMIC_CLASS(NuboHtmlLinkEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(NuboHtmlCellEvent, wxCommandEvent);
