#pragma once

class QAbstractScrollArea;

// A pane that takes the focus by Tab (the receipt text, the article lists) draws a clear frame
// while it has it: the platform's style marks a read-only or greyed list's focus faintly or not
// at all, and the operator must see where the keys go.
void ShowFocusFrame(QAbstractScrollArea* pane);
