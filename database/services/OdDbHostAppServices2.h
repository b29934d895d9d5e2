#pragma once
// OdDbHostAppServices2: the host services' next level above the database layer's, which the
// application's services build on. It adds nothing yet: the host-kept variables and their
// defaults, file finding and database creation are OdDbHostAppServices'.

#include "database/core/host/OdDbHostAppServices.h"

class OdDbHostAppServices2 : public OdDbHostAppServices {
public:
  OdDbHostAppServices2() = default;
};
