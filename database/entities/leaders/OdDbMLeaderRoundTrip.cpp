// Multileaders in releases that cannot hold all of them: the round-trip xrecord written before a
// save and read back after a load, and the fold of a vertical text attachment.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/OdError.h"

namespace {

// Name of the xrecord in the multileader's extension dictionary. Saving and loading both look it
// up by this name, so a change would leave the records in existing drawings unread.
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
// This and the next three are section titles. Each is stored as a string under group code 102, and
// a section runs until the next 102 or the end of the record.
const OdChar kSection2010[] = u"ACAD_ROUNDTRIP_2010_MLEADER";
const OdChar kSection2012[] = u"ACAD_ROUNDTRIP_2012_MLEADER";
const OdChar kContextSection[] = u"ROUNDTRIP_MLCONTEXT";
// Only the start of a title: the save appends a number, and the load compares just the first ten
// characters, which is this word's length.
const OdChar kLineSection[] = u"Leaderline";
// Release codes: R13 up to 19, 2000 from 22, 2007 up to 27, 2010 up to 29.
constexpr int kR13 = 19;
constexpr int k2000 = 22;
constexpr int k2007 = 27;
constexpr int k2010 = 29;
// An attachment at the middle of the text's top or bottom edge.
constexpr OdInt16 kCentreAttachment = 10;
// A top or bottom attachment with this value is left out of the record, and the load then keeps
// what the entity already has.
constexpr OdInt16 kNoAttachment = 9;
// Override bits the fold sets: the left and right text attachments.
constexpr OdUInt32 kFoldOverrides = 0x1000 | 0x2000000;

// A multileader without a database, or a database without host services, counts as having
// round-trip saving off.
bool saveRoundTrip(const OdDbObjectImpl* impl) {
  const OdDbDatabase* database = impl->database();
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host && host->getSAVEROUNDTRIP();
}

// The text box of the context's text content: its corners top left, top right, bottom left,
// bottom right; false without text content or with fewer than three corners.
bool textBox(const OdDbMLeaderImpl* impl, const OdDbMLeader* leader,
             const OdDbMLeaderAnnotContextImpl& context, OdGePoint3dArray& points) {
  if (!context.textContent())
    return false;
  const OdSmartPtr<OdDbMText> text = impl->buildMText(leader, context);
  if (text.isNull())
    return false;
  // These are the frame's points as the text reports them, without the trimming that
  // textBoxCorners does.
  text->getBoundingPoints(points);
  return points.length() >= 3;
}

// Whether a root's connection point lies strictly nearer to the middle of the box's bottom edge
// than to the middle of its top edge.
bool anyRootBelowMiddle(const OdDbMLeaderAnnotContextImpl& context, const OdGePoint3d& top,
                        const OdGePoint3d& bottom) {
  for (const MLeaderRoot& root : context.leaderRoots) {
    // The comparison is strict, so a root equally far from both middles does not count as below,
    // and neither does a context without roots.
    if (root.connectionPoint.distanceTo(bottom) < root.connectionPoint.distanceTo(top))
      return true;
  }
  return false;
}

// The axes and edge middles by which the fold and the unfold shift the base point. Both take it
// from frameOf, so that their shifts match.
struct BoxFrame {
  OdGeVector3d along; // J: along the top edge
  OdGeVector3d down;  // O: down the left edge
  double width = 0.0;
  OdGePoint3d topMiddle;
  OdGePoint3d bottomMiddle;
};

// Reads points 0 to 2, which textBox guarantees when it returns true. An edge of zero length
// leaves its axis at the default instead of dividing by zero.
BoxFrame frameOf(const OdGePoint3dArray& points) {
  BoxFrame frame;
  const OdGeVector3d top = points[1] - points[0];
  frame.width = top.length();
  if (frame.width > 0.0)
    frame.along = top / frame.width;
  const OdGeVector3d left = points[2] - points[0];
  if (left.length() > 0.0)
    frame.down = left / left.length();
  frame.topMiddle = points[0] + frame.along * (frame.width / 2.0);
  frame.bottomMiddle = points[2] + frame.along * (frame.width / 2.0);
  return frame;
}

} // namespace

