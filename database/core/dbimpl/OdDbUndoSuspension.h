#pragma once
// OdDbUndoSuspension: raises the undo-suspension count of an object (for a database's own
// implementation, of the whole database) for its lifetime, so nothing is recorded meanwhile. The
// count comes back down on every way out, an exception included.

#include "database/core/objects/OdDbObjectImpl.h"

class OdDbUndoSuspension {
public:
  explicit OdDbUndoSuspension(OdDbObjectImpl* impl) : m_pImpl(impl) { ++m_pImpl->m_nUndoSuspended; }
  ~OdDbUndoSuspension() { --m_pImpl->m_nUndoSuspended; }
  OdDbUndoSuspension(const OdDbUndoSuspension&) = delete;
  OdDbUndoSuspension& operator=(const OdDbUndoSuspension&) = delete;

private:
  OdDbObjectImpl* m_pImpl;
};
