#pragma once
// A date field that may be left blank (its minimum date, shown as a space) and is still
// typed like a filled one: the first digit typed into the blank field starts from today's
// date with the day selected, so "31012026" gives 31/01/2026; Delete or Backspace over the
// whole selected date makes it blank again; Tab leaves the blank field for the next one.
class QDateEdit;

void PermiteDataEmBranco(QDateEdit* data);
