// Layer records saved to and loaded from releases that cannot hold all of their data.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

namespace {

using Impl = OdDbLayerTableRecordImpl;

// Save and load share this key: decomposeForSave appends its pairs to the xrecord under it, and
// composeForLoad opens the same entry in the extension dictionary to take them back.
const OdString kRoundTripKey(u"ACAD_XREC_ROUNDTRIP");
const OdString kSystemLightsDescription(u"Special layer for Autodesk lights, do not use");
const OdString kExemptApp(u"ACAD_EXEMPT_FROM_CAD_STANDARDS");

// Appends {102 tag} and the value to the chain.
void appendPair(OdResBufChain& chain, const OdChar* tag, const OdResBufPtr& value) {
  // Tag and value are two neighbouring items, so the functions below find a value as the tag's
  // next().
  chain.addString(102, OdString(tag)).add(value);
}

// The first {102 tag} of the chain and the item before it (null when it is the first).
bool findTag(const OdResBufPtr& chain, const OdChar* tag, OdResBufPtr& found,
             OdResBufPtr& previous) {
  // On a miss, found is left untouched and previous ends at the last item, so callers use neither
  // unless the result is true.
  previous = OdResBufPtr();
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
    if (item->groupCode() == 102 && item->getString() == tag) {
      found = item;
      return true;
    }
    previous = item;
  }
  return false;
}

// Takes the tag and its value out of the chain.
void unlink(OdResBufPtr& chain, const OdResBufPtr& previous, const OdResBufPtr& value) {
  // Taken before any link changes. With items A, a, B, b, removing pair A leaves B, b by moving
  // the head; removing pair B links a to null, as nothing follows b.
  const OdResBufPtr after = value->next();
  if (previous.isNull())
    chain = after;
  else
    previous->setNext(after.get());
}

// Cuts the chain before the tag: what follows a damaged pair is lost.
void cutBefore(OdResBufPtr& chain, const OdResBufPtr& previous) {
  if (previous.isNull())
    chain = OdResBufPtr();
  else
    previous->setNext(nullptr);
}

// The chain may be null here, once its last pair has been taken out.
void storeChain(OdDbXrecord* xrecord, const OdResBufPtr& chain, OdDbDatabase* database) {
  xrecord->setFromResBufChain(chain.get(), database);
}

// Takes a pair of the first kinds: a tag without a value of the group, or at the end, cuts
// the chain before it. The xrecord keeps the chain as it stands after each pair.
template <class Take>
void takeCheckedPair(OdDbXrecord* xrecord, OdResBufPtr& chain, OdDbDatabase* database,
                     const OdChar* tag, int valueGroup, Take take) {
  OdResBufPtr found;
  OdResBufPtr previous;
  if (!findTag(chain, tag, found, previous))
    return;
  const OdResBufPtr value = found->next();
  // With LINEWEIGHT followed by a group 70 item instead of 280, nothing is applied and the cut
  // also drops the pairs behind it, so a later search for PLOTBIT misses them.
  if (value.isNull() || value->groupCode() != valueGroup) {
    cutBefore(chain, previous);
  } else {
    // The value is applied first, then unlinked, so a pair is consumed exactly once.
    take(*value);
    unlink(chain, previous, value);
  }
  storeChain(xrecord, chain, database);
  // Read back so that the next pair is searched in the chain the xrecord now holds, not in the
  // items passed in.
  chain = xrecord->getResBufChain(database);
}

// Takes a pair of the colour and material kinds; a tag that ends the chain cuts it there.
template <class Take>
void takePair(OdResBufPtr& chain, const OdChar* tag, Take take) {
  OdResBufPtr found;
  OdResBufPtr previous;
  // Only the caller's chain changes in this function; the xrecord still holds these pairs until
  // composeForLoad stores the chain after the last of them.
  if (!OdResBuf::findCodeWithString(chain.get(), 102, OdString(tag), found, previous))
    return;
  const OdResBufPtr value = found->next();
  if (value.isNull()) {
    cutBefore(chain, previous);
    return;
  }
  take(*value);
  unlink(chain, previous, value);
}

} // namespace