MLeaderLine* OdDbMLeaderImpl::leaderLineByOrdinal(OdDbMLeaderAnnotContextImpl& context, int n) {
  if (n < 0)
    return nullptr;
  for (MLeaderRoot& root : context.leaderRoots) {
    if (n < int(root.leaderLines.length()))
      return &root.leaderLines[unsigned(n)];
    n -= int(root.leaderLines.length());
  }
  return nullptr;
}

void OdDbMLeaderImpl::foldVerticalAttachment(const OdDbMLeader* leader,
                                             OdDbMLeaderAnnotContextImpl& context) {
  for (MLeaderRoot& root : context.leaderRoots) {
    // Moves the connection point to the landing's end and takes the landing away: a point at 0
    // with direction +X and landing 8 becomes 8 with landing 0. The old distance has to be in the
    // record by now, since nothing else keeps it.
    root.connectionPoint += root.direction * root.landingDistance;
    root.landingDistance = 0.0;
  }
  OdGePoint3dArray points;
  // The box is compared with the roots after they have moved. unfoldVerticalAttachment makes the
  // same comparison before it moves them back, so both see the same points.
  const bool hasBox = textBox(this, leader, context, points);
  const BoxFrame frame = hasBox ? frameOf(points) : BoxFrame();
  context.textLeftAttachment = context.textBottomAttachment == kCentreAttachment ? 5 : 4;
  OdInt16 right = 0;
  // A top attachment at the centre gives 6, unless a root lies nearer to the bottom edge, which
  // gives 0. Without a box the roots are not looked at and the result is 6.
  if (context.textTopAttachment == kCentreAttachment)
    right = hasBox && anyRootBelowMiddle(context, frame.topMiddle, frame.bottomMiddle) ? 0 : 6;
  context.textRightAttachment = right;
  overrideFlags |= kFoldOverrides;
  // The record already holds this length under code 41, from which a load restores it.
  doglegLength = 0.0;
  if (hasBox && (context.textBottomAttachment == kCentreAttachment ||
                 context.textTopAttachment == kCentreAttachment)) {
    // Shifts the base point from the middle of an edge to beyond the left side: with width 20 and
    // gap 2 it moves back by 12.
    context.contentBasePoint -= frame.along * (frame.width / 2.0 + context.landingGap);
    if (right == 6)
      context.contentBasePoint -= frame.down * (1.2 * context.textHeight);
  }
}

// Reverses the base point and landing shifts of the fold. The top and bottom attachments and the
// landing distances must have been read back first, because they decide whether and how far to
// move.
void OdDbMLeaderImpl::unfoldVerticalAttachment(const OdDbMLeader* leader,
                                               OdDbMLeaderAnnotContextImpl& context) {
  if (context.textBottomAttachment == kCentreAttachment ||
      context.textTopAttachment == kCentreAttachment) {
    OdGePoint3dArray points;
    // A measurement that throws leaves the function here, before the base point or any connection
    // point has changed.
    if (textBox(this, leader, context, points)) {
      const BoxFrame frame = frameOf(points);
      context.contentBasePoint += frame.along * (frame.width / 2.0 + context.landingGap);
      // The same condition under which the fold, with a box at hand, chose 6 and raised the base
      // point.
      if (context.textTopAttachment == kCentreAttachment &&
          !anyRootBelowMiddle(context, frame.topMiddle, frame.bottomMiddle))
        context.contentBasePoint += frame.down * (1.2 * context.textHeight);
    }
  }
  // Relies on the restored landing distances. A root whose distance is still zero stays where it
  // is.
  for (MLeaderRoot& root : context.leaderRoots)
    root.connectionPoint -= root.direction * root.landingDistance;
}

