#include "database/entities/objects/OdDbStyles.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdTableFormat.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

#include <cmath>

namespace {

class OdDbNamedStyleImpl : public OdDbObjectImpl {
public:
  OdString m_name;
};

// A table style's cell styles: the list of named styles and the style of the table itself.
class OdDbTableStyleImpl : public OdDbNamedStyleImpl {
public:
  OdDbTableStyleImpl() {
    m_cellStyles.append(standardStyle(u"_DATA", 3, kOdCellStyleClassData));
    m_cellStyles.append(standardStyle(u"_TITLE", 1, kOdCellStyleClassLabel));
    m_cellStyles.append(standardStyle(u"_HEADER", 2, kOdCellStyleClassLabel));
    m_cellStyles[0].contentFormat.alignment = 2;
    m_cellStyles[1].contentFormat.textHeight = 0.25;
  }

  // Every style with the table's own style last.
  template <class Visit>
  bool findStyle(Visit visit) const {
    for (const OdCellStyle& style : m_cellStyles) {
      if (visit(style))
        return true;
    }
    return visit(m_tableStyle);
  }

  // The cell style of the name: "Table" and the empty name give the table's own; null when
  // there is none.
  const OdCellStyle* findCellStyle(const OdString& name) const {
    if (name.isEmpty() || name == m_tableStyle.cellStyleName)
      return &m_tableStyle;
    return findCellStyleIndex(name);
  }
  // Among the named cell styles only.
  const OdCellStyle* findCellStyleIndex(const OdString& name) const {
    for (const OdCellStyle& style : m_cellStyles) {
      if (style.cellStyleName == name)
        return &style;
    }
    return nullptr;
  }

  OdArray<OdCellStyle> m_cellStyles;
  OdCellStyle m_tableStyle = standardStyle(u"Table", 4, kOdCellStyleClassData);
  bool m_titleSuppressed = false;
  bool m_headerSuppressed = false;

private:
  static OdCellStyle standardStyle(const OdChar* name, OdInt32 id, OdInt32 styleClass) {
    OdCellStyle style;
    style.cellStyleName = name;
    style.cellStyleId = id;
    style.cellStyleClass = styleClass;
    style.hasData = 1;
    style.cellStyleType = kOdCellStyleOfTableStyle;
    style.contentFormat.dataType = 4;
    for (OdGridFormat& grid : style.gridFormats)
      grid.isPresent = true;
    return style;
  }
};

OdDbNamedStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbNamedStyleImpl*>(impl);
}

OdDbObjectId postToDictionary(OdDbObject* style, const OdDbObjectId& dictionaryId,
                              const OdString& name) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
  return dictionary->setEntry(name, style);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTableStyle, OdDbObject, &OdDbTableStyle::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 0, .proxyFlags = 0xFFF, .dxfName = u"TABLESTYLE",
                   .appName = u"ObjectDBX Classes", .className = u"AcDbTableStyle")

void OdDbTableStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTableStyle, OdDbTableStyleImpl)

OdString OdDbTableStyle::getName() const {
  return styleImpl(requireOpenForRead())->m_name;
}

void OdDbTableStyle::setName(const OdString& name) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbTableStyle::setDatabaseDefaults(OdDbDatabase* /*database*/) {
  requireOpenForWrite();
}

OdDbObjectId OdDbTableStyle::postTableStyleToDb(OdDbDatabase* database, const OdString& name) {
  setName(name);
  return postToDictionary(this, database->getTableStyleDictionaryId(true), name);
}

OdInt32 OdDbTableStyle::cellStyleIdByName(const OdString& name) const {
  const auto* impl = static_cast<const OdDbTableStyleImpl*>(requireOpenForRead());
  OdInt32 id = 0;
  impl->findStyle([&](const OdCellStyle& style) {
    if (style.cellStyleName != name)
      return false;
    id = style.cellStyleId;
    return true;
  });
  return id;
}

OdString OdDbTableStyle::cellStyleNameById(OdInt32 id) const {
  const auto* impl = static_cast<const OdDbTableStyleImpl*>(requireOpenForRead());
  OdString name;
  impl->findStyle([&](const OdCellStyle& style) {
    if (style.cellStyleId != id)
      return false;
    name = style.cellStyleName;
    return true;
  });
  return name;
}

