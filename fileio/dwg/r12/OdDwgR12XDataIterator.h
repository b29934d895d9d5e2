#pragma once
// OdDwgR12XDataIteratorImpl: extended-data items in the encoding of R12 entity records. An item
// is one byte holding group code - 1000 and its value; four kinds differ from the database's own
// item format: application names (1001) and layers (1003) are 16-bit indices into the records of
// the file's tables, control strings (1002) one byte, 0 for "{" and 1 for "}", and other strings
// a count byte (at most 255) and the narrow bytes in the drawing code page. The record lists of
// the shared file state give the indices and names.

#include "database/core/values/OdXDataIterator.h"

class OdDbDatabase;
struct DwgR12FileInfo;
class OdResBuf;

class OdDwgR12XDataIteratorImpl : public OdXDataIteratorImpl {
public:
  // Items of `buffer` from `start` up to `end`; `info` gives the record lists (application table
  // 8, layer table 3), `database` the code page and the ids of handles.
  OdDwgR12XDataIteratorImpl(OdBinaryData* buffer, OdUInt32 start, OdUInt32 end,
                            DwgR12FileInfo* info, OdDbDatabase* database);

  // 2 for 1001 and 1003, 1 for 1002, 1 + the count byte for other strings; the base's size for
  // every other kind.
  OdUInt32 dataSize() override;
  // 1001: the name of the application record of the index, whose record is marked used
  // (OdError_InvalidIndex for an index beyond the records); 1002: "}" or "{"; other strings: the
  // counted bytes up to the first zero byte.
  OdString getString() override;
  // 1001: the index of the application record of that exact name (0 when there is none); 1002:
  // 1 for a text starting with "}", else 0; other strings: at most 255 bytes, cut before a
  // character that would not fit whole.
  void setString(int groupCode, const OdString& value) override;
  // 1003: the handle of the layer record of the index (OdError_InvalidIndex beyond the records);
  // other codes as the base.
  OdDbHandle getHandle() override;
  // 1003: the index of the layer of the handle among the records listed (0 for the zero handle or
  // a layer not listed); other codes as the base.
  void setHandle(int groupCode, const OdDbHandle& value) override;

private:
  // An item of the group code holding a 16-bit record index.
  void writeIndex(int groupCode, OdInt16 index);

  DwgR12FileInfo* m_pInfo;
  OdDbDatabase* m_pDatabase;
  int m_codePage;
};

// The extended data of an entity (a chain of 1001 groups with their items, as the entity gives
// it) as R12 item bytes, appended to `bytes`.
void oddwgEncodeR12XData(const OdResBuf* chain, DwgR12FileInfo* info, OdDbDatabase* database,
                         OdBinaryData& bytes);
// R12 item bytes back as a chain of application groups (null when none holds an item). Each
// application's record loses its flag 0x80. An item that is not 1001 where an application
// starts ends the walk.
OdSmartPtr<OdResBuf> oddwgDecodeR12XData(OdBinaryData& bytes, DwgR12FileInfo* info,
                                         OdDbDatabase* database);
