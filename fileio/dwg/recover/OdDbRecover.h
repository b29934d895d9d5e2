#pragma once
// OdDbRecover: what every recover controller carries beside its loader base. A recover treats
// each inconsistency of a damaged file as a finding: it is counted, formatted from the message
// table and reported through the audit information (place ".dwg file", the finding, a validation
// text and the action), and the recover goes on with a repair or a fallback. The object-map
// entries collect every object found in the file, in the order it was found; the totals report
// them at the end.

#include "database/core/OdDbObjectId.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/text/OdString.h"

#include <cstddef>
#include <vector>

class OdAuditInfo;
class OdDbDatabase;
class OdDbFilerController;
class OdRxClass;
class OdRxObject;

// One object found in the object map or in the objects data.
struct ObjectMapEntry {
  OdDbObjectId id;
  // The offset of the object record in the file.
  OdUInt64 offset = 0;
  // Read through: completely, or kept after an error.
  bool loaded = false;
  // Reading failed, or the object was dropped.
  bool error = false;
  // Null until the object's type number has been read.
  OdRxClass* objectClass = nullptr;
};

class OdDbRecover {
public:
  OdDbRecover() = default;
  virtual ~OdDbRecover();
  OdDbRecover(const OdDbRecover&) = delete;
  OdDbRecover& operator=(const OdDbRecover&) = delete;

  // Keeps the database's host services; with audit information puts it in fix mode and reports
  // 720 "Recover .dwg file.".
  virtual void startRecover(OdDbDatabase* database);
  // The three totals lines: entries found (733), loaded, loaded with errors and invalid (734),
  // and the findings counted (735).
  virtual void reportTotals();

  // An information line, not counted; nothing without audit information.
  void reportInfo(const OdString& text);
  // A finding about the file: counted, then reported as ".dwg file" with the finding, the
  // validation and the action. Without audit information it is formatted but not passed on.
  void reportError(const OdString& finding, const OdString& action,
                   const OdString& validation = OdString());
  // A finding about one object, reported in the object's name.
  void reportObjectError(const OdRxObject* object, const OdString& finding,
                         const OdString& validation, const OdString& action);
  // The text of a message of the table, formatted with the values by the host services.
  template <class... A>
  OdString message(OdUInt32 code, const A&... values) const {
    return oddbFormatMessage(m_pServices, code, values...);
  }

  // Seeks the controller's stream to the address: false after the finding 727 "%ls address
  // %08X" (section name, low 32 bits) when the address is 0 or not in the file; the stream is
  // then back where it was (at 0 when that was not before the end).
  bool seekToSection(OdDbFilerController* controller, OdUInt64 address,
                     const OdString& sectionName);
  // After a block and its two stored CRC bytes were read through a CRC stream: a running value
  // other than 0 is the finding 725 "CRC does not match in %ls" (block name), with an empty
  // action. Reading goes on.
  void checkCrc(OdDbFilerController* controller, const OdString& blockName);
  // The offset of the first occurrence of the pattern in the file; 0 when there is none (a
  // pattern at offset 0 is not told apart). The first search keeps a copy of the whole file
  // until releaseFileCopy; an empty file is the finding 728 "File too short" ("Failed") and ends
  // the recover with OdError 170.
  OdUInt64 findInFile(OdDbFilerController* controller, const OdUInt8* pattern, std::size_t length);
  void releaseFileCopy();

  // The findings counted: the recover's own and those the objects' readers reported through the
  // audit information while the recover ran.
  OdInt32 errorCount() const;
  const std::vector<ObjectMapEntry>& entries() const { return m_entries; }
  OdAuditInfo* recoverAuditInfo() const { return m_pRecoverInfo; }

protected:
  std::vector<OdUInt8> m_fileCopy;
  std::vector<ObjectMapEntry> m_entries;
  OdAuditInfo* m_pRecoverInfo = nullptr;
  OdInt32 m_errorCount = 0;
  // The audit information's errors found when the recover started.
  OdInt32 m_auditErrorsAtStart = 0;
  OdDbHostAppServices* m_pServices = nullptr;
};
