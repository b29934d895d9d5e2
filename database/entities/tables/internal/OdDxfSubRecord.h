#pragma once
// DXF sub-records inside an object's subclass data: an announcing 300, 301 or 302 group naming the
// record, 1 "<NAME>_BEGIN", the record's groups, 309 "<NAME>_END". Readers skip groups they do not
// expect and stop at the end string or at the end of the subclass data.
//
//   OdDxfSubRecordReader reader(filer);
//   for (int code; reader.next(code);)
//     switch (code) { case 90: ... }   // other codes: skipped by not reading them

#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

class OdDbDxfFiler;

// Writes the announcing group (when `announceCode` is not 0) and 1 "<name>_BEGIN".
void oddbDxfBeginSubRecord(OdDbDxfFiler* filer, int announceCode, const OdChar* name);
// Writes 309 "<name>_END".
void oddbDxfEndSubRecord(OdDbDxfFiler* filer, const OdChar* name);

// After the owner has read the announcing group: reads one group; anything but group 1 is pushed
// back. True when it is 1 "<name>_BEGIN" and the subclass data goes on; a group 1 of another
// string is consumed.
bool oddbDxfEnterSubRecord(OdDbDxfFiler* filer, const OdChar* name);

// Steps through the groups of one record.
class OdDxfSubRecordReader {
public:
  explicit OdDxfSubRecordReader(OdDbDxfFiler* filer) : m_pFiler(filer) {}

  // The code of the next group, whose value the caller reads or leaves (skipped). False, with
  // nothing more to read, at a 309 group (its string is read) or at the end of the subclass data.
  bool next(int& groupCode);

private:
  OdDbDxfFiler* m_pFiler;
};

// Steps through the groups of one record up to its own end string: other 309 groups are read and
// passed over.
class OdDxfNamedRecordReader {
public:
  // `endName` is the whole end string ("<NAME>_END").
  OdDxfNamedRecordReader(OdDbDxfFiler* filer, const OdChar* endName)
      : m_pFiler(filer), m_endName(endName) {}

  // The code of the next group, whose value the caller reads or leaves (skipped). False at the
  // end string (read) or at the end of the subclass data.
  bool next(int& groupCode);

private:
  OdDbDxfFiler* m_pFiler;
  OdString m_endName;
};

// Runs the reader of an object's own subclass data. A file's damaged record (any OdError but the
// end of the file) becomes a proxy that keeps its groups (eMakeMeProxy); other filers get the
// error.
template <class Read>
OdResult oddbReadDxfSubclass(OdDbDxfFiler* filer, Read read) {
  try {
    read();
  } catch (const OdError& error) {
    if (error.code() == eUnexpectedEndOfFile || !oddbIsFileFiler(filer))
      throw;
    return eMakeMeProxy;
  }
  return eOk;
}
