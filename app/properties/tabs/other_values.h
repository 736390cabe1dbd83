#pragma once

// The "Other..." buttons of the General, Telephone and volume tabs: each
// opens the list editor on the further values of the attribute its
// component name ends with (BitBtn_tel_otherMobile edits otherMobile) and
// records the edited list as a pending change.

class QPushButton;
class TVisProperties;

// Makes a click of the button run BitBtn_other_Click.
void BindOtherButton(TVisProperties& window, QPushButton& button);

// The attribute's current values (pending ones first; none for an attribute
// pending deletion) in the list editor; OK records the edited list, an
// empty one as no value. A list holding the same values as before, in any
// order, changes nothing.
void BitBtn_other_Click(TVisProperties& window, const QPushButton& sender);
