/*
 * Keeps one colour as a database object and carries it through DWG and DXF files. The colour lives
 * in the impl object, which the accessors reach behind a read or write gate and the field
 * functions reach after the base class has filed its part. A DWG save for release 2000 or older
 * also parks the whole colour in the "ACAD" extended data, and composeForLoad takes it back out
 * and removes it. Both conversions must agree on the order: tag, index, colour word, key.
 */
#include "database/core/values/OdDbColor.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

class OdDbColorImpl : public OdDbObjectImpl {
public:
  OdCmColor m_color;

  // A DWG save up to 2000, whose colour object keeps only an index: the whole colour goes into
  // the "ACAD" extended data as "DBColXD", the nearest index, the colour word and the key.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The colour and its names come back from "DBColXD", which leaves the extended data.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};

// The cast is unchecked. It holds because the pseudo constructor below pairs the class with
// OdDbColorImpl.
OdDbColorImpl* colorImpl(const OdDbObject* object) {
  return static_cast<OdDbColorImpl*>(OdDbObjectImpl::getImpl(object));
}

const OdChar kMarker[] = u"AcDbColor";
const OdChar kAcad[] = u"ACAD";
// Written by decomposeForSave and searched for by composeForLoad; with a changed text, colours in
// files saved earlier would no longer be found.
const OdChar kRoundTrip[] = u"DBColXD";

} // namespace

void OdDbColorImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // kAC1015 (23) still goes on; kAC1018 (24) and later, and any DXF save, stop here with the
  // extended data unchanged.
  if (format != OdDb::kDwg || version > OdDb::kAC1015)
    return;
  OdResBufPtr chain = object->getXData(OdString(kAcad));
  OdResBufPtr found;
  OdResBufPtr previous;
  // A chain that already carries the tag is left as it is, so a repeated save does not append a
  // second set.
  if (!chain.isNull() &&
      OdResBuf::findCodeWithString(chain, 1000, OdString(kRoundTrip), found, previous))
    return;
  // A chain begins with the 1001 group naming its application, so an object without "ACAD" data
  // gets that group first.
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(1001, OdString(kAcad));
  // The index only approximates the colour; on loading, the word and the key restore it.
  const OdUInt8 index =
      OdCmPackedColor::nearestColorIndex(m_color.red(), m_color.green(), m_color.blue());
  // The four buffers go behind whatever the application already stores. Each setNext hands back
  // the new tail for the next call.
  OdResBufPtr last = OdResBuf::lastInChain(chain);
  last = last->setNext(OdResBuf::newRbFromOdString(1000, OdString(kRoundTrip)));
  last = last->setNext(OdResBuf::newRbInt16(1070, OdInt16(index)));
  last = last->setNext(OdResBuf::newRbInt32(1071, OdInt32(m_color.color())));
  last->setNext(OdResBuf::newRbFromOdString(1000, m_color.bookAndNameKey()));
  object->setXData(chain);
}

void OdDbColorImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  // Without any extended data there is nothing to restore, and the search is spared.
  if (!m_pXData)
    return;
  OdResBufPtr chain = object->getXData(OdString(kAcad));
  OdResBufPtr found;
  OdResBufPtr previous;
  if (chain.isNull() ||
      !OdResBuf::findCodeWithString(chain, 1000, OdString(kRoundTrip), found, previous))
    return;
  // The tag, the index (passed over), the colour word and the key. Damaged data (a buffer
  // missing or of another kind, a word no colour takes) leaves colour and extended data alone.
  const OdResBufPtr index = found->next();
  // Each step tests the one before it, so a chain that ends early leaves `key` null. With only tag
  // and index present, `word` is null and so is `key`, and the one test of `key` below covers
  // every missing buffer.
  const OdResBufPtr word = index.isNull() ? OdResBufPtr() : index->next();
  const OdResBufPtr key = word.isNull() ? OdResBufPtr() : word->next();
  if (key.isNull() || index->groupCode() != 1070 || word->groupCode() != 1071 ||
      key->groupCode() != 1000)
    return;
  // The work is done on a copy: if the word is accepted but the key throws, m_color still has its
  // old value.
  OdCmColor color = m_color;
  try {
    color.setColor(OdUInt32(word->getInt32()));
    color.setNamesFromKey(key->getString());
  } catch (const OdError&) {
    return;
  }
  m_color = color;
  const OdResBufPtr last = key;
  // The four buffers are cut out as one run. For 1001, tag, 1070, 1071, key, X, `previous` is the
  // 1001 buffer and the chain becomes 1001, X. Without a previous buffer the chain simply starts
  // behind the key.
  if (previous.isNull())
    chain = last->next();
  else
    previous->setNext(last->next());
  // setXData is given a chain headed by its application name, even when nothing else remains.
  if (chain.isNull() || chain->groupCode() != 1001)
    chain = OdResBuf::newRbFromOdString(1001, OdString(kAcad));
  object->setXData(chain);
}

OD_RX_DEFINE_CLASS(OdDbColor, OdDbObject, &OdDbColor::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 14, .dxfName = u"DBCOLOR", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbColor")

void OdDbColor::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbColor, OdDbColorImpl)

OdCmColor OdDbColor::cmColor() const {
  requireOpenForRead();
  return colorImpl(this)->m_color;
}

OdCmPackedColor OdDbColor::entityColor() const {
  requireOpenForRead();
  return colorImpl(this)->m_color.entityColor();
}

void OdDbColor::setCmColor(const OdCmColor& color) {
  requireOpenForWrite();
  colorImpl(this)->m_color = color;
}

void OdDbColor::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  colorImpl(this)->m_color.dwgOutColor(filer);
}

OdResult OdDbColor::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The colour follows the base fields, in the order writeDwgFields files them.
  colorImpl(this)->m_color.dwgInColor(filer);
  return eOk;
}

void OdDbColor::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  // The marker is written for every version, the colour groups only from kAC1018 on, so a reader
  // may meet a marker with nothing behind it.
  filer->writeSubclassMarker(OdString(kMarker));
  if (filer->dwgVersion() >= OdDb::kAC1018)
    colorImpl(this)->m_color.dxfOutColor(filer);
}

OdResult OdDbColor::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the marker the colour keeps the value it had.
  if (!filer->atSubclassData(OdString(kMarker)))
    return eOk;
  OdCmColor& color = colorImpl(this)->m_color;
  // The reset comes before the end test, so a marker without colour groups gives the default
  // colour and not a leftover one.
  color = OdCmColor();
  if (!filer->atSubclassDataEnd())
    color.dxfInColor(filer);
  return eOk;
}
