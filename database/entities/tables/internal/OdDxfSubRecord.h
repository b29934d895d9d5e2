#pragma once
// DXF sub-records inside an object's subclass data: an announcing 300, 301 or 302 group naming the
// record, 1 "<NAME>_BEGIN", the record's groups, 309 "<NAME>_END". Readers skip groups they do not
// expect and stop at the end string or at the end of the subclass data.
//
//   OdDxfSubRecordReader reader(filer);
//   for (int code; reader.next(code);)
//     switch (code) { case 90: ... }   // other codes: skipped by not reading them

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
