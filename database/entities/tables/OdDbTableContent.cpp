/*
 * Gives the table content object its table style, cell style names, row heights and column widths,
 * and files the style reference in DWG and DXF. The public methods pass the read or write gate
 * first and then work on the implementation record that they all share. Filing runs the base class
 * before adding this layer, so reading has to follow the same order. In DWG both directions end in
 * dwgOutContent and dwgInContent, which can also file the layers below themselves when a caller
 * asks for the data.
 */
#include "database/entities/tables/OdDbTableContent.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kTableContentMarker[] = u"AcDbTableContent";

// The cast is not checked; it relies on the pseudo constructor below, which pairs this class with
// OdDbTableContentImpl.
OdDbTableContentImpl* contentImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbTableContentImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTableContent, OdDbFormattedTableData, &OdDbTableContent::pseudoConstructor,
                   .dwgVersion = 25, .maintVersion = 21, .proxyFlags = 0x480,
                   .dxfName = u"TABLECONTENT", .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbTableContent")

void OdDbTableContent::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTableContent, OdDbTableContentImpl)

OdDbObjectId OdDbTableContent::tableStyle() const {
  return contentImpl(requireOpenForRead())->m_tableStyleId;
}

void OdDbTableContent::setTableStyle(const OdDbObjectId& tableStyleId) {
  requireOpenForWrite();
  contentImpl(m_pImpl)->m_tableStyleId = tableStyleId;
}

OdString OdDbTableContent::cellStyle(OdInt32 row, OdInt32 column) const {
  return contentImpl(requireOpenForRead())->cellStyleName(row, column);
}

void OdDbTableContent::setCellStyle(OdInt32 row, OdInt32 column, const OdString& name) {
  requireOpenForWrite();
  OdDbTableContentImpl* impl = contentImpl(m_pImpl);
  // Cell styles are named through the table style, so without one no address can succeed. This
  // test comes first: a bad address on a content without a style also gives eNotApplicable.
  if (impl->m_tableStyleId.isNull())
    throw OdError(eNotApplicable);
  // The record keeps no cell style for the table itself.
  if (row == -1 && column == -1)
    throw OdError(eInvalidInput);
  impl->setCellStyleName(row, column, name);
}

double OdDbTableContent::rowHeight(OdInt32 row) const {
  const OdDbTableContentImpl* impl = contentImpl(requireOpenForRead());
  // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295, which is past
  // any real length, and gives 0.0.
  return OdUInt32(row) < impl->m_rows.length() ? impl->m_rows[OdUInt32(row)].height : 0.0;
}

void OdDbTableContent::setRowHeight(OdInt32 row, double height) {
  requireOpenForWrite();
  OdDbTableContentImpl* impl = contentImpl(m_pImpl);
  // The same unsigned test as in rowHeight, but a write to a missing row fails instead of passing
  // quietly.
  if (OdUInt32(row) >= impl->m_rows.length())
    throw OdError(eInvalidIndex);
  impl->m_rows.at(OdUInt32(row)).height = height;
}

double OdDbTableContent::columnWidth(OdInt32 column) const {
  const OdDbTableContentImpl* impl = contentImpl(requireOpenForRead());
  return OdUInt32(column) < impl->m_columns.length() ? impl->m_columns[OdUInt32(column)].width
                                                     : 0.0;
}

void OdDbTableContent::setColumnWidth(OdInt32 column, double width) {
  requireOpenForWrite();
  OdDbTableContentImpl* impl = contentImpl(m_pImpl);
  if (OdUInt32(column) >= impl->m_columns.length())
    throw OdError(eInvalidIndex);
  impl->m_columns.at(OdUInt32(column)).width = width;
}

void OdDbTableContentImpl::dwgOutContent(OdDbDwgFiler* filer, bool withData) const {
  // False when the base class has already written the two lower layers, as in writeDwgFields; true
  // writes them here, ahead of the style. The style pointer comes last both ways.
  if (withData) {
    dwgOutTableData(filer, true);
    dwgOutFormattedData(filer);
  }
  filer->writeHardPointerId(m_tableStyleId);
}

void OdDbTableContentImpl::dwgInContent(OdDbDwgFiler* filer, bool withData) {
  if (withData) {
    // DWG fields carry no group codes, so the order and the withData value have to match the
    // write, or each later field is read from the wrong place.
    dwgInTableData(filer, true);
    dwgInFormattedData(filer);
  }
  m_tableStyleId = filer->readHardPointerId();
}

void OdDbTableContent::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbFormattedTableData::writeDwgFields(filer);
  contentImpl(m_pImpl)->dwgOutContent(filer, false);
}

OdResult OdDbTableContent::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbFormattedTableData::readDwgFields(filer);
  if (result != eOk)
    return result;
  contentImpl(m_pImpl)->dwgInContent(filer, false);
  return eOk;
}

void OdDbTableContent::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbFormattedTableData::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kTableContentMarker));
  filer->writeObjectId(340, contentImpl(m_pImpl)->m_tableStyleId);
}

OdResult OdDbTableContent::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbFormattedTableData::readDxfFields(filer);
  if (result != eOk)
    return result;
  // A missing or empty section is no error: the style keeps the value it had.
  if (!filer->atSubclassData(OdString(kTableContentMarker)) || filer->atSubclassDataEnd())
    return eOk;
  // One group: the style when it is 340, else passed over.
  if (filer->nextItem() == 340)
    contentImpl(m_pImpl)->m_tableStyleId = filer->readObjectId();
  return eOk;
}
