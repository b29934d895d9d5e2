#pragma once
// OdGiDefaultContext: the drawing context that hosts without one of their own derive from; the
// database root module registers its class.

#include "graphics/vectorise/OdGiContext.h"

class OdGiDefaultContext : public OdGiContext {
  OD_RX_DECLARE_CLASS(OdGiDefaultContext);
};
