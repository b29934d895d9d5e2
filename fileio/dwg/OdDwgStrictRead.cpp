/*
 * Keeps the strict-read switch as a state flag in the database's implementation object and raises
 * the error that strict reads end with. The finding travels inside the error's context, so the
 * message is put together only when description is asked for.
 */
#include "fileio/dwg/OdDwgStrictRead.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Bad .dwg file, with the finding after the code's message.
class StrictReadContext : public OdDefaultErrorContext {
public:
  explicit StrictReadContext(const OdString& finding)
      : OdDefaultErrorContext(eBadDwgFile), m_finding(finding) {}
  OdString description() const override {
    OdString text = OdDefaultErrorContext::description();
    text += u": ";
    text += m_finding;
    return text;
  }

private:
  OdString m_finding;
};

} // namespace

// A null database counts as not strict, and setting the flag on one does nothing.
bool oddwgIsStrictRead(const OdDbDatabase* database) {
  return database &&
         OdDbDatabaseImpl::getImpl(database)->isStateFlag(OdDbDatabaseImpl::kStrictRead);
}

void oddwgSetStrictRead(OdDbDatabase* database, bool strict) {
  if (database)
    OdDbDatabaseImpl::getImpl(database)->setFlags(OdDbDatabaseImpl::kStrictRead, strict);
}

void oddwgThrowStrictReadFailure(const OdString& finding) {
  // The context is created with eBadDwgFile, so handlers that test the code see an ordinary
  // bad-file error.
  throw OdError(OdRxObjectImpl<StrictReadContext, OdErrorContext>::createObject(finding));
}
