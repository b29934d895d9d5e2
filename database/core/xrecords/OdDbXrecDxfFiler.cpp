/*
 * Presents the buffer chain of an xrecord as a DXF filer. When reading, m_pAhead is the buffer the
 * next read takes and m_pItem the one last read, while a flag makes the next read repeat m_pItem.
 * The end and marker tests look through peek and consume nothing, except that atSubclassData takes
 * a marker that matches. When writing, the base class collects the groups and storeTo hands their
 * chain to an xrecord.
 */
#include "database/core/xrecords/OdDbXrecDxfFiler.h"

#include "database/core/xrecords/OdDbXrecord.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

OdSmartPtr<OdDbXrecDxfFiler> OdDbXrecDxfFiler::createForRead(const OdDbXrecord* xrecord,
                                                             OdDbDatabase* database) {
  OdSmartPtr<OdDbXrecDxfFiler> filer = OdRxObjectImpl<OdDbXrecDxfFiler>::createObject();
  const OdResBufPtr chain = xrecord->getResBufChain(database);
  filer->init(database, OdDb::kCurrentVersion, chain.get());
  filer->m_pAhead = chain;
  filer->setCursor(OdResBufPtr());
  return filer;
}

OdSmartPtr<OdDbXrecDxfFiler> OdDbXrecDxfFiler::createForWrite(OdDbDatabase* database) {
  OdSmartPtr<OdDbXrecDxfFiler> filer = OdRxObjectImpl<OdDbXrecDxfFiler>::createObject();
  filer->init(database, OdDb::kCurrentVersion, nullptr);
  return filer;
}

void OdDbXrecDxfFiler::storeTo(OdDbXrecord* xrecord) {
  xrecord->setFromResBufChain(head().get(), database());
}

OdDb::FilerType OdDbXrecDxfFiler::filerType() const {
  return OdDb::kCopyFiler;
}

int OdDbXrecDxfFiler::nextItem() {
  // A pushed-back item is still m_pItem and the cursor still stands on it, so clearing the flag is
  // enough to return it again.
  if (m_bPushedBack) {
    m_bPushedBack = false;
  } else {
    m_pItem = m_pAhead;
    if (m_pAhead)
      m_pAhead = m_pAhead->next();
    setCursor(m_pItem);
  }
  return m_pItem ? m_pItem->groupCode() : kEndOfChain;
}

void OdDbXrecDxfFiler::pushBackItem() {
  // One flag can bring back only one item, so a second push-back before a read could not be
  // honoured.
  if (m_bPushedBack)
    throw OdError(eNotApplicable);
  m_bPushedBack = true;
}

OdResBufPtr OdDbXrecDxfFiler::readResBuf() {
  nextItem();
  return m_pItem;
}

bool OdDbXrecDxfFiler::atEndOfData() const {
  return !m_bPushedBack && m_pAhead.isNull();
}

const OdResBuf* OdDbXrecDxfFiler::peek() const {
  return m_bPushedBack ? m_pItem.get() : m_pAhead.get();
}

bool OdDbXrecDxfFiler::atSubclassDataEnd() {
  const OdResBuf* next = peek();
  if (!next)
    return true;
  const int code = next->groupCode();
  // Code 0 starts the next object, 100 the next subclass and 1001 the extended data; each of them
  // ends the data of the current subclass.
  return code == 0 || code == 100 || code == 1001;
}

bool OdDbXrecDxfFiler::atEndOfObject() {
  const OdResBuf* next = peek();
  return !next || next->groupCode() == 0;
}

bool OdDbXrecDxfFiler::atExtendedData() {
  const OdResBuf* next = peek();
  return next && next->groupCode() == 1001;
}

bool OdDbXrecDxfFiler::atSubclassData(const OdString& subClassName) {
  const OdResBuf* next = peek();
  if (!next || next->groupCode() != 100 || next->getString() != subClassName)
    return false;
  nextItem();
  return true;
}

void OdDbXrecDxfFiler::writePoint2d(int groupCode, const OdGePoint2d& value, int precision) {
  writePoint3d(groupCode, OdGePoint3d(value.x, value.y, 0.0), precision);
}

void OdDbXrecDxfFiler::writeVector2d(int groupCode, const OdGeVector2d& value, int precision) {
  writePoint3d(groupCode, OdGePoint3d(value.x, value.y, 0.0), precision);
}
