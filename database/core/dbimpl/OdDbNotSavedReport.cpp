/*
 * Collects what a save drops or alters and turns it into grouped warnings. The free functions
 * reach the report through an object's database and feed add and addChange; tell later groups the
 * notes in local lists and sends them to the host, leaving the report unchanged. The set of
 * handles keeps the first reason given for an object, and the walk over owned objects relies on it
 * to stop at those already noted. Class names and reasons are stored as text, so telling needs no
 * open objects.
 */
#include "database/core/dbimpl/OdDbNotSavedReport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <utility>

// Reasons are told apart by their text, both in isReleaseLimit and when tell groups entries, so
// two constants with the same words would fall into one group.
const OdChar OdDbNotSavedReport::kNoForm[] = u"the format written has no form for them";
const OdChar OdDbNotSavedReport::kOwnerNotSaved[] = u"their owner is not saved";
const OdChar OdDbNotSavedReport::kNotHeld[] = u"their owner does not hold them";
const OdChar OdDbNotSavedReport::kUsersNotSaved[] =
    u"the anonymous blocks are named only by objects not saved";
const OdChar OdDbNotSavedReport::kInPurgedBlock[] = u"their anonymous block is not saved";
const OdChar OdDbNotSavedReport::kNoModelerForm[] =
    u"their solid-model data has no form in the release";
const OdChar OdDbNotSavedReport::kDrawsNothing[] = u"they draw nothing";
const OdChar OdDbNotSavedReport::kNewerCodes[] = u"their group codes are newer than the release's";
const OdChar OdDbNotSavedReport::kSavedAsBlock[] =
    u"saved as anonymous blocks of what they draw: the release has no form for them";
const OdChar OdDbNotSavedReport::kRenamed[] = u"renamed: the release cannot hold their names";
const OdChar OdDbNotSavedReport::kCutAtNul[] =
    u"cut at the first NUL character: the format written cannot hold one";
const OdChar OdDbNotSavedReport::kLetGoByConversion[] =
    u"the conversion for the release let them go";

namespace {

constexpr std::size_t kShownHandles = 5;

// The first handles of the list, "..." after them.
OdString shownHandles(const std::vector<OdUInt64>& handles) {
  // Seven handles give the first five, separated by commas, and then the dots; exactly five give
  // no dots.
  OdString shown;
  for (std::size_t i = 0; i < handles.size() && i < kShownHandles; ++i) {
    if (i != 0)
      shown += u", ";
    shown += OdDbHandle(handles[i]).toHexString();
  }
  if (handles.size() > kShownHandles)
    shown += u", ...";
  return shown;
}

} // namespace

OdString OdDbNotSavedReport::ownerGone(const OdDbObjectId& owner) {
  // The owner's handle becomes part of the reason, so objects of one class that lost different
  // owners end up in separate warnings.
  return OdString(u"their owner ") + oddbFormatObjectId(owner) + OdString(u" is gone");
}

bool OdDbNotSavedReport::isReleaseLimit(const OdString& reason) {
  // Any other text gives false, including what ownerGone builds and kLetGoByConversion. A new
  // reason that stands for a release limit has to be added here.
  return reason == kNoForm || reason == kNoModelerForm || reason == kDrawsNothing ||
         reason == kNewerCodes;
}

void OdDbNotSavedReport::noteTakenIn(const OdDbObjectId& id) {
  // The set holds stub addresses, so goesWithTakenIn compares identity and does not dereference
  // the stored pointers.
  if (!id.isNull())
    m_takenIn.insert(id.stub());
}

bool OdDbNotSavedReport::goesWithTakenIn(const OdDbObjectId& id) const {
  if (m_takenIn.empty() || id.isNull())
    return false;
  // The climb starts at the owner, so an object that was itself taken in does not match by its own
  // id. If A is owned by B, B by C, and C was taken in, the match comes at depth 1. The limit of
  // 64 steps ends the climb even if owner links form a loop.
  const OdDbStub* owner = id.stub()->owner().stub();
  for (int depth = 0; owner && depth < 64; ++depth) {
    if (m_takenIn.count(owner))
      return true;
    owner = owner->owner().stub();
  }
  return false;
}

