#pragma once

// The security descriptor that tabs change as a pending change of the
// property window (the account options, the manager's membership right,
// the protection against deletion).

#include <string>

namespace quarn {
struct TSecurityDescriptor;
}
class TVisProperties;

// The object's descriptor as it stands: the pending one, else the loaded
// one. False when there is none that decodes.
bool ReadPendingDescriptor(TVisProperties& window, quarn::TSecurityDescriptor& descriptor);

// The same, with a "Parsing error" box when there is none that decodes.
bool PendingDescriptor(TVisProperties& window, quarn::TSecurityDescriptor& descriptor);

// Puts the DACL in canonical order and records the descriptor as the
// pending nTSecurityDescriptor. False after a box when it cannot be put in
// order (its ancestors unreadable) or encoded; nothing is recorded then.
bool CommitDescriptor(TVisProperties& window, quarn::TSecurityDescriptor& descriptor);

// The directory now holds `written` (the advanced security dialog wrote
// it): it becomes the loaded descriptor, and a descriptor pending from a tab
// is rebuilt on it with that tab's change, so that Apply writes the tab's
// change beside the dialog's entries. The tabs are told, to show what their
// boxes stand for as it now is. A pending descriptor that cannot be rebuilt
// (one of them undecodable, or its ancestors unreadable for the ordering)
// leaves the loaded one as it was: Apply then finds the directory changed
// since and writes nothing over it.
void TakeWrittenDescriptor(TVisProperties& window, const std::string& written);