// Works on the layer itself: the name is adapted first, then the data the target release has no
// field for goes into the xrecord, and only then does the base class run.
void OdDbLayerTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                OdDb::DwgVersion version) {
  auto* layer = static_cast<OdDbLayerTableRecord*>(object);
  // Up to kAC1018b a leading asterisk is taken off the name; composeForLoad puts it back for the
  // two ADSK names only.
  if (version <= OdDb::kAC1018b && !m_name.isEmpty() && m_name.wideChars()[0] == u'*') {
    const OdString newName = m_name.midPart(1);
    // A name of just "*" leaves nothing to save under, so the layer is erased and both the
    // round-trip data and the base class step are skipped.
    if (newName.isEmpty()) {
      object->erase(true);
      return;
    }
    const OdDbLayerTablePtr table = OdDbLayerTable::castChecked(
        object->ownerId().openObjectOrThrow(OdDb::kForRead, /*openErased=*/true).get());
    if (newName == u"ADSK_SYSTEM_LIGHTS") {
      layer->setDescription(kSystemLightsDescription);
      layer->setIsFrozen(true);
      layer->setIsLocked(true);
    }
    OdString candidate = newName;
    // The number is always added to newName, not to the last candidate: if Walls and Walls1 are
    // taken, the result is Walls2, not Walls12.
    for (OdInt32 counter = 1; table->has(candidate); ++counter)
      candidate.format(u"%ls%d", newName, counter);
    layer->setName(candidate);
  }

  OdDbDatabase* db = database();
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  // Without a database there is no host to ask for SAVEROUNDTRIP, so no pairs are written.
  if (format == OdDb::kDwg && host && host->getSAVEROUNDTRIP()) {
    OdResBufChain chain;
    // For these releases writeDwgFields writes only four booleans, the colour and the linetype, so
    // lineweight, plot style and plottability travel as pairs.
    if (version <= OdDb::kAC1014) {
      // The pair holds the table index, not the lineweight; composeForLoad converts it back. For
      // -3 there is no pair, and loading then leaves the lineweight as it was read.
      if (m_lineWeight != -3)
        appendPair(
            chain, u"LINEWEIGHT",
            OdResBuf::newRbInt8(280, static_cast<OdInt8>(oddbLineWeightToIndex(m_lineWeight))));
      const OdString plotStyle = plotStyleName();
      if (odrxCompareNoCase(plotStyle.wideChars(), u"Normal") != 0)
        appendPair(chain, u"PLOTSTYLENAMESTR", OdResBuf::newRbFromOdString(1, plotStyle));
      // Only the non-plottable state is written; a missing PLOTBIT leaves the loaded value alone.
      if (!isPlottable())
        appendPair(chain, u"PLOTBIT", OdResBuf::newRbInt8(280, 0));
    }
    // A true colour is stored twice, as its nearest index and as the full value, plus its name
    // when it has one.
    if (version <= OdDb::kAC1015 && m_color.isByColor()) {
      appendPair(chain, u"COLORACI",
                 OdResBuf::newRbInt16(70, OdCmPackedColor::nearestColorIndex(
                                              m_color.red(), m_color.green(), m_color.blue())));
      appendPair(chain, u"COLORTRUE",
                 OdResBuf::newRbInt32(90, static_cast<OdInt32>(m_color.color())));
      if (!m_color.colorName().isEmpty())
        appendPair(chain, u"COLORNAME", OdResBuf::newRbFromOdString(1, m_color.colorName()));
    }
    // The same version limit as in writeDwgFields, which writes the material id only after
    // kAC1018b.
    if (version <= OdDb::kAC1018b && !m_materialId.isNull())
      appendPair(chain, u"MATERIAL", OdResBuf::newRbObjectId(340, m_materialId));
    // With nothing to carry over, no xrecord is created.
    if (!chain.isEmpty())
      oddbOpenXrecord(object, kRoundTripKey, /*create=*/true, 1)
          ->appendResBufChain(chain.first().get(), db);
  }

  OdDbSymbolTableRecordImpl::decomposeForSave(object, format, version);

  // A list with only the 1001 application name removes that application's extended data from the
  // object.
  if (format != OdDb::kDwg && version <= OdDb::kAC1014 && !object->getXData(kExemptApp).isNull())
    object->setXData(OdResBuf::newRbFromOdString(1001, kExemptApp).get());
}

void OdDbLayerTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                              OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  auto* layer = static_cast<OdDbLayerTableRecord*>(object);
  // Only the duplicate-name error is absorbed; any other error from setName still leaves
  // composeForLoad.
  const auto renameQuietly = [layer](const OdChar* name) {
    try {
      layer->setName(OdString(name));
    } catch (const OdError_DuplicateRecordName&) {
      // Another layer has the name: this one keeps its own.
    }
  };
  if (m_name == u"*LayerNameForDynamicConstraint") {
    renameQuietly(u"*ADSK_CONSTRAINTS");
  } else if (m_name == u"ADSK_SYSTEM_LIGHTS" || m_name == u"ADSK_CONSTRAINTS") {
    // Undoes the description, lock and freeze set on saving. The names must match exactly, so a
    // layer saved as ADSK_SYSTEM_LIGHTS1 because of a clash stays as it is. The resets hold even
    // if the rename then fails on a duplicate.
    const bool lights = m_name == u"ADSK_SYSTEM_LIGHTS";
    layer->setDescription(OdString());
    layer->setIsLocked(false);
    layer->setIsFrozen(false);
    renameQuietly(lights ? u"*ADSK_SYSTEM_LIGHTS" : u"*ADSK_CONSTRAINTS");
  }

  OdDbDatabase* db = database();
  if (!object->extensionDictionary().isNull()) {
    {
      // The dictionary and xrecord are open for write only inside this block, so both are released
      // before eraseEmptyExtensionDictionary runs below.
      const OdDbObjectPtr dictionaryObject =
          object->extensionDictionary().openObjectOrNull(OdDb::kForWrite);
      if (!dictionaryObject.isNull()) {
        const OdDbDictionaryPtr dictionary(dictionaryObject); // checked: another class throws
        const OdDbXrecordPtr xrecord =
            OdDbXrecord::cast(dictionary->openEntryByName(kRoundTripKey, OdDb::kForWrite));
        if (!xrecord.isNull()) {
          OdResBufPtr chain = xrecord->getResBufChain(db);
          // The order matters only for damaged chains: a cut at one pair removes everything behind
          // it, including pairs not yet taken.
          takeCheckedPair(xrecord.get(), chain, db, u"LINEWEIGHT", 280,
                          [this](const OdResBuf& value) {
                            m_lineWeight = static_cast<OdInt16>(
                                oddbIndexToLineWeight(static_cast<OdUInt8>(value.getInt8())));
                          });
          takeCheckedPair(
              xrecord.get(), chain, db, u"PLOTSTYLENAMESTR", 1,
              [layer](const OdResBuf& value) { layer->setPlotStyleName(value.getString()); });
          takeCheckedPair(xrecord.get(), chain, db, u"PLOTBIT", 280,
                          [this](const OdResBuf& value) { m_isPlottable = value.getInt8() != 0; });
          // COLORACI goes before COLORTRUE so that the exact colour, not its nearest index, is the
          // one left in force.
          takePair(chain, u"COLORACI", [this](const OdResBuf& value) {
            m_color.setColorIndex(static_cast<OdUInt16>(value.getInt16()));
          });
          takePair(chain, u"COLORTRUE", [this](const OdResBuf& value) {
            m_color.setColor(static_cast<OdUInt32>(value.getInt32()));
          });
          takePair(chain, u"COLORNAME", [this](const OdResBuf& value) {
            m_color.setNames(value.getString(), OdString());
          });
          takePair(chain, u"MATERIAL",
                   [this, db](const OdResBuf& value) { m_materialId = value.getObjectId(db); });
          storeChain(xrecord.get(), chain, db);
          // Items under other tags stay in the chain and keep the xrecord alive; it is erased only
          // when nothing is left.
          if (xrecord->getResBufChain(db).isNull())
            xrecord->erase();
        }
      }
    }
    object->eraseEmptyExtensionDictionary();
  }

  OdDbObjectId previousLayer;
  // A layer with annotation scale info does not survive loading. If it is current, CLAYER first
  // moves to the previous layer, or to layer zero when that one is null or erased, so the current
  // layer never refers to the one marked erased below.
  if (!oddbReadAnnoScaleInfo(m_id, &previousLayer).isNull() && db) {
    if (db->getCLAYER() == m_id)
      db->setCLAYER(!previousLayer.isNull() && !previousLayer.isErased() ? previousLayer
                                                                         : db->getLayerZeroId());
    if (OdDbStub* stub = m_id.stub())
      stub->setFlags(OdDbStub::kErased);
  }
}