void OdDbNotSavedReport::add(const OdDbObject* object, const OdString& reason) {
  if (!object)
    return;
  const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  const OdUInt64 handle = OdUInt64(impl->objectId().getHandle());
  // Objects without a handle all share the value 0, so they bypass the set; otherwise the first
  // would hide the rest. The price is that noting such an object twice makes two entries.
  if (handle != 0 && !m_handles.insert(handle).second)
    return;
  // A proxy is listed under the class it stands for; when there is no original class, the object's
  // own class name is used.
  const OdRxClass* original = impl->proxyOriginalClass();
  m_entries.push_back(Entry{handle, (original ? original : object->getRxClass())->name(), reason,
                            impl->isEntity()});
}

// Unlike add, this does not look for duplicates and leaves m_handles alone, so contains stays
// false for an object that is changed but kept. A caller that wants one note per object must check
// first, as oddbNoteCutAtNul does.
void OdDbNotSavedReport::addChange(const OdDbObject* object, const OdString& what,
                                   const OdString& detail) {
  if (!object)
    return;
  const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  const OdRxClass* original = impl->proxyOriginalClass();
  m_changes.push_back(Change{OdUInt64(impl->objectId().getHandle()),
                             (original ? original : object->getRxClass())->name(), what, detail,
                             impl->isEntity()});
}

void OdDbNotSavedReport::addDataOfLostApplication(const OdDbObjectId& object,
                                                  const OdDbObjectId& application) {
  const OdUInt64 handle = OdUInt64(object.getHandle());
  const OdUInt64 appHandle = OdUInt64(application.getHandle());
  const auto found =
      std::find_if(m_lostApplicationData.begin(), m_lostApplicationData.end(),
                   [appHandle](const auto& known) { return known.first == appHandle; });
  // The reference points into m_lostApplicationData, so nothing may be added to that vector while
  // it is in use.
  std::vector<OdUInt64>& objects =
      found == m_lostApplicationData.end()
          ? m_lostApplicationData.emplace_back(appHandle, std::vector<OdUInt64>()).second
          : found->second;
  // An object noted repeatedly for the same application is counted once.
  if (std::find(objects.begin(), objects.end(), handle) == objects.end())
    objects.push_back(handle);
}

// The handles must go together with the entries, or add would refuse objects in the next save
// because the last one noted them. m_takenIn is left as it is, since it has to outlast single
// saves.
void OdDbNotSavedReport::clear() {
  m_changes.clear();
  m_entries.clear();
  m_handles.clear();
  m_lostApplicationData.clear();
}

void OdDbNotSavedReport::tell(OdDbHostAppServices* host) const {
  if (!host)
    return;
  // Groups by reason and class, in the order first noted.
  std::vector<std::pair<const Entry*, std::vector<OdUInt64>>> groups;
  // The groups point into m_entries, so that vector must not change while tell runs.
  for (const Entry& entry : m_entries) {
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& known) {
      return known.first->reason == entry.reason && known.first->className == entry.className;
    });
    if (group == groups.end())
      groups.emplace_back(&entry, std::vector<OdUInt64>{entry.handle});
    else
      group->second.push_back(entry.handle);
  }
  for (const auto& [first, handles] : groups) {
    const OdString shown = shownHandles(handles);
    OdString text;
    text.format(u"%ls: %u %ls not saved: %ls (%ls)", first->className.wideChars(),
                unsigned(handles.size()), first->entity ? u"entities" : u"objects",
                first->reason.wideChars(), shown.wideChars());
    host->warning(text);
  }
  for (const auto& [application, handles] : m_lostApplicationData) {
    OdString text;
    // The temporary strings live until the format call ends, so the character pointers taken from
    // them stay valid throughout it.
    text.format(u"Extended data of %u %ls not saved: its application (%ls) is gone (%ls)",
                unsigned(handles.size()), handles.size() == 1 ? u"object" : u"objects",
                OdDbHandle(application).toHexString().wideChars(),
                shownHandles(handles).wideChars());
    host->warning(text);
  }
  // Changes by what and class, each with its handle and detail.
  std::vector<std::vector<const Change*>> changed;
  for (const Change& change : m_changes) {
    const auto group = std::find_if(changed.begin(), changed.end(), [&](const auto& known) {
      return known.front()->what == change.what && known.front()->className == change.className;
    });
    // A group is created with its first change already in it, which is why front() can be used
    // without a check in the lookup above and the loop below.
    if (group == changed.end())
      changed.push_back({&change});
    else
      group->push_back(&change);
  }
  for (const std::vector<const Change*>& group : changed) {
    // Renames are named whole, every record with its old and new name.
    const std::size_t named = group.front()->detail.isEmpty() ? kShownHandles : group.size();
    OdString shown;
    for (std::size_t i = 0; i < group.size() && i < named; ++i) {
      if (i != 0)
        shown += u", ";
      shown += OdDbHandle(group[i]->handle).toHexString();
      if (!group[i]->detail.isEmpty())
        shown += OdString(u": ") + group[i]->detail;
    }
    if (group.size() > named)
      shown += u", ...";
    const bool one = group.size() == 1;
    OdString text;
    text.format(
        u"%ls: %u %ls %ls (%ls)", group.front()->className.wideChars(), unsigned(group.size()),
        group.front()->entity ? (one ? u"entity" : u"entities") : (one ? u"object" : u"objects"),
        group.front()->what.wideChars(), shown.wideChars());
    host->warning(text);
  }
}

