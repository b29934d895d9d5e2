#pragma once
// OdDbTableStyleImpl: the data of a table style, its cell styles and its release conversion.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/tables/OdTableFormat.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

// A table style's cell styles: the list of named styles and the style of the table itself.
class OdDbTableStyleImpl : public OdDbObjectImpl {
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

  // The standard cell style of a row type (1 "_DATA", 2 "_TITLE", 4 "_HEADER"); null for another.
  // OdError_InvalidIndex when the list lacks it.
  OdCellStyle* rowStyle(OdInt32 rowType) {
    const int index = rowType == 1 ? 0 : rowType == 2 ? 1 : rowType == 4 ? 2 : -1;
    if (index < 0)
      return nullptr;
    if (OdUInt32(index) >= m_cellStyles.length())
      throw OdError_InvalidIndex();
    return &m_cellStyles[OdUInt32(index)];
  }
  const OdCellStyle* rowStyle(OdInt32 rowType) const {
    return const_cast<OdDbTableStyleImpl*>(this)->rowStyle(rowType);
  }
  // The standard cell styles of a mask, in the order 1, 2, 4.
  template <class Visit>
  void forRows(OdInt32 rowTypes, Visit visit) {
    for (const OdInt32 rowType : {1, 2, 4}) {
      if (rowTypes & rowType)
        visit(*rowStyle(rowType));
    }
  }

  OdString m_description;
  OdInt32 m_flowDirection = 0;
  OdUInt16 m_flags = 0;
  double m_filedHorizontalMargin = 0.06;
  double m_filedVerticalMargin = 0.06;
  OdArray<OdCellStyle> m_cellStyles;
  OdCellStyle m_tableStyle = standardStyle(u"Table", 4, kOdCellStyleClassData);
  bool m_titleSuppressed = false;
  bool m_headerSuppressed = false;
  OdInt8 m_tableStyleByte = 0;
  OdInt32 m_tableStyleIntA = 8;
  OdInt32 m_tableStyleIntB = 101;
  OdDbObjectId m_tableStyleOwnedId;

  // Before a save to an older release: drops the style from its dictionary where the release
  // cannot hold it, refreshes the filed margins and stores the data the old record lacks in the
  // extension dictionary.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // After a load: takes the stored data back and converts the margins.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Moves the margins between the filed table-level margins and the cell styles: an old form
  // spreads the filed margins, the 2010 DWG form fills them.
  void syncMargins(OdDb::SaveType format, OdDb::DwgVersion version);
  // Replaces the cell styles by a list of them: ids 1, 2 and 3 take the places of "_TITLE",
  // "_HEADER" and "_DATA", others are appended after the three.
  void replaceCellStyles(const OdArray<OdCellStyle>& styles);
  // Places one cell style by its id as replaceCellStyles does.
  void placeCellStyle(const OdCellStyle& style);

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
