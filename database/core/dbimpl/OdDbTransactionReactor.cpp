/*
 * Defines the runtime class of the reactor, derived from OdRxObject, and gives each notification
 * an empty body, so that a derived reactor overrides only the ones it wants to act on.
 */
#include "database/core/dbimpl/OdDbTransactionReactor.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbTransactionReactor, OdRxObject, nullptr)

void OdDbTransactionReactor::aboutToStart(OdDbDatabase*) {}
void OdDbTransactionReactor::started(OdDbDatabase*) {}
void OdDbTransactionReactor::aboutToEnd(OdDbDatabase*) {}
void OdDbTransactionReactor::ended(OdDbDatabase*) {}
void OdDbTransactionReactor::aboutToAbort(OdDbDatabase*) {}
void OdDbTransactionReactor::aborted(OdDbDatabase*) {}
void OdDbTransactionReactor::outermostEnding(OdDbDatabase*) {}
void OdDbTransactionReactor::objectIdSwapped(const OdDbObject*, const OdDbObject*, OdDbDatabase*) {}
