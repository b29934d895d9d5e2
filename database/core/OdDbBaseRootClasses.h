#pragma once
// Registration of the database-root interfaces, which the database root module performs in its
// initialisation (after the default drawing context) and undoes in its uninitialisation.

// Registers OdDbUndoControllerRecord, OdDbUndoController, OdDbBaseDatabasePE,
// OdDbBaseHostAppServices, OdDbBaseLayerPE, OdDbBaseLayoutPE, in this order (OdError 312 at the
// first one already registered).
void odDbRegisterBaseRootClasses();
// Unregisters OdDbBaseHostAppServices, OdDbBaseDatabasePE, OdDbBaseLayerPE, OdDbBaseLayoutPE,
// OdDbUndoController, OdDbUndoControllerRecord, in this order (OdError 254 at the first one not
// registered).
void odDbUnregisterBaseRootClasses();