void OdDbMLeaderImpl::replaceForOldRelease(OdDbEntity* leader, OdDb::SaveType format,
                                           OdDb::DwgVersion version) {
  // R13 and older: the drawing, in an anonymous block.
  if (int(version) <= kR13) {
    // The id is taken before the explode, because afterwards it is opened again to reach the block
    // reference that stands in its place.
    const OdDbObjectId id = leader->objectId();
    if (OdDbDatabase* database = leader->database())
      oddbNotSavedReport(database).addChange(leader, OdDbNotSavedReport::kSavedAsBlock);
    oddbExplodeIntoAnonymousBlock(leader, version, true);
    // The pieces came after the save's own conversion: an MText of the content still needs it.
    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(id.openObjectOrNull(OdDb::kForRead).get());
    if (reference.isNull())
      return;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull().get());
    if (block.isNull())
      return;
    // The ids are collected first, so no piece is opened for writing or converted while the
    // iterator still runs over the block.
    OdDbObjectIdArray pieces;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      pieces.append(it->objectId());
    for (const OdDbObjectId& pieceId : pieces)
      if (const OdDbMTextPtr text =
              OdDbMText::cast(pieceId.openObjectOrNull(OdDb::kForWrite).get());
          !text.isNull())
        OdDbObjectImpl::getImpl(text.get())->decomposeForSave(text.get(), format, version);
    return;
  }
  // R14: a proxy that keeps the data with SAVEROUNDTRIP on, else nothing.
  if (!saveRoundTrip(this)) {
    // The loss is reported while the entity is still there, before it is erased.
    oddbNoteNotSaved(leader, OdDbNotSavedReport::kNoForm);
    leader->erase(true);
    return;
  }
  oddbReplaceByProxyForSave(leader, format, version);
}

void OdDbMLeaderImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // There are three ranges: below 22 the entity is replaced, from 22 to 29 it stays and gets a
  // record when round-trip saving is on, and above 29 nothing more is needed.
  const int release = int(version);
  if (release < k2000) {
    // An entity without an object id is not in a drawing, so there is nothing to replace.
    if (object->objectId().isNull())
      return;
    // The R14 proxy holds the data as releases up to 2007 do: the round-trip record of those
    // goes with it, so that the read gives back what they cannot hold.
    if (release > kR13 && saveRoundTrip(this))
      writeRoundTripRecord(object, release);
    // Comes after the record, which must be attached to the entity before its replacement is
    // built.
    replaceForOldRelease(static_cast<OdDbEntity*>(object), format, version);
    return;
  }
  if (release > k2010 || !saveRoundTrip(this) || object->objectId().isNull())
    return;
  writeRoundTripRecord(object, release);
}