namespace {

const OdDbTableStyleImpl* tableStyleImpl(const OdDbTableStyle* style) {
  return static_cast<const OdDbTableStyleImpl*>(style->requireOpenForRead());
}

// The grid line of a kind (one of the six single kinds) of a cell style of the name; null.
const OdGridFormat* cellGrid(const OdDbTableStyle* style, OdInt32 gridLineKind,
                             const OdString& name) {
  const OdCellStyle* cellStyle = tableStyleImpl(style)->findCellStyle(name);
  return cellStyle ? cellStyle->gridFormat(gridLineKind) : nullptr;
}

} // namespace

OdInt32 OdDbTableStyle::flowDirection() const {
  return (tableStyleImpl(this)->m_tableStyle.mergeFlags & kOdCellPropFlowDirection) ? 1 : 0;
}

double OdDbTableStyle::horizontalCellMargin() const {
  return tableStyleImpl(this)->m_tableStyle.margins[1];
}

double OdDbTableStyle::verticalCellMargin() const {
  return tableStyleImpl(this)->m_tableStyle.margins[0];
}

bool OdDbTableStyle::isTitleSuppressed() const {
  return tableStyleImpl(this)->m_titleSuppressed;
}

bool OdDbTableStyle::isHeaderSuppressed() const {
  return tableStyleImpl(this)->m_headerSuppressed;
}

OdDbObjectId OdDbTableStyle::cellTextStyle(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyleIndex(name);
  return style ? style->contentFormat.textStyleId : OdDbObjectId();
}

double OdDbTableStyle::cellTextHeight(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  if (!style)
    return 0.0;
  const OdDbObjectId textStyleId = style->contentFormat.textStyleId;
  if (!textStyleId.isNull()) {
    const OdDbTextStyleTableRecordPtr textStyle =
        OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull().get());
    if (!textStyle.isNull() && std::fabs(textStyle->textSize()) > 1e-10)
      return textStyle->textSize();
  }
  return style->contentFormat.textHeight;
}

OdInt32 OdDbTableStyle::cellAlignment(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->contentFormat.alignment : 1;
}

OdCmColor OdDbTableStyle::cellColor(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->contentFormat.contentColor : OdCmColor(OdCmColor::ColorMethod::kNone);
}

OdCmColor OdDbTableStyle::cellBackgroundColor(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->backgroundColor : OdCmColor(OdCmColor::ColorMethod::kNone);
}

double OdDbTableStyle::cellRotation(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->contentFormat.rotation : 0.0;
}

double OdDbTableStyle::cellMargin(OdInt32 marginKind, const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  for (int i = 0; style && i < OdTableFormat::kMarginCount; ++i) {
    if (marginKind == (1 << i))
      return style->margins[i];
  }
  return 0.0;
}

OdInt32 OdDbTableStyle::cellGridLineWeight(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->lineWeight : -3;
}

OdCmColor OdDbTableStyle::cellGridColor(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->color : OdCmColor();
}

OdInt32 OdDbTableStyle::cellGridVisibility(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->visibility : 0;
}

double OdDbTableStyle::cellGridDoubleLineSpacing(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->doubleLineSpacing : 0.0;
}

OdInt32 OdDbTableStyle::cellGridLineStyle(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->lineStyle : 1;
}

OdDbObjectId OdDbTableStyle::cellGridLinetype(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->linetypeId : OdDbObjectId();
}

OD_RX_DEFINE_CLASS(OdDbMLeaderStyle, OdDbObject, &OdDbMLeaderStyle::pseudoConstructor,
                   .dwgVersion = 25, .maintVersion = 0, .proxyFlags = 0xFFF,
                   .dxfName = u"MLEADERSTYLE", .appName = u"ACDB_MLEADERSTYLE_CLASS",
                   .className = u"AcDbMLeaderStyle")

void OdDbMLeaderStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMLeaderStyle, OdDbNamedStyleImpl)

OdString OdDbMLeaderStyle::getName() const {
  return styleImpl(requireOpenForRead())->m_name;
}

void OdDbMLeaderStyle::setName(const OdString& name) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbMLeaderStyle::setDatabaseDefaults(OdDbDatabase* /*database*/) {
  requireOpenForWrite();
}

OdDbObjectId OdDbMLeaderStyle::postMLeaderStyleToDb(OdDbDatabase* database, const OdString& name) {
  setName(name);
  return postToDictionary(this, database->getMLeaderStyleDictionaryId(true), name);
}
