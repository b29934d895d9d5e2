#pragma once
// The command stack's group record, registered with the run time's classes as "GroupHolder".

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObject.h"

// A group of commands: its commands by global and by local name (letter case ignored), and its
// links in the stack's recency list (most recent first; the stack's groups dictionary holds the
// references).
class GroupHolder : public OdRxObject {
  OD_RX_DECLARE_CLASS(GroupHolder);

public:
  GroupHolder();
  ~GroupHolder() override;

  OdRxDictionaryPtr m_globalNames;
  OdRxDictionaryPtr m_localNames;
  GroupHolder* m_previous = nullptr;
  GroupHolder* m_next = nullptr;
};
