/*
 * Brackets a named group of DXF items between a _BEGIN string under code 1 and an _END string
 * under code 309, and reads such groups back. Once the entry test succeeds, a caller repeats a
 * reader's next until it returns false, reading the value of each group code handed out. Both
 * readers also stop where the subclass data ends.
 */
#include "database/entities/tables/internal/OdDxfSubRecord.h"

#include "database/core/values/OdDbFiler.h"

void oddbDxfBeginSubRecord(OdDbDxfFiler* filer, int announceCode, const OdChar* name) {
  if (announceCode != 0)
    filer->writeString(announceCode, OdString(name));
  filer->writeString(1, OdString(name) + u"_BEGIN");
}

void oddbDxfEndSubRecord(OdDbDxfFiler* filer, const OdChar* name) {
  filer->writeString(309, OdString(name) + u"_END");
}

bool oddbDxfEnterSubRecord(OdDbDxfFiler* filer, const OdChar* name) {
  if (filer->atSubclassDataEnd())
    return false;
  // An item with another code is pushed back for the caller to read.
  if (filer->nextItem() != 1) {
    filer->pushBackItem();
    return false;
  }
  OdString opening;
  filer->readString(opening);
  return opening == OdString(name) + u"_BEGIN" && !filer->atSubclassDataEnd();
}

bool OdDxfSubRecordReader::next(int& groupCode) {
  if (m_pFiler->atSubclassDataEnd())
    return false;
  groupCode = m_pFiler->nextItem();
  if (groupCode != 309)
    return true;
  OdString ending;
  m_pFiler->readString(ending);
  return false;
}

// Unlike the plain reader, passes over 309 strings other than m_endName, so they do not end the
// record.
bool OdDxfNamedRecordReader::next(int& groupCode) {
  while (!m_pFiler->atSubclassDataEnd()) {
    groupCode = m_pFiler->nextItem();
    if (groupCode != 309)
      return true;
    if (m_pFiler->readStringValue() == m_endName)
      return false;
  }
  return false;
}