OdDbNotSavedReport& oddbNotSavedReport(OdDbDatabase* database) {
  // The report lives in the database's implementation object, so the database must not be null;
  // the callers below test it first.
  return OdDbDatabaseImpl::getImpl(database)->notSavedReport();
}

void oddbNoteNotSaved(const OdDbObject* object, const OdString& reason) {
  // The database is null both for a null object and for one that is in no database, and either way
  // nothing is noted.
  if (OdDbDatabase* database = object ? object->database() : nullptr)
    oddbNotSavedReport(database).add(object, reason);
}

void oddbNoteCutAtNul(const OdDbObject* object) {
  OdDbDatabase* database = object ? object->database() : nullptr;
  if (!database)
    return;
  OdDbNotSavedReport& report = oddbNotSavedReport(database);
  const OdUInt64 handle = OdUInt64(OdDbObjectImpl::getImpl(object)->objectId().getHandle());
  // The scan goes through the changes because the handle set covers only left-out objects.
  // Comparing the kind of change as well lets a renamed record still get its own note about a cut
  // text.
  for (const OdDbNotSavedReport::Change& change : report.changes()) {
    if (change.handle == handle && change.what == OdDbNotSavedReport::kCutAtNul)
      return;
  }
  report.addChange(object, OdDbNotSavedReport::kCutAtNul);
}

bool oddbHoldsNul(const OdString& text) {
  // The search covers exactly length() units, so a closing terminator does not count. Five units
  // with a NUL as the third give true; an empty text gives false.
  const OdChar* units = text.wideChars();
  return std::find(units, units + text.length(), OdChar(0)) != units + text.length();
}

void oddbNoteNotSavedWithOwned(const OdDbObject* object, const OdString& reason) {
  OdDbDatabase* database = object ? object->database() : nullptr;
  if (!database)
    return;
  OdDbNotSavedReport& report = oddbNotSavedReport(database);
  // A list of pending ids replaces recursion, so deep ownership does not use up the call stack;
  // the id found last is handled first.
  std::vector<OdDbObjectId> pending;
  const auto note = [&](const OdDbObject* current) {
    report.add(current, reason);
    // The mask has one bit for each kind of reference to collect. Only soft and hard ownership are
    // set, so objects that are merely pointed at are not reported.
    const OdSmartPtr<OdIdCollectFiler> owned = OdIdCollectFiler::createObject(
        database, 1u << OdDb::kSoftOwnershipRef | 1u << OdDb::kHardOwnershipRef);
    owned->collect(current);
    pending.insert(pending.end(), owned->ids().begin(), owned->ids().end());
  };
  // The starting object is expanded without asking contains, so what it owns is walked even when
  // the object itself was noted earlier under another reason.
  note(object);
  while (!pending.empty()) {
    const OdDbObjectId id = pending.back();
    pending.pop_back();
    // Since note puts each handle into the report, this test ends the walk on ownership loops. An
    // owned object noted earlier keeps its reason, and the walk does not descend through it again.
    if (report.contains(OdUInt64(id.getHandle())))
      continue;
    // An id that does not open is passed over, and so is whatever it owns.
    if (const OdDbObjectPtr child = id.openObjectOrNull())
      note(child.get());
  }
}
