/*
 * Gives the reactor base class an empty body for each notification, so a derived class overrides
 * just the events it needs and notifying code can call any of them on any reactor. The bodies do
 * nothing, so an override need not call them.
 */
#include "database/core/objects/OdDbObjectReactor.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbObjectReactor, OdRxObject, nullptr)

void OdDbObjectReactor::cancelled(const OdDbObject*) {}
void OdDbObjectReactor::copied(const OdDbObject*, const OdDbObject*) {}
void OdDbObjectReactor::erased(const OdDbObject*, bool) {}
void OdDbObjectReactor::goodbye(const OdDbObject*) {}
void OdDbObjectReactor::openedForModify(const OdDbObject*) {}
void OdDbObjectReactor::modified(const OdDbObject*) {}
void OdDbObjectReactor::modifiedGraphics(const OdDbObject*) {}
void OdDbObjectReactor::subObjectModified(const OdDbObject*, const OdDbObject*) {}
void OdDbObjectReactor::modifyUndone(const OdDbObject*) {}
void OdDbObjectReactor::modifiedXData(const OdDbObject*) {}
void OdDbObjectReactor::unappended(const OdDbObject*) {}
void OdDbObjectReactor::reappended(const OdDbObject*) {}
void OdDbObjectReactor::objectClosed(const OdDbObjectId&) {}
