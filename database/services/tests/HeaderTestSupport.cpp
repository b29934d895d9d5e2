/*
 * Gives the header variable tests a database whose variables refer to existing objects, and
 * reactors that turn notices into lines of text. A setter makes the database call a notice method
 * of HeaderLogReactor, which passes its text to record(), and that fills the shared log and runs
 * the test's action. ValidDrawing creates or looks up the objects and points the header at them.
 * HeaderFixture then attaches its reactors, so the setup leaves no lines from them in the log.
 */
#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"

namespace header_test {

// Logs first and acts second, so lines added by the action follow the notice. The prefix goes to
// the log only: with prefix "a." the log gets "a.variableChanged LUPREC" and the action gets
// "variableChanged LUPREC". m_pLog must be set before the first notice.
void HeaderLogReactor::record(const std::string& text) {
  m_pLog->push_back(m_prefix + text);
  if (m_action)
    m_action(text);
}

void HeaderLogReactor::variableWillChange(const OdDbDatabase*, const OdString& name) {
  record("variableWillChange " + dbobject_test::narrow(name));
}

void HeaderLogReactor::variableChanged(const OdDbDatabase*, const OdString& name) {
  record("variableChanged " + dbobject_test::narrow(name));
}

// Expands once per row of the included table, so a new variable gets its methods without an edit
// here. For ANGBASE the texts are "willChangeANGBASE" and "changedANGBASE". The access column
// decides whether the will-change method is defined.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(                                                                               \
      access, void HeaderLogReactor::willChange##name(const OdDbDatabase*) {                       \
        record("willChange" #name);                                                                \
      })                                                                                           \
  void HeaderLogReactor::changed##name(const OdDbDatabase*) {                                      \
    record("changed" #name);                                                                       \
  }
#include "database/core/dbimpl/OdDbHeaderVars.def"
// Dimension variables have no access column, so both methods are defined for every row.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void HeaderLogReactor::willChange##name(const OdDbDatabase*) {                                   \
    record("willChange" #name);                                                                    \
  }                                                                                                \
  void HeaderLogReactor::changed##name(const OdDbDatabase*) {                                      \
    record("changed" #name);                                                                       \
  }
#include "database/core/symboltables/OdDimVars.def"

ValidDrawing::ValidDrawing(OdDbDatabase* drawing) : Drawing(drawing) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  standardTextStyleId = record<OdDbTextStyleTableRecord>(impl->m_textStyleTableId, u"Standard");
  bigTextStyleId = record<OdDbTextStyleTableRecord>(impl->m_textStyleTableId, u"Big");
  // Gives Big a height of its own, so that a switch of text style shows up in TEXTSIZE.
  OdDbTextStyleTableRecord::castChecked(bigTextStyleId.openObjectOrThrow(OdDb::kForWrite).get())
      ->setLastHeightUsed(2.5);
  standardDimStyleId = record<OdDbDimStyleTableRecord>(impl->m_dimStyleTableId, u"Standard");
  ucsId = record<OdDbUCSTableRecord>(impl->m_ucsTableId, u"U1");

  // Finds an entry that must already exist; unlike addEntry it creates nothing.
  const auto entryOf = [](const OdDbObjectId& dictionaryId, const OdChar* key) {
    return OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow().get())
        ->getEntryId(OdString(key));
  };
  mlineStyleId = entryOf(database->getMLineStyleDictionaryId(true), u"Standard");
  plotStyleNameId = entryOf(database->getPlotStyleNameDictionaryId(true), u"Normal");
  materialId = database->getMaterialByLayerId();
  // The entries added from here on are plain xrecords standing in for styles: their ids resolve to
  // objects, but not to objects of a style class.
  tableStyleId = addEntry(database->getTableStyleDictionaryId(true), u"Standard");
  mleaderStyleId = addEntry(database->getMLeaderStyleDictionaryId(true), u"Standard");
  detailViewStyleId = addEntry(database->getDetailViewStyleDictionaryId(true), u"Imperial24");
  sectionViewStyleId = addEntry(database->getSectionViewStyleDictionaryId(true), u"Imperial24");
  visualStyleId = addEntry(database->getVisualStyleDictionaryId(true), u"2dWireframe");

  // Fills the fields directly instead of through the setters, so no notices or undo records arise
  // while the drawing is still incomplete.
  OdDbHeaderBlock& header = impl->m_header;
  header.m_CLAYER = layerZeroId;
  header.m_CELTYPE = byLayerId;
  header.m_DIMSTYLE = standardDimStyleId;
  header.m_TEXTSTYLE = standardTextStyleId;
  header.m_CMLSTYLE = mlineStyleId;
  header.m_CTABLESTYLE = tableStyleId;
  header.m_CMLEADERSTYLE = mleaderStyleId;
  header.m_CVIEWDETAILSTYLE = detailViewStyleId;
  header.m_CVIEWSECTIONSTYLE = sectionViewStyleId;
}

// Adds an empty xrecord under the key and returns its id. The dictionary is opened for write
// because setEntry changes it.
OdDbObjectId ValidDrawing::addEntry(const OdDbObjectId& dictionaryId, const OdChar* key) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
  return dictionary->setEntry(OdString(key), OdDbXrecord::createObject().get());
}

// The database comes from the scope and the drawing is built on the database, so the members must
// be declared in that order.
HeaderFixture::HeaderFixture() : database(scope.newDatabase()), drawing(database.get()) {
  reactor = OdRxObjectImpl<HeaderLogReactor>::createObject();
  // Set before the reactor is registered, because record() uses the pointer without checking it.
  reactor->m_pLog = &log;
  database->addReactor(reactor.get());
  editor = dbobject_test::makeRecorder<dbobject_test::RecordingEditorReactor>(log);
  scope.event()->addReactor(editor.get());
  // Comes last, so a test's changes go into an undo record begun after the setup.
  database->startUndoRecord();
}

// Both reactors write to this fixture's log, so they are detached before the members are
// destroyed.
HeaderFixture::~HeaderFixture() {
  scope.event()->removeReactor(editor.get());
  database->removeReactor(reactor.get());
}

// Returns 0 while there is no undo filer. The tests compare differences, so the starting count
// need not be zero.
OdUInt32 HeaderFixture::pendingRecords() const {
  const OdDbUndoFilerPtr& undoFiler = impl()->m_pUndoFiler;
  return undoFiler.isNull() ? 0 : undoFiler->pendingRecordCount();
}

// Flips the open-for-write flag alone, without closing or reopening the database, so the setters
// meet a refusal at the write gate.
void HeaderFixture::setWritable(bool writable) const {
  OdDbObjectImpl::getImpl(database)->setFlags(OdDbObjectImpl::kOpenForWrite, writable);
}

} // namespace header_test
