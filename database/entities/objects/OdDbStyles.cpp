#include "database/entities/objects/OdDbStyles.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/tables/OdTableFormat.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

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

  OdArray<OdCellStyle> m_cellStyles;
  OdCellStyle m_tableStyle = standardStyle(u"Table", 4, kOdCellStyleClassData);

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
