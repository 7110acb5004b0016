/*
 * Allocates the event types at start-up and hands out form widget ids from one counter, which a
 * reset takes back to kFirstFormWidgetId.
 */
#include "nubo_window_interface.h"

const wxEventType NUBO_EVT_HTML_CELL_CLICKED = wxNewEventType();
const wxEventType NUBO_EVT_HTML_CELL_HOVER = wxNewEventType();
const wxEventType NUBO_EVT_HTML_LINK_CLICKED = wxNewEventType();
const wxEventType NUBO_EVT_HTML_FORM_SUBMIT = wxNewEventType();

namespace {
int g_nextFormWidgetId = kFirstFormWidgetId;
}

void NuboResetFormWidgetIds() { g_nextFormWidgetId = kFirstFormWidgetId; }

int NuboNextFormWidgetId() { return g_nextFormWidgetId++; }
