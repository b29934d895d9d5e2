#pragma once
// A written drawing compared with the drawing it was written from: every object of the source
// that the release keeps is read back, unless the save named it as not saved, and none the save
// named is read back. What a read or the release drops by design is not asked for: anonymous
// blocks nothing names, round-trip records a read applies, the histories of later solids before
// 2010, a material's xrecords held as proxies that it takes in once they are written as
// xrecords. Per-scale data that a release before 2010 keeps as a scale layer counts as read back
// when the read makes it again. lumdex-dwgconvert's --verify prints it; tests check the same.

#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

class OdDbDatabase;

class OdDwgSaveCheck {
public:
  // Takes the objects of the source that a save of the release keeps (as DXF with `dxf`); before
  // the save.
  OdDwgSaveCheck(OdDbDatabase* source, OdDb::DwgVersion release, bool dxf);

  struct Result {
    std::size_t objects = 0;  // objects of the source the release keeps
    std::size_t readBack = 0; // of those, the objects the drawing read back holds
    std::size_t missing = 0;  // objects of the source the drawing read back lacks
    // "HANDLE class of OWNER class" of those lacking that the save did not name, and of those it
    // named that are there.
    std::vector<std::string> notReadBack;
    std::vector<std::string> namedButReadBack;
    bool passes() const { return notReadBack.empty() && namedButReadBack.empty(); }
  };

  // The objects of the source the release keeps (taken before the save).
  std::size_t heldCount() const { return m_before.size(); }
  // Of those, the objects that the source's last save named as not saved (its report).
  std::size_t notSavedCount(OdDbDatabase* source) const;
  // After the save, with the drawing read back from the file written.
  Result compare(OdDbDatabase* source, OdDbDatabase* written) const;

  // What a release keeps of a source.
  struct Kept {
    bool withVxTable = true;        // the viewport-entity table with its records (R13 to 2000 DWG)
    bool entitiesOnly = false;      // R12 files keep the handles of their entities only
    bool annotationScale = true;    // the CANNOSCALE variable (2007 and later)
    bool polysolidVariables = true; // PSOLWIDTH and PSOLHEIGHT as variables (2004 and later)
    bool emptyExtensionDictionaries = true; // R13 and R14 reading erases a block record's
    bool unnamedAnonymousBlocks = true;     // a DWG read (R13 and later) erases those nothing names
    bool headerVariables2007 = true; // a DWG read before 2007 applies the dictionary and erases it
    bool laterSolidHistories = true; // saves before 2010 drop the histories of later releases
    // Releases before 2004 drop an empty table, detail view or section view style dictionary
    // with the variable naming its current style.
    bool emptyNewStyleDictionaries = true;
    // R13 to 2000 saves make the drawing properties' xrecord anew from the summary information.
    bool drawingPropertiesRecord = true;
  };

private:
  OdDb::DwgVersion m_release;
  Kept m_kept;
  // The source's objects by handle: "class of OWNER class".
  std::map<OdUInt64, std::string> m_before;
  std::set<OdUInt64> m_takenIn;
};
