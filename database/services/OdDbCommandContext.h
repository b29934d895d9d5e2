#pragma once
// OdDbCommandContext: the command context of a command that works on a drawing: the drawing and
// the object through which the command talks to its user.

#include "runtime/system/EdCommandContext.h"

class OdDbDatabase;

class OdDbCommandContext : public OdEdCommandContext {
  OD_RX_DECLARE_CLASS(OdDbCommandContext);

public:
  virtual OdDbDatabase* database() = 0;
};

using OdDbCommandContextPtr = OdSmartPtr<OdDbCommandContext>;
