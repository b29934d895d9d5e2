#pragma once
// OdDbField ("AcDbField", DXF "FIELD") and OdDbFieldList ("AcDbFieldList", DXF "FIELDLIST"):
// the field object with its code, child fields, referenced objects, evaluation state, cached value
// and named data values, and the database's list of its fields. Fields are evaluated by the
// evaluators a host registers with the field engine; without one a field keeps its value.

#include "database/core/objects/OdDbFieldBase.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/containers/OdArray.h"

// What OdDbField::fieldCodeText answers.
enum OdDbFieldCodeFlags : OdUInt32 {
  kOdFieldCodeForm = 0x0001,          // object references as "%<\_ObjId n>%"
  kOdFieldEvaluatedText = 0x0002,     // the evaluated text instead of the code
  kOdFieldEvaluatedChildren = 0x0004, // children as their evaluated text
  kOdFieldObjectReference = 0x0008,   // the field as its "%<\_FldId n>%" reference
  kOdFieldAddMarkers = 0x0010,        // the result enclosed in "%<" and ">%"
  kOdFieldStripOptions = 0x0040,      // without the evaluator id and the format switch
  kOdFieldChildReferences = 0x0800,   // children as their references
  kOdFieldPlainValue = 0x1000,        // with kOdFieldEvaluatedText: the value's plain form
};

// How OdDbField::setFieldCode takes the code.
enum OdDbFieldSetFlags : OdUInt32 {
  kOdFieldKeepChildren = 0x0080,
  kOdFieldTextField = 0x0100, // evaluator "_text"
};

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

  // The code as stored, with its child and object placeholders (read gate).
  OdString fieldCode() const;
  // The code, the evaluated text or a reference text by OdDbFieldCodeFlags (read gate).
  OdString fieldCodeText(OdUInt32 flags = 0) const;
  // Sets the code (OdDbFieldSetFlags) and evaluates: "\Ev arg \f "fmt"" gives the evaluator
  // "Ev" and the format "fmt"; without kOdFieldKeepChildren the child list is emptied, and each
  // given child is added as a child field. Returns 0.
  OdResult setFieldCode(const OdString& code, OdUInt32 flags = 0);
  OdResult setFieldCode(const OdString& code, OdUInt32 flags,
                        const OdArray<OdSmartPtr<OdDbField>>& children);
  // The evaluator ("_text" for a text field assembled from child fields).
  OdString evaluatorId() const;
  void setEvaluatorId(const OdString& evaluatorId);
  // The text shown for the value while the field is not evaluated again.
  void setEvaluatedText(const OdString& text);
  // Evaluator "_text" with at least one child.
  bool isTextWithChildren() const;
  // The child of the index open in the mode; null past the last one or for an erased child.
  OdSmartPtr<OdDbField> openChild(OdUInt32 index, OdDb::OpenMode mode) const;
  // The evaluation state (4 code set, 1 under way, 2 evaluated, 8 text rebuilt on close) and
  // status (1 not evaluated, 4 no evaluator, else the evaluator's; 2 success).
  OdInt32 fieldState() const;
  OdInt32 evaluationStatus() const;
  OdString formatString() const;
  // The evaluated value.
  OdFieldValue value() const;

  // Adds the field to the database without owner; 31 when it has an id already.
  OdResult addToDatabase(OdDbDatabase* database);
  // Converts a code held in an older release's narrow form through the style's code page.
  void convertCodeForStyle(const OdDbObjectId& textStyleId);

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
  // Nothing to prepare: fields are evaluated when their code is set.
  void prepareForDatabase(OdDbDatabase* database) override;
  // Closing a changed text field with children rebuilds its text and checksum, lists it in the
  // database's field list and marks the object that shows it as modified.
  void handleClose() override;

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

private:
  // Asks the field engine for an evaluator and runs it; without one the status becomes 4.
  void evaluate();
  // The close of a changed text field.
  void rebuildText();
};
using OdDbFieldPtr = OdSmartPtr<OdDbField>;

// The checksum kept with a text field's text: each character's code times its position from 1.
double oddbFieldTextChecksum(const OdString& text);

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
