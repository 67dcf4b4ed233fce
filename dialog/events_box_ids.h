// Control ids of the Events dialog's template, shared by the template and the dialog's code.
#pragma once

// Plain defines: the resource compiler reads this file too and knows no C++.
#define IDC_EVENT_NAME_LIST 200
#define IDC_ADD 201
#define IDC_EDIT 202
#define IDC_REMOVE 203
#define IDC_MOVE_UP 204
#define IDC_MOVE_DOWN 205
#define IDC_MONTH_LIST 206
#define IDC_DAY_LIST 207
#define IDC_YEAR_LIST 208
#define IDC_HOUR_LIST 209
#define IDC_MINUTE_LIST 210
#define IDC_SECOND_LIST 211
#define IDC_AMPM_LIST 212
#define IDC_ZONE_LIST 213

// Where the template puts the dialog's client area: so far right of and below the top left
// of the clock's client area, in dialog units.
#define EVENTS_BOX_X 0
#define EVENTS_BOX_Y 40
