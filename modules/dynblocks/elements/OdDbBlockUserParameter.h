#pragma once
// The dynamic-block objects that only keep their data: OdDbBlockUserParameter
// ("BLOCKUSERPARAMETER"), a one-point parameter holding one typed value that every reference
// keeps in its instance state; OdDbBlockPropertiesTable ("BLOCKPROPERTIESTABLE"), a one-point
// parameter holding a table of typed values with its column descriptions; its grip,
// OdDbBlockPropertiesTableGrip ("BLOCKPROPERTIESTABLEGRIP"), filed as a plain grip; and
// OdDbDynamicBlockProxyNode ("ACDB_DYNAMICBLOCKPROXYNODE"), an expression without data of its own.
// They read, keep and write their data unchanged.
//
// A typed value is null or a result buffer. In DWG: its group code as 16 bits (-9999 for null),
// then the value by the code's kind (texts, booleans, 8-, 16-, 32- and 64-bit integers, reals and
// angles, points; nothing for other kinds). In DXF: 170 the code (-9999 for null), then 300 a
// text, 170 a 16-bit, 190 a 32-bit, 160 a 64-bit integer, 140 a real or angle (nothing for other
// kinds); reading takes the group after 170 as the value, its group code included.

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockUserParameter : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockUserParameter)

public:
  // Read and write gates. The value: null or a copy.
  OdResBufPtr userValue() const;
  void setUserValue(const OdResBuf* value);
  OdString userText() const;
  void setUserText(const OdString& text);
  OdUInt16 firstCode() const;
  void setFirstCode(OdUInt16 code);
  OdUInt16 secondCode() const;
  void setSecondCode(OdUInt16 code);
  OdDbObjectId referencedObjectId() const;
  void setReferencedObjectId(const OdDbObjectId& id);

  // After the one-point fields: the first code (16-bit), the referenced object (soft pointer),
  // the text, the value, the second code (16-bit).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockUserParameter", 90 first code, 330 object, 301 text, 309 "AcDbEvalVariant NULL =
  // -9999" for a null value (a value is not in DXF), 170 second code. Another 309 text answers
  // eMakeMeProxy at once.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockUserParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockUserParameterPtr = OdSmartPtr<OdDbBlockUserParameter>;

// One column of a properties table with its values, one per row.
struct OdDbBlockPropertiesTableColumn {
  OdDbObjectId sourceId;
  OdInt16 firstShort = 0;
  OdInt16 secondShort = 0;
  OdString columnText1;
  OdString columnText2;
  OdInt32 columnCode = 0;
  OdResBufPtr firstValue;
  OdResBufPtr secondValue;
  bool columnFlags[5] = {false, false, false, false, false};
  OdString columnText3;
  OdDbObjectId ownedObjectId;
  OdArray<OdResBufPtr> values;
};
using OdDbBlockPropertiesTableColumnArray = OdArray<OdDbBlockPropertiesTableColumn>;

class OdDbBlockPropertiesTable : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockPropertiesTable)

public:
  // Read and write gates.
  OdDbBlockPropertiesTableColumnArray columns() const;
  void setColumns(const OdDbBlockPropertiesTableColumnArray& columns);
  OdArray<OdInt32> rowCodes() const;
  // The row count follows the codes.
  void setRowCodes(const OdArray<OdInt32>& codes);
  OdString firstText() const;
  void setFirstText(const OdString& text);

  // After the one-point fields: the table code and two texts; the columns; the row count and per
  // row its code and the value of every column (null where a column has none); the trailing code
  // and three flags.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockPropertiesTable", 90, 300, 301, 91 the column count, per column its fixed sequence
  // (340 ... 340), 92 the row count, per row 90 and a 170-led value per column, 93, 290-292.
  // eBadDxfSequence for a group out of sequence.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockPropertiesTable(OdDbObjectImpl* impl) noexcept : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockPropertiesTablePtr = OdSmartPtr<OdDbBlockPropertiesTable>;

class OdDbBlockPropertiesTableGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockPropertiesTableGrip)

protected:
  explicit OdDbBlockPropertiesTableGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockPropertiesTableGripPtr = OdSmartPtr<OdDbBlockPropertiesTableGrip>;

class OdDbDynamicBlockProxyNode : public OdDbEvalExpr {
  OD_DB_DECLARE_CLASS(OdDbDynamicBlockProxyNode)

protected:
  explicit OdDbDynamicBlockProxyNode(OdDbObjectImpl* impl) noexcept : OdDbEvalExpr(impl) {}
};
using OdDbDynamicBlockProxyNodePtr = OdSmartPtr<OdDbDynamicBlockProxyNode>;