// Builds the record as a chain of titled sections and, for releases up to 27, also folds a
// vertical attachment. The order matters: the values are stored first, and the fold then
// overwrites them in the entity.
void OdDbMLeaderImpl::writeRoundTripRecord(OdDbObject* object, int release) {
  auto* leader = static_cast<OdDbMLeader*>(object);
  OdResBufChain chain;
  if (extendLeaderToText) {
    chain.addString(102, OdString(kSection2012));
    OdResBufPtr extend = OdResBuf::newRb(295);
    extend->setBool(true);
    chain.add(extend);
  }
  if (release <= k2007) {
    // A reference to the entity's own context, not a copy, so the fold below changes the
    // multileader that is about to be saved.
    OdDbMLeaderAnnotContextImpl& embedded = context;
    // The 2010 section keeps the values from before the fold, so that a load restores them.
    OdResBufChain section2010;
    if (textAttachmentDirection != 0) {
      section2010.addInt16(272, textAttachmentDirection);
      section2010.addInt16(173, embedded.textLeftAttachment);
      section2010.addInt16(174, embedded.textRightAttachment);
      section2010.addDouble(41, doglegLength);
    }
    if (embedded.textBottomAttachment != kNoAttachment)
      section2010.addInt16(273, embedded.textBottomAttachment);
    if (embedded.textTopAttachment != kNoAttachment)
      section2010.addInt16(274, embedded.textTopAttachment);
    // The first root's direction stands for all of them, and the load gives that one value back to
    // every root.
    if (!embedded.leaderRoots.isEmpty() && embedded.leaderRoots[0].attachmentDirection != 0) {
      chain.addString(102, OdString(kContextSection));
      chain.addInt16(272, embedded.leaderRoots[0].attachmentDirection);
      // The codes differ from those of the 2010 section: here left and right are 174 and 175
      // instead of 173 and 174, and 273 is the top and 274 the bottom, the other way round. The
      // load reads each section by its own table.
      chain.addInt16(174, embedded.textLeftAttachment);
      chain.addInt16(175, embedded.textRightAttachment);
      if (embedded.textTopAttachment != kNoAttachment)
        chain.addInt16(273, embedded.textTopAttachment);
      if (embedded.textBottomAttachment != kNoAttachment)
        chain.addInt16(274, embedded.textBottomAttachment);
      // Each index comes before its distance, because the load applies a 40 to the latest 91 it
      // has read.
      for (unsigned i = 0; i < embedded.leaderRoots.length(); ++i) {
        chain.addInt32(91, OdInt32(i));
        chain.addDouble(40, embedded.leaderRoots[i].landingDistance);
      }
      // Recorded for the undo that follows the save.
      object->requireOpenForWrite();
      foldVerticalAttachment(leader, embedded);
    }
    // Two counters: written numbers the titles, ordinal counts all lines. If only the third line
    // has overrides, its section is titled Leaderline0 and holds 91 = 2.
    int written = 0;
    int ordinal = 0;
    for (const MLeaderRoot& root : embedded.leaderRoots) {
      for (const MLeaderLine& line : root.leaderLines) {
        const OdUInt32 bits = line.overrideFlags;
        if (bits != 0) {
          chain.addString(102, OdString().format(u"Leaderline%d", written++));
          // The ordinal has to come first in the section, since the load finds the line from the
          // item right after the title.
          chain.addInt32(91, ordinal);
          // Only overridden values are written, so a line's other properties stay as the file
          // itself stores them.
          if (bits & 0x1)
            chain.addInt16(170, line.leaderLineType);
          if (bits & 0x2)
            chain.addInt32(92, OdInt32(line.color.color()));
          if (bits & 0x4)
            chain.addId(340, line.lineTypeId);
          if (bits & 0x8)
            chain.addInt16(171, OdInt16(line.lineWeight));
          if (bits & 0x10)
            chain.addDouble(40, line.arrowSize);
          if (bits & 0x20)
            chain.addId(341, line.arrowheadId);
          chain.addInt32(93, OdInt32(bits));
        }
        // Counts lines without overrides too; otherwise leaderLineByOrdinal would find the wrong
        // line on load.
        ++ordinal;
      }
    }
    if (!section2010.isEmpty()) {
      // Put last, after the context section, so on load the context is unfolded before these
      // values are read.
      chain.addString(102, OdString(kSection2010));
      chain.add(section2010);
    }
  }
  // With nothing to keep, no xrecord and no extension dictionary entry are made.
  if (!chain.isEmpty())
    object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
        ->setFromResBufChain(chain.first().get());
  setModified(false);
}

void OdDbMLeaderImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  // A multileader of a file without the version data keeps it that way: reading a drawing
  // registers no application and changes no record.
  if (!object->getXData(OdLiteralString(u"ACAD_MLEADERVER")).isNull())
    oddbEnsureMLeaderVersionXData(object);
  setModified(false);
  OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  // Without an extension dictionary there can be no record, and the multileader stays as it was
  // read.
  if (dictionary.isNull())
    return;
  OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(kRoundTrip), OdDb::kForWrite));
  if (xrecord.isNull())
    return;
  auto* leader = static_cast<OdDbMLeader*>(object);
  OdDbDatabase* owningDatabase = database();
  OdDbMLeaderAnnotContextImpl& embedded = context;
  // Stops on the next title or at the end of the chain. Each branch of the loop below must leave
  // item in such a place, or the loop would end early and miss the sections that follow.
  const auto skipSection = [](OdResBufPtr& item) {
    while (!item.isNull() && item->groupCode() != 102)
      item = item->next();
  };
  OdResBufPtr item = xrecord->getResBufChain(owningDatabase);
  while (!item.isNull() && item->groupCode() == 102) {
    const OdString section = item->getString();
    item = item->next();
    if (section == kSection2010) {
      // The items may come in any order. A code that is missing leaves its value alone, and an
      // unknown code is ignored.
      for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
        switch (item->groupCode()) {
        case 41:
          doglegLength = item->getDouble();
          break;
        case 173:
          embedded.textLeftAttachment = item->getInt16();
          break;
        case 174:
          embedded.textRightAttachment = item->getInt16();
          break;
        case 272:
          textAttachmentDirection = item->getInt16();
          break;
        case 273:
          embedded.textBottomAttachment = item->getInt16();
          break;
        case 274:
          embedded.textTopAttachment = item->getInt16();
          break;
        default:
          break;
        }
      }
    } else if (section == kSection2012) {
      for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
        if (item->groupCode() == 295)
          extendLeaderToText = item->getBool();
      }
    } else if (section.leftPart(10) == kLineSection) {
      MLeaderLine* line = nullptr;
      // A section that does not begin with the ordinal is treated like one for a missing line.
      if (!item.isNull() && item->groupCode() == 91)
        line = leaderLineByOrdinal(embedded, item->getInt32());
      // A line this multileader does not have: its section is passed over, the others still read.
      if (!line) {
        skipSection(item);
        continue;
      }
      // Starts behind the ordinal just used, and ends on the next title, which the outer loop then
      // reads.
      for (item = item->next(); !item.isNull() && item->groupCode() != 102; item = item->next()) {
        switch (item->groupCode()) {
        case 40:
          line->arrowSize = item->getDouble();
          break;
        case 92:
          line->color.setColor(OdUInt32(item->getInt32()));
          break;
        case 93:
          // Replaces the whole set of bits, so the line ends up with exactly the overrides it had
          // when saved.
          line->overrideFlags = OdUInt32(item->getInt32());
          break;
        case 170:
          line->leaderLineType = item->getInt16();
          break;
        case 171:
          line->lineWeight = item->getInt16();
          break;
        case 340:
          line->lineTypeId = item->getObjectId(owningDatabase);
          break;
        case 341:
          line->arrowheadId = item->getObjectId(owningDatabase);
          break;
        default:
          break;
        }
      }
    } else if (section == kContextSection) {
      OdInt32 ordinal = 0;
      for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
        switch (item->groupCode()) {
        case 91:
          ordinal = item->getInt32();
          break;
        case 40:
          // A record can name more roots than the multileader now has, and an index out of range
          // is ignored.
          if (ordinal >= 0 && ordinal < OdInt32(embedded.leaderRoots.length()))
            embedded.leaderRoots[unsigned(ordinal)].landingDistance = item->getDouble();
          break;
        case 174:
          embedded.textLeftAttachment = item->getInt16();
          break;
        case 175:
          embedded.textRightAttachment = item->getInt16();
          break;
        case 272: {
          const OdInt16 direction = item->getInt16();
          for (MLeaderRoot& root : embedded.leaderRoots)
            root.attachmentDirection = direction;
          break;
        }
        case 273:
          embedded.textTopAttachment = item->getInt16();
          break;
        case 274:
          embedded.textBottomAttachment = item->getInt16();
          break;
        default:
          break;
        }
      }
      try {
        // Runs only after the whole section has been read, as it needs the distances and
        // attachments from all of its items.
        unfoldVerticalAttachment(leader, embedded);
      } catch (const OdError&) {
        // A text that cannot be measured leaves the content where the file put it.
      }
    } else if (!section.isEmpty() && section.charAt(0) == u'A') {
      // A section of another kind: the xrecord stays for whoever knows it.
      return;
    } else {
      // A title that is neither known nor begins with A is passed over, and its data goes when the
      // record is erased below.
      skipSection(item);
    }
  }
  // Reached only when no unknown section asked for the record to stay. Its values are now in the
  // entity, so the record goes, and the next save that needs one writes it afresh.
  xrecord->erase();
  dictionary->removeEntryByName(OdString(kRoundTrip));
  // Record and dictionary are both let go before the entity is asked to drop a dictionary that may
  // now be empty.
  xrecord.release();
  dictionary.release();
  object->eraseEmptyExtensionDictionary();
}
