#pragma once
// OdDwgFileWriter: writes a database as a DWG file of release R13, R14 or 2000, section by
// section, and rewrites the file header with the final section locators at the end. Its section
// writers are also the bodies of the sections of the 2004 and 2007 writers, which call them on
// section streams instead of the file.

#include "database/core/values/OdBinaryData.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "runtime/objects/SmartPtr.h"

#include <map>
#include <utility>
#include <vector>

class OdDbDatabase;
class OdDbObject;
class OdDwgFileSplitStream;
class OdFileDependencyInfo;
class OdDwgStream;
class OdRxClass;
class OdStreamWithCrc16;

// The file dependencies a save of the drawing lists, made at the save from what the drawing holds:
// the fonts of its text styles (a TrueType font's file looked up now), the files of its image
// definitions and the drawings of its external references, in the handle order of the objects
// that name them, each counted once for every object that names it, then any other entries of the
// drawing's list by feature and name. Only entries whose files are found.
std::vector<OdSmartPtr<OdFileDependencyInfo>> oddwgSavedFileDependencies(OdDbDatabase* database);

class OdDwgFileWriter : public OdDwgFileController {
  OD_RX_DECLARE_CLASS(OdDwgFileWriter);

public:
  OdDwgFileWriter();
  ~OdDwgFileWriter() override;

  // Writes the whole file to the stream given by setStreamAndPreview; failures are OdError
  // exceptions that leave the stream partly written.
  void writeDatabase(OdDbDatabase* database) override;

  // The split stream over the work buffer: with the handle stream (object records) the
  // references go to the handle buffer and follow the data when it ends; without it (header
  // variables, classes) everything is one stream. endSplitStream joins the parts into the work
  // buffer.
  virtual void beginSplitStream(bool withHandleStream);
  virtual void endSplitStream();
  virtual OdDwgFileSplitStream* splitStream();

  // Section writers: each writes at the output stream's position and records its locator.
  void writeFileHeader();
  void writeAuxHeader();
  // `baseOffset` is added to every position the section records.
  void writePreview(OdUInt64 baseOffset);
  // The header variables in their frame, then the writer signature.
  void writeHeaderSection();
  void writeClassesSection();
  void writeTemplate();
  void writeObjects();
  void writeObjectMap();
  void writeObjFreeSpace();
  void writeSecondHeader();
  // The bodies of "AcDb:FileDepList" and "AcDb:SummaryInfo" of 2004 and later files.
  void writeFileDepList();
  void writeSummaryInfo();
  // The summary-information and file-dependency bodies built apart (in a memory stream), the
  // output stream kept.
  std::vector<OdUInt8> summaryInfoBody();
  std::vector<OdUInt8> fileDepListBody();
  // The body of "AcDb:VBAProject": RL 0, 0, 0x1C00, 0x19, the project data, RL 0.
  void writeVbaProjectBody(const OdBinaryData& data);
  // The header variables filed into a split stream without handle stream so that the save
  // queue holds what the header owns; the data itself is dropped.
  void seedQueueFromHeader();

  // The DWG type number of the class an object is filed under; OdError 38 for a class the
  // database's class list lacks where the number must come from it.
  OdUInt16 objectTypeNumber(const OdRxClass* objectClass) const;
  // The record data of the current object into the open split stream.
  void writeObject(OdDwgFileSplitStream* stream);
  void writeClassRecords(OdDwgFileSplitStream* stream);
  // One chunk of the object map: size (high byte first), data, CRC (high byte first).
  void writeObjectMapChunk(const OdUInt8* data, OdUInt32 length);
  // The present locator records of the file header (RC number, RL seeker, RL size).
  void writeLocatorRecords();
  void writeSecondHeaderLocators(OdDwgStream* stream);
  void writeHandleRecord(OdDwgStream* stream, OdUInt8 recordNumber, OdUInt64 handle);
  // Writes a 32-bit value at a remembered position and returns to the end.
  void patchInt32At(OdUInt64 position, OdUInt32 value);
  // The running CRC when the output stream is a CRC-16 stream; 0 otherwise.
  void setCrc(OdUInt16 crc);
  OdUInt16 crc() const;
  void writeRawInt16(OdUInt16 value);
  void writeRawInt32(OdUInt32 value);
  void writeRawBytes(const void* bytes, OdUInt32 count);

  // The object map: handle to (handle, record offset).
  using ObjectMap = std::map<OdUInt64, std::pair<OdUInt64, OdUInt64>>;
  const ObjectMap& objectMap() const { return m_objectMap; }
  OdUInt64 objectsStart() const { return m_objectsStart; }
  OdUInt32 imageSeeker() const { return m_imageSeeker; }

  // Whether a record is present in the file header: its size is not zero.
  bool isRecordPresent(int recordNumber) const;

protected:
  // oddbListProxyClasses of the database written.
  void listProxyClasses();
  // The output position as a 32-bit seeker; OdError 145 beyond 32 bits (R13-R2000 seekers and
  // sizes are 32-bit: a position is never cut).
  OdUInt32 seekerOf(OdUInt64 position) const;
  // Positions of the output stream.
  OdUInt64 position() const;
  // Wraps the output stream in a CRC-16 stream that becomes the output stream.
  void wrapOutputInCrc();
  // The current output wrapped in a CRC-16 stream for the time of a section body, and back.
  void setCrcStream(OdStreamWithCrc16* crcStream);

  OdSmartPtr<OdDwgFileSplitStream> m_pSplitStream;
  OdSmartPtr<OdStreamWithCrc16> m_pCrcStream;
  OdBinaryData m_workBuffer;
  OdBinaryData m_handleBuffer;
  OdDbObject* m_pObject = nullptr;
  ObjectMap m_objectMap;
  OdUInt64 m_objectsStart = 0;
  OdUInt32 m_imageSeeker = 0;
};
using OdDwgFileWriterPtr = OdSmartPtr<OdDwgFileWriter>;

// An object-map entry against the previous one: UMC of the handle difference (unsigned 64-bit),
// MC of the offset difference (signed 64-bit, sign and magnitude). Returns the bytes written to
// `output` (at most 20).
OdUInt32 oddbEncodeObjectMapEntry(const std::pair<OdUInt64, OdUInt64>& previous,
                                  const std::pair<OdUInt64, OdUInt64>& current, OdUInt8* output);
// Whether the class's name is not registered with the run-time class dictionary.
bool oddbClassIsZombie(const OdRxClass* objectClass);
// 0x1F2 for entity classes (proxy class records by their entity flag), else 0x1F3.
OdUInt16 oddbClassItemId(const OdRxClass* objectClass);
// The class registered under the class's name, or the class itself; OdError 63 for a dictionary
// entry that is no class.
OdRxClass* oddbProxyClassOf(OdRxClass* objectClass);
// A proxy files its data under the number of its class in the database's class list: the
// class of every proxy whose class the list lacks (a class the engine reads no data of yet)
// joins it.
void oddbListProxyClasses(OdDbDatabase* database);
// A new CRC-16 stream over `stream`.
OdSmartPtr<OdStreamWithCrc16> oddbCreateCrc16Stream(OdStreamBuf* stream);
