#include "database/entities/tables/OdDbCellStyleMap.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/internal/OdDxfSubRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kCellStyleMapMarker[] = u"AcDbCellStyleMap";
// A style takes at least its format's kind and flag, its id and its class in a DWG record.
constexpr OdUInt32 kMinStyleBits = 8;

class OdDbCellStyleMapImpl : public OdDbObjectImpl {
public:
  OdArray<OdCellStyle> m_cellStyles;
};

OdDbCellStyleMapImpl* mapImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbCellStyleMapImpl*>(impl);
}

void readDxfStyles(OdDbDxfFiler* filer, OdArray<OdCellStyle>& styles) {
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 300:
      if (filer->readStringValue() == u"CELLSTYLE")
        styles.append(OdCellStyle());
      break;
    case 1: {
      const OdString opening = filer->readStringValue();
      const bool format = opening == u"TABLEFORMAT_BEGIN";
      if (!format && opening != u"CELLSTYLE_BEGIN")
        break;
      if (styles.isEmpty())
        throw OdError(eInvalidIndex);
      OdCellStyle& current = styles.at(styles.length() - 1);
      if (format)
        dxfInTableFormat(filer, current);
      else
        dxfInCellStyle(filer, current);
      break;
    }
    default:
      // 90, the count, is given by the styles themselves.
      break;
    }
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbCellStyleMap, OdDbObject, &OdDbCellStyleMap::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 1, .proxyFlags = 0x480,
                   .dxfName = u"CELLSTYLEMAP", .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbCellStyleMap")

void OdDbCellStyleMap::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbCellStyleMap, OdDbCellStyleMapImpl)

const OdArray<OdCellStyle>& OdDbCellStyleMap::cellStyles() const {
  return mapImpl(requireOpenForRead())->m_cellStyles;
}

void OdDbCellStyleMap::setCellStyles(const OdArray<OdCellStyle>& styles) {
  requireOpenForWrite();
  mapImpl(m_pImpl)->m_cellStyles = styles;
}

void OdDbCellStyleMap::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdArray<OdCellStyle>& styles = mapImpl(m_pImpl)->m_cellStyles;
  filer->writeInt32(OdInt32(styles.length()));
  for (const OdCellStyle& style : styles) {
    dwgOutTableFormat(filer, style);
    filer->writeInt32(style.cellStyleId);
    filer->writeInt32(style.cellStyleClass);
    filer->writeString(style.cellStyleName);
  }
}

OdResult OdDbCellStyleMap::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdArray<OdCellStyle>& styles = mapImpl(m_pImpl)->m_cellStyles;
  styles.clear();
  // No room is made ahead: the list grows with the styles read.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinStyleBits);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdCellStyle style;
    dwgInTableFormat(filer, style);
    style.cellStyleId = filer->readInt32();
    style.cellStyleClass = filer->readInt32();
    style.cellStyleName = filer->readString();
    styles.append(style);
  }
  return eOk;
}

void OdDbCellStyleMap::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdArray<OdCellStyle>& styles = mapImpl(m_pImpl)->m_cellStyles;
  filer->writeSubclassMarker(OdString(kCellStyleMapMarker));
  filer->writeInt32(90, OdInt32(styles.length()));
  // A table style's list holds the data style before the title and header styles; files hold
  // title, header, data. Such a list goes out in the files' order; any other list (one read from
  // a file among them) in its own, so that a read and a write keep the order.
  const OdUInt32 count = styles.length();
  const bool styleOrder = count >= 3 && styles[0].cellStyleName == u"_DATA" &&
                          styles[1].cellStyleName == u"_TITLE" &&
                          styles[2].cellStyleName == u"_HEADER";
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt32 index = !styleOrder || i > 2 ? i : (i + 1) % 3;
    filer->writeString(300, OdString(u"CELLSTYLE"));
    dxfOutTableFormat(filer, styles[index]);
    dxfOutCellStyle(filer, styles[index]);
  }
}

OdResult OdDbCellStyleMap::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kCellStyleMapMarker)))
    return eOk;
  OdArray<OdCellStyle>& styles = mapImpl(m_pImpl)->m_cellStyles;
  styles.clear();
  return oddbReadDxfSubclass(filer, [&] { readDxfStyles(filer, styles); });
}
