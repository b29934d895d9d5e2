#pragma once
// Test support of the header setters: a database reactor that logs every variable notice, a drawing
// whose header holds a valid value for every variable that refers to a record or an entry, and
// the number of undo records the pending step holds.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbUndoFiler.h"

#include <functional>
#include <string>

namespace header_test {

using dbobject_test::Log;

// Logs "variableWillChange <NAME>", "willChange<NAME>", "variableChanged <NAME>" and
// "changed<NAME>", each after the prefix; an action may run inside each notice (given its text).
class HeaderLogReactor : public OdDbDatabaseReactor {
public:
  Log* m_pLog = nullptr;
  std::string m_prefix;
  std::function<void(const std::string&)> m_action;

  void variableWillChange(const OdDbDatabase*, const OdString& name) override;
  void variableChanged(const OdDbDatabase*, const OdString& name) override;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(access, void willChange##name(const OdDbDatabase*) override;)                  \
  void changed##name(const OdDbDatabase*) override;
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void willChange##name(const OdDbDatabase*) override;                                             \
  void changed##name(const OdDbDatabase*) override;
#include "database/core/symboltables/OdDimVars.def"

  void record(const std::string& text);
};
using HeaderLogReactorPtr = OdSmartPtr<HeaderLogReactor>;

// A drawing with the tables and standard records of dbobject_test::Drawing, a text style
// "Standard" (last height used 0.2) and "Big" (2.5), the dimension style "Standard", a UCS "U1",
// one entry in each standard dictionary the id checks use, and the header's reference variables
// set to them (straight into the fields).
struct ValidDrawing : dbobject_test::Drawing {
  explicit ValidDrawing(OdDbDatabase* drawing);

  // A new entry (an xrecord) of the dictionary.
  OdDbObjectId addEntry(const OdDbObjectId& dictionaryId, const OdChar* key);

  OdDbObjectId standardTextStyleId;
  OdDbObjectId bigTextStyleId;
  OdDbObjectId standardDimStyleId;
  OdDbObjectId ucsId;
  OdDbObjectId mlineStyleId;
  OdDbObjectId tableStyleId;
  OdDbObjectId mleaderStyleId;
  OdDbObjectId detailViewStyleId;
  OdDbObjectId sectionViewStyleId;
  OdDbObjectId visualStyleId;
  OdDbObjectId materialId;
  OdDbObjectId plotStyleNameId;
};

// The engine, a database recording undo with a ValidDrawing, a logging database reactor and an
// editor reactor of the event object that log into one log.
struct HeaderFixture {
  HeaderFixture();
  ~HeaderFixture();
  HeaderFixture(const HeaderFixture&) = delete;
  HeaderFixture& operator=(const HeaderFixture&) = delete;

  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database); }
  // Records of the pending undo step (the filer is made by the first startUndoRecord).
  OdUInt32 pendingRecords() const;
  // Lets the write gate refuse the database (OdError_WithId 62) or pass it again.
  void setWritable(bool writable) const;

  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  ValidDrawing drawing;
  Log log;
  HeaderLogReactorPtr reactor;
  OdSmartPtr<dbobject_test::RecordingEditorReactor> editor;
};

} // namespace header_test
