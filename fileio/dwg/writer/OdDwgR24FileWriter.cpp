/*
 * Puts the 2007 string and record encoding on top of the inherited paged container.
 * beginSplitStream picks one of two split streams over the same three buffers and remembers it in
 * m_pCurrentSplitStream, which endSplitStream and splitStream then use, so it has to run first.
 * The section overrides replace only bodies and page size; the derived 2013 writer adds one more
 * section.
 */
#include "fileio/dwg/writer/OdDwgR24FileWriter.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"
#include "fileio/dwg/writer/OdDwgAppInfo.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

constexpr OdUInt32 kAppInfoPageSize = 0x300;

OdRxObjectPtr newR24Writer() {
  return OdRxObjectImpl<OdDwgR24FileWriter>::createObject();
}

OdRxObjectPtr newR27Writer() {
  return OdRxObjectImpl<OdDwgR27FileWriter>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR24FileWriter, OdDwgR18FileWriter, newR24Writer)
OD_RX_DEFINE_CLASS(OdDwgR27FileWriter, OdDwgR24FileWriter, newR27Writer)

OdDwgR24FileWriter::OdDwgR24FileWriter()
    : m_pR21SplitStream(OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject()),
      m_pR24SplitStream(OdRxObjectImpl<OdDwgR24FileSplitStream>::createObject()) {}

OdDwgR24FileWriter::~OdDwgR24FileWriter() = default;

void OdDwgR24FileWriter::writeString16(const OdString& value) {
  oddbR21WriteString16(stream(), value);
}

void OdDwgR24FileWriter::writeString32(const OdString& value) {
  oddbR21WriteString32(stream(), value);
}

void OdDwgR24FileWriter::beginSplitStream(bool withHandleStream) {
  m_workBuffer.clear();
  m_handleBuffer.clear();
  m_stringBuffer.clear();
  // The cast gives both branches the common base type, so the opening code below serves either
  // stream.
  OdDwgR21FileSplitStream* split =
      withHandleStream ? static_cast<OdDwgR21FileSplitStream*>(m_pR24SplitStream.get())
                       : m_pR21SplitStream.get();
  split->openWriteSplit(&m_workBuffer, &m_handleBuffer, &m_stringBuffer, this);
  split->setObjectId(OdDbObjectId());
  if (!withHandleStream)
    split->writeSizePlaceholder();
  // Stays set after endSplitStream, so splitStream still returns this stream until the next begin;
  // before the first one it is null.
  m_pCurrentSplitStream = split;
}

void OdDwgR24FileWriter::endSplitStream() {
  if (m_pCurrentSplitStream)
    m_pCurrentSplitStream->releaseBuffer();
}

OdDwgFileSplitStream* OdDwgR24FileWriter::splitStream() {
  return m_pCurrentSplitStream;
}

void OdDwgR24FileWriter::writeAcDbAppInfo() {
  OdDwgR18PagedStream* section = plannedSection(u"AcDb:AppInfo");
  if (!section)
    return;
  // Only the page size changes; compression, id and encryption are passed back as they were. This
  // must come before data is written to the section.
  section->setLayout(kAppInfoPageSize, section->compression(), section->sectionId(),
                     section->encryption());
  // Read before the section opens, while the next page to be written is still the one for this
  // body.
  m_appInfoAddress = seekerOf(nextPageDataPosition());
  writeSection(u"AcDb:AppInfo", false, [this] {
    OdDwgAppInfo info;
    info.init();
    info.write2007(*this);
  });
}

void OdDwgR24FileWriter::writeAcDbRevHistory() {
  writeSection(u"AcDb:RevHistory", false, [this] {
    for (OdUInt32 value : {0u, 0u, 1u, 0u})
      writeRawInt32(value);
  });
}

void OdDwgR27FileWriter::writeExtraSection() {
  writeSection(u"AcDb:AcDsPrototype_1b", false, [this] {
    const OdDs::FileControllerPtr controller = OdDs::FileController::createObject();
    controller->setDatabase(database());
    // Inside the body stream() is the section, not the file, so the controller's output lands in
    // its pages.
    controller->setStream(stream());
    controller->write();
  });
}

bool OdDwgR27FileWriter::hasDataStorage() const {
  const OdDbDatabase* db = database();
  // Without a database the answer is false, which keeps getImpl from being called on null.
  return db && !OdDbDatabaseImpl::getImpl(db)->asmDataIsEmpty();
}
