#pragma once
// OdEdCommandContext: what a command receives when it runs. The command stack passes it through
// unchanged; the database's command context implements it.

#include "runtime/objects/RxObject.h"

class OdEdUserIO;

class OdEdCommandContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdCommandContext);

public:
  // The object through which the command talks to its user.
  virtual OdEdUserIO* userIO() = 0;
};

using OdEdCommandContextPtr = OdSmartPtr<OdEdCommandContext>;
