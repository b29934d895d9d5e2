#pragma once
// OdDbField ("AcDbField", DXF "FIELD") and OdDbFieldList ("AcDbFieldList", DXF "FIELDLIST"):
// the field object with its code, child fields, referenced objects, evaluation state, cached value
// and named data values, and the database's list of its fields. Fields are not evaluated: a field
// shows the value it was read or set with.

#include "database/core/objects/OdDbFieldBase.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/containers/OdArray.h"

class OdDbField : public OdDbFieldBase {
  OD_RX_DECLARE_CLASS(OdDbField);

public:
  // Registers the two classes (312 when registered already); unregisterClass removes them.
  static void registerClass();
  static void unregisterClass();
  static OdRxObjectPtr pseudoConstructor();

  // Read gate.
  OdUInt32 childCount() const;
  OdDbObjectId childId(OdUInt32 index) const;

  // What getFieldCode answers.
  enum FieldCodeFlag : OdUInt32 {
    kFieldCode = 0x00,     // the field code
    kEvaluatedText = 0x02, // the evaluated text; "----" when it is empty
    kAddMarkers = 0x10,    // with kEvaluatedText: the value wrapped in "%<" and ">%"
  };
  // The code, or the evaluated text by the flags (read gate).
  OdString getFieldCode(OdUInt32 flags = kFieldCode) const;
  // Write gate; the flags are kept for the caller and not read here.
  void setFieldCode(const OdString& code, OdUInt32 flags = 0);
  // The evaluator ("_text" for a text field) and the evaluated text (the stored value while
  // fields are not evaluated here).
  OdString evaluatorId() const;
  void setEvaluatorId(const OdString& evaluatorId);
  void setEvaluatedText(const OdString& text);
  // A text field: evaluator "_text" with child fields.
  bool isTextField() const;
  // The code and the child fields: each child not yet in a database is added as a child of
  // this field (which must be in one; others are left out).
  void setFieldCode(const OdString& code, OdUInt32 flags,
                    const OdArray<OdSmartPtr<OdDbField>>& children);
  // The child of the index open in the mode; null past the last one.
  OdSmartPtr<OdDbField> getChild(OdUInt32 index, OdDb::OpenMode mode) const;

  // When the field is evaluated: bits of the evaluation occasions, 0 (none) for a new field.
  OdInt32 evaluationOptions() const;
  // Options above 63 are refused with 4 and change nothing; others, negative ones too, are kept.
  OdResult setEvaluationOptions(OdInt32 options);
  // The format of the code's "\f" switch, given to the value too. Files before AC1021 carry it.
  OdResult setFormatString(const OdString& format);

  // Values kept under keys (exact comparison); an empty value for a key without one.
  OdFieldValue dataValue(const OdString& key) const;
  // Replaces the value of the key, or appends a new entry.
  OdResult setDataValue(const OdString& key, const OdValue& value);

  // Write gate for the changes.
  void appendChildField(const OdDbObjectId& fieldId) override;
  bool removeChildField(const OdDbObjectId& fieldId) override;
  bool hasChildField(const OdDbObjectId& fieldId) const override;
  // Nothing to prepare while fields do not evaluate.
  void prepareForDatabase(OdDbDatabase* database) override;

  // Child fields are owned hard, referenced objects pointed at soft. A copy filer's reader drops
  // null children; a file's value is read under the key "ACFD_FIELD_VALUE". Counts are checked
  // against the data left (OdError 83).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbField": a code of 250 characters and more in pieces (groups 3, the last 2), the value
  // under the cache key (group 7). A reader without the subclass reads nothing of its own.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbField(OdDbObjectImpl* impl) noexcept : OdDbFieldBase(impl) {}
};
using OdDbFieldPtr = OdSmartPtr<OdDbField>;

class OdDbFieldList : public OdDbFieldListBase {
  OD_RX_DECLARE_CLASS(OdDbFieldList);

public:
  static OdRxObjectPtr pseudoConstructor();

  OdUInt32 numFields() const;
  OdDbObjectId fieldId(OdUInt32 index) const;
  // An id already listed is not added again.
  void addFieldId(const OdDbObjectId& fieldId) override;
  void removeFieldId(const OdDbObjectId& fieldId) override;

  // DWG: the count, the flag, then the ids (soft pointers); ids without an object are dropped.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbIdSet" with the count and the ids, then "AcDbFieldList"; the flag is not written. The
  // reader resolves the handles when the loader has read every object.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbFieldList(OdDbObjectImpl* impl) noexcept : OdDbFieldListBase(impl) {}
};
using OdDbFieldListPtr = OdSmartPtr<OdDbFieldList>;
