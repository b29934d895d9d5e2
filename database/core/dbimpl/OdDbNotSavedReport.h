#pragma once
// What a save leaves out of the file it writes: each object by handle, class and reason. The
// save gathers them while it converts and writes, and tells the host once at its end: one warning
// per reason and class, with the count and the first handles. The entries stay with the
// database until its next save starts; what the read took in on purpose stays for its life.

#include "database/core/OdDbObjectId.h"
#include "runtime/text/OdString.h"

#include <unordered_set>
#include <utility>
#include <vector>

class OdDbDatabase;
class OdDbHostAppServices;
class OdDbObject;
class OdDbStub;

class OdDbNotSavedReport {
public:
  struct Entry {
    OdUInt64 handle = 0; // 0 for an object without one
    OdString className;  // a proxy's, the class it stands for
    OdString reason;     // the words after "not saved: "
    bool entity = false;
  };

  // The reasons the save gives, with their words.
  static const OdChar kNoForm[];            // the format written has no form for the object
  static const OdChar kOwnerNotSaved[];     // its owner is left out
  static const OdChar kNotHeld[];           // its owner does not hold it
  static const OdChar kUsersNotSaved[];     // an anonymous block that only left-out objects name
  static const OdChar kInPurgedBlock[];     // what such a block holds
  static const OdChar kNoModelerForm[];     // solid-model data the release cannot hold
  static const OdChar kDrawsNothing[];      // an entity the release keeps only as what it draws
  static const OdChar kNewerCodes[];        // an xrecord's group codes the release lacks
  static const OdChar kLetGoByConversion[]; // the save's conversion for the release let it go

  // The reason of an object whose owner was lost (by the read of a damaged file): "their owner
  // (HANDLE) is gone".
  static OdString ownerGone(const OdDbObjectId& owner);
  // Whether the reason is one of a release that has no form for the object (the others are
  // losses a drawing's state causes).
  static bool isReleaseLimit(const OdString& reason);

  // An object the read of the drawing took in, or dropped, on purpose (an old hatch's block made
  // a hatch, an anonymous block nothing names): what it owned goes with it, and no save names
  // that as not saved. Kept for the database's life.
  void noteTakenIn(const OdDbObjectId& id);
  // Whether an owner of the object, or of an owner, is one the read took in.
  bool goesWithTakenIn(const OdDbObjectId& id) const;

  // A change the save makes to an object it keeps: an entity the release holds only as the
  // drawing it makes, or a record whose name the release cannot hold.
  struct Change {
    OdUInt64 handle = 0;
    OdString className;
    OdString what;   // "saved as an anonymous block …", "renamed …"
    OdString detail; // a rename's "OLD -> NEW", else empty
    bool entity = false;
  };
  static const OdChar kSavedAsBlock[]; // an entity kept as an anonymous block of its drawing
  static const OdChar kRenamed[];      // a record whose name the release cannot hold
  static const OdChar kCutAtNul[];     // a text that ends at a NUL the format cannot hold

  // Notes the object under the reason; one noted already keeps its first reason.
  void add(const OdDbObject* object, const OdString& reason);
  // Notes a change made to an object the save keeps.
  void addChange(const OdDbObject* object, const OdString& what,
                 const OdString& detail = OdString());
  const std::vector<Change>& changes() const { return m_changes; }
  // Notes that the object's extended data of the application is left out: its registration
  // record is gone (the read of a damaged file lost it), so the data names no application.
  void addDataOfLostApplication(const OdDbObjectId& object, const OdDbObjectId& application);
  bool contains(OdUInt64 handle) const { return m_handles.count(handle) != 0; }
  const std::vector<Entry>& entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty(); }
  void clear();
  // One warning per reason and class, in the order first noted: "AcDbLine: 3 entities not
  // saved: <reason> (1A, 1B, 1C)", with at most five handles and "..." after them; then one per
  // lost application: "Extended data of 2 objects not saved: its application (1F) is gone (94,
  // 95)"; then one per change and class: "AcDbLayerTableRecord: 2 objects renamed: <reason> (1F:
  // OLD -> NEW, …)", every renamed record named, one of them as "1 object renamed".
  void tell(OdDbHostAppServices* host) const;

private:
  std::vector<Entry> m_entries;
  std::vector<Change> m_changes;
  // Objects' handles by the application handle of their data left out, in the order first noted.
  std::vector<std::pair<OdUInt64, std::vector<OdUInt64>>> m_lostApplicationData;
  std::unordered_set<OdUInt64> m_handles;
  std::unordered_set<const OdDbStub*> m_takenIn;
};

// The report of the database's current or last save.
OdDbNotSavedReport& oddbNotSavedReport(OdDbDatabase* database);
// Notes a resident object in its database's report; nothing for one without a database.
void oddbNoteNotSaved(const OdDbObject* object, const OdString& reason);
// Notes once that a text of the object ends at a NUL character the format written cannot hold.
void oddbNoteCutAtNul(const OdDbObject* object);
// Whether the text holds a NUL character.
bool oddbHoldsNul(const OdString& text);
// Notes the object and every object it owns, and theirs, under the reason.
void oddbNoteNotSavedWithOwned(const OdDbObject* object, const OdString& reason);
