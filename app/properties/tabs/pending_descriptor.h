#pragma once

// The security descriptor that tabs change as a pending change of the
// property window (the account options, the manager's membership right).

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
// pending nTSecurityDescriptor. False after a "Parsing error" box when it
// cannot be encoded; nothing is recorded then.
bool CommitDescriptor(TVisProperties& window, quarn::TSecurityDescriptor& descriptor);
