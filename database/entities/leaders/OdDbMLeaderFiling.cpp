// The DWG and DXF records of multileaders and of their contexts.

#include "database/core/values/OdDbFiler.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

namespace {

// Written ahead of the entity's own DXF groups and tested when they are read back, so a record
// reaches readDxf only when this exact name stands at the filer's position.
const OdChar kSubclass[] = u"AcDbMLeader";
// The context reader recognises the opening by its group code 300 and ignores the text, while the
// leader and line openings below must match by both code and text.
const OdChar kContextOpen[] = u"CONTEXT_DATA{";
const OdChar kLeaderOpen[] = u"LEADER{";
const OdChar kLineOpen[] = u"LEADER_LINE{";
// One text closes three nested levels. The group code tells them apart: 305 ends a line, 303 a
// leader and 301 the whole context.
const OdChar kClose[] = u"}";
// Release codes: 2007 and earlier at most 27; 2013 and later from 30.
constexpr int k2007 = 27;
// Tests against this limit include the code itself, while tests against k2007 put code 27 on the
// old side. A filer of code 27 gets the arrowhead list and no newer fields, code 29 gets the
// fields added after 2007, and code 30 also gets extendLeaderToText.
constexpr int k2013 = 30;
// Least bits one item of a counted list takes in the data part of a bit stream.
constexpr OdUInt32 kRootBits = 16;
// A stored line holds at least three integers: its vertex count, its break count and its index.
// Each takes two bits or more in the bit coding of DWG, which makes 6.
constexpr OdUInt32 kLineBits = 6;
// Three coordinates of kDoubleBits each, 3 * 2 = 6. A pair of points is therefore counted as 12.
constexpr OdUInt32 kPointBits = 6;
// Two bits at least for the entry's index and two for its count of point pairs. An entry may hold
// no pairs, so they add nothing to the minimum.
constexpr OdUInt32 kBreakEntryBits = 4;
// Two bits at least for uiIndex and two for the width. The attribute definition id and the text
// are left out of the sum because their data can lie outside the data part.
constexpr OdUInt32 kLabelBits = 4;
constexpr OdUInt32 kDoubleBits = 2;
// The packed colour that writeLineGroups leaves out. It has to agree with the colour readDxfFields
// gives a new line, or a line whose colour was left out would come back different.
constexpr OdUInt32 kLineDefaultColor = 0xC0000000u;

// DXF integers are signed, so the packed bits are carried over unchanged and may look negative:
// 0xC0000000 is written as -1073741824. packedIn casts back to unsigned and regains the same bits.
OdInt32 packedColor(const OdCmColor& color) {
  return OdInt32(color.color());
}

// The filer must already stand on a group with a 32-bit integer, since the value of the current
// item is taken without a look at its code.
OdCmColor packedIn(OdDbDxfFiler* filer) {
  OdCmColor color;
  oddbDxfInPackedColor(OdUInt32(filer->readInt32()), color);
  return color;
}

// The counted lists of the DWG readers all pass through here, so that checkedCount sees the stored
// number together with the least size of one item before the caller loops or resizes. Keep
// minBitsPerItem a lower bound when the layout of an item changes.
OdUInt32 countIn(OdDbDwgFiler* filer, OdUInt32 minBitsPerItem) {
  return filer->checkedCount(filer->readInt32(), minBitsPerItem);
}

// Whether the string of the current group is exactly the marker.
bool isMarker(OdDbDxfFiler* filer, const OdChar* marker) {
  OdString text;
  filer->readString(text);
  return text == OdString(marker);
}

// --- DWG ---

void readText(OdDbDwgFiler* filer, MLContent_Text& text) {
  // The bit stream carries no field tags, so these reads must keep the order and types of
  // writeText. A field added or moved on one side alone would shift everything after it in the
  // record.
  text.text = filer->readString();
  text.normal = filer->readVector3d();
  text.textStyleId = filer->readHardPointerId();
  text.location = filer->readPoint3d();
  text.direction = filer->readVector3d();
  text.rotation = filer->readDouble();
  text.width = filer->readDouble();
  text.height = filer->readDouble();
  text.lineSpacingFactor = filer->readDouble();
  text.lineSpacingStyle = filer->readInt16();
  text.color.dwgInColor(filer);
  text.attachment = filer->readInt16();
  text.flowDirection = filer->readInt16();
  text.backgroundColor.dwgInColor(filer);
  text.backgroundScaleFactor = filer->readDouble();
  text.backgroundTransparency = OdUInt32(filer->readInt32());
  text.backgroundColorOn = filer->readBool();
  text.backgroundFillOn = filer->readBool();
  text.columnType = filer->readInt16();
  text.useAutoHeight = filer->readBool();
  text.columnWidth = filer->readDouble();
  text.columnGutter = filer->readDouble();
  text.columnFlowReversed = filer->readBool();
  const OdUInt32 sizes = countIn(filer, kDoubleBits);
  // The target may already hold sizes and the loop appends, so the old ones have to go first.
  text.columnSizes.clear();
  for (OdUInt32 i = 0; i < sizes; ++i)
    text.columnSizes.append(filer->readDouble());
  text.wordBreak = filer->readBool();
  text.textExtraFlag = filer->readBool();
}

// Mirror of readText, field for field. The column sizes are the one part of variable length and
// are preceded by their count.
void writeText(OdDbDwgFiler* filer, const MLContent_Text& text) {
  filer->writeString(text.text);
  filer->writeVector3d(text.normal);
  filer->writeHardPointerId(text.textStyleId);
  filer->writePoint3d(text.location);
  filer->writeVector3d(text.direction);
  filer->writeDouble(text.rotation);
  filer->writeDouble(text.width);
  filer->writeDouble(text.height);
  filer->writeDouble(text.lineSpacingFactor);
  filer->writeInt16(text.lineSpacingStyle);
  text.color.dwgOutColor(filer);
  filer->writeInt16(text.attachment);
  filer->writeInt16(text.flowDirection);
  text.backgroundColor.dwgOutColor(filer);
  filer->writeDouble(text.backgroundScaleFactor);
  filer->writeInt32(OdInt32(text.backgroundTransparency));
  filer->writeBool(text.backgroundColorOn);
  filer->writeBool(text.backgroundFillOn);
  filer->writeInt16(text.columnType);
  filer->writeBool(text.useAutoHeight);
  filer->writeDouble(text.columnWidth);
  filer->writeDouble(text.columnGutter);
  filer->writeBool(text.columnFlowReversed);
  filer->writeInt32(OdInt32(text.columnSizes.length()));
  for (const double size : text.columnSizes)
    filer->writeDouble(size);
  filer->writeBool(text.wordBreak);
  filer->writeBool(text.textExtraFlag);
}

// The block record id is a soft pointer here and in writeBlock. The kind of reference is part of
// the record, so both sides have to change together.
void readBlock(OdDbDwgFiler* filer, MLContent_Block& block) {
  block.blockRecordId = filer->readSoftPointerId();
  block.normal = filer->readVector3d();
  block.location = filer->readPoint3d();
  for (double& factor : block.scale)
    factor = filer->readDouble();
  block.rotation = filer->readDouble();
  block.color.dwgInColor(filer);
  // The matrix is stored row by row, four values to a row, with no count in front.
  for (auto& row : block.transformation.entry) {
    for (double& value : row)
      value = filer->readDouble();
  }
}

void writeBlock(OdDbDwgFiler* filer, const MLContent_Block& block) {
  filer->writeSoftPointerId(block.blockRecordId);
  filer->writeVector3d(block.normal);
  filer->writePoint3d(block.location);
  for (const double factor : block.scale)
    filer->writeDouble(factor);
  filer->writeDouble(block.rotation);
  block.color.dwgOutColor(filer);
  for (const auto& row : block.transformation.entry) {
    for (const double value : row)
      filer->writeDouble(value);
  }
}

// Vertices are appended without clearing the list, so the caller must pass a fresh line, as
// readRoot does. For a 2007 or older record the fields after the index are not stored and keep the
// values MLeaderLine starts with.
void readLine(OdDbDwgFiler* filer, bool after2007, MLeaderLine& line) {
  const OdUInt32 vertices = countIn(filer, kPointBits);
  for (OdUInt32 i = 0; i < vertices; ++i)
    line.vertices.append(filer->readPoint3d());
  // Break entries of other producers are read and dropped.
  const OdUInt32 breaks = countIn(filer, kBreakEntryBits);
  for (OdUInt32 i = 0; i < breaks; ++i) {
    // The entries have to be consumed in full because the line's index follows directly. An entry
    // with two pairs takes one integer for its index, one for the count and then four points.
    filer->readInt32();
    const OdUInt32 pairs = countIn(filer, 2 * kPointBits);
    for (OdUInt32 j = 0; j < pairs; ++j) {
      filer->readPoint3d();
      filer->readPoint3d();
    }
  }
  line.leaderLineIndex = filer->readInt32();
  if (after2007) {
    line.leaderLineType = filer->readInt16();
    line.color.dwgInColor(filer);
    line.lineTypeId = filer->readHardPointerId();
    line.lineWeight = filer->readInt32();
    line.arrowSize = filer->readDouble();
    line.arrowheadId = filer->readHardPointerId();
    line.overrideFlags = OdUInt32(filer->readInt32());
  }
}

void writeLine(OdDbDwgFiler* filer, bool after2007, const MLeaderLine& line) {
  filer->writeInt32(OdInt32(line.vertices.length()));
  for (const OdGePoint3d& vertex : line.vertices)
    filer->writePoint3d(vertex);
  // A break count of zero stands where readLine expects the list, since MLeaderLine is given no
  // breaks on reading. Leaving it out would make the reader take the line index for the count.
  filer->writeInt32(0);
  filer->writeInt32(line.leaderLineIndex);
  if (after2007) {
    filer->writeInt16(line.leaderLineType);
    line.color.dwgOutColor(filer);
    filer->writeHardPointerId(line.lineTypeId);
    filer->writeInt32(line.lineWeight);
    filer->writeDouble(line.arrowSize);
    filer->writeHardPointerId(line.arrowheadId);
    filer->writeInt32(OdInt32(line.overrideFlags));
  }
}

// Lines are appended to the root passed in, so it must be new. The leader index is stored ahead of
// the lines, which lets each line receive its copy as it is read.
void readRoot(OdDbDwgFiler* filer, bool after2007, MLeaderRoot& root) {
  root.lastLeaderLinePointSet = filer->readBool();
  root.doglegVectorSet = filer->readBool();
  root.connectionPoint = filer->readPoint3d();
  root.direction = filer->readVector3d();
  // These point pairs are read to keep the position in the stream and then dropped; writeRoot
  // stores a count of zero in their place.
  const OdUInt32 pairs = countIn(filer, 2 * kPointBits);
  for (OdUInt32 i = 0; i < pairs; ++i) {
    filer->readPoint3d();
    filer->readPoint3d();
  }
  root.leaderIndex = filer->readInt32();
  root.landingDistance = filer->readDouble();
  const OdUInt32 lines = countIn(filer, kLineBits);
  for (OdUInt32 i = 0; i < lines; ++i) {
    MLeaderLine line;
    readLine(filer, after2007, line);
    // The line record does not hold the index of its leader, so it is taken from the root here.
    // The DXF reader does the same when it opens a line.
    line.leaderIndex = root.leaderIndex;
    root.leaderLines.append(line);
  }
  // The direction follows the whole list of lines, not the root's other fields, and exists for
  // releases after 2007.
  if (after2007)
    root.attachmentDirection = filer->readInt16();
}

void writeRoot(OdDbDwgFiler* filer, bool after2007, const MLeaderRoot& root) {
  filer->writeBool(root.lastLeaderLinePointSet);
  filer->writeBool(root.doglegVectorSet);
  filer->writePoint3d(root.connectionPoint);
  filer->writeVector3d(root.direction);
  filer->writeInt32(0);
  filer->writeInt32(root.leaderIndex);
  filer->writeDouble(root.landingDistance);
  filer->writeInt32(OdInt32(root.leaderLines.length()));
  for (const MLeaderLine& line : root.leaderLines)
    writeLine(filer, after2007, line);
  if (after2007)
    filer->writeInt16(root.attachmentDirection);
}

// --- DXF ---

void writeTextGroups(OdDbDxfFiler* filer, const MLContent_Text& text) {
  // Several of these codes mean something else at context level, such as 170, 90 or 304.
  // readDxfText keeps them apart by consuming the whole text in its own loop before the context
  // reader goes on.
  filer->writeString(304, text.text);
  filer->writeVector3d(11, text.normal);
  filer->writeObjectId(340, text.textStyleId);
  filer->writePoint3d(12, text.location);
  filer->writeVector3d(13, text.direction);
  filer->writeDouble(42, text.rotation);
  filer->writeDouble(43, text.width);
  filer->writeDouble(44, text.height);
  filer->writeDouble(45, text.lineSpacingFactor);
  filer->writeInt16(170, text.lineSpacingStyle);
  filer->writeInt32(90, packedColor(text.color));
  filer->writeInt16(171, text.attachment);
  filer->writeInt16(172, text.flowDirection);
  filer->writeInt32(91, packedColor(text.backgroundColor));
  filer->writeDouble(141, text.backgroundScaleFactor);
  filer->writeInt32(92, OdInt32(text.backgroundTransparency));
  filer->writeBool(291, text.backgroundColorOn);
  filer->writeBool(292, text.backgroundFillOn);
  filer->writeInt16(173, text.columnType);
  filer->writeBool(293, text.useAutoHeight);
  filer->writeDouble(142, text.columnWidth);
  filer->writeDouble(143, text.columnGutter);
  filer->writeBool(294, text.columnFlowReversed);
  // No count is written for the column sizes. The reader clears its list and appends one size for
  // each group 144 it meets, so their order in the file is their order in the array.
  for (const double size : text.columnSizes)
    filer->writeDouble(144, size);
  filer->writeBool(295, text.wordBreak);
}

// Six groups and sixteen matrix values, 22 in all. readDxfBlock stops by that number and not by a
// closing group, so a group added or left out here must change its limit as well.
void writeBlockGroups(OdDbDxfFiler* filer, const MLContent_Block& block) {
  filer->writeObjectId(341, block.blockRecordId);
  filer->writeVector3d(14, block.normal);
  filer->writePoint3d(15, block.location);
  filer->writePoint3d(16, OdGePoint3d(block.scale[0], block.scale[1], block.scale[2]));
  filer->writeDouble(46, block.rotation);
  filer->writeInt32(93, packedColor(block.color));
  for (const auto& row : block.transformation.entry) {
    for (const double value : row)
      filer->writeDouble(47, value);
  }
}

// Vertices and the line index are written for each release, the remaining fields after 2007. Of
// those, a field at its default is left out unless the filer asks for defaults, which is sound as
// long as a newly made line in readDxfFields starts with the same value.
void writeLineGroups(OdDbDxfFiler* filer, bool after2007, const MLeaderLine& line) {
  filer->writeString(304, OdString(kLineOpen));
  for (const OdGePoint3d& vertex : line.vertices)
    filer->writePoint3d(10, vertex);
  filer->writeInt32(91, line.leaderLineIndex);
  if (after2007) {
    const bool all = filer->includesDefaultValues();
    if (all || line.leaderLineType != 1)
      filer->writeInt16(170, line.leaderLineType);
    if (all || line.color.color() != kLineDefaultColor)
      filer->writeInt32(92, packedColor(line.color));
    if (all || !line.lineTypeId.isNull())
      filer->writeObjectId(340, line.lineTypeId);
    // The weight is held as a 32-bit integer but group 171 carries 16 bits, so it is narrowed here
    // and widened again on reading.
    if (all || line.lineWeight != -2)
      filer->writeInt16(171, OdInt16(line.lineWeight));
    if (all || line.arrowSize != 0.0)
      filer->writeDouble(40, line.arrowSize);
    if (all || !line.arrowheadId.isNull())
      filer->writeObjectId(341, line.arrowheadId);
    if (all || line.overrideFlags != 0)
      filer->writeInt32(93, OdInt32(line.overrideFlags));
  }
  filer->writeString(305, OdString(kClose));
}

// The leader index goes out before the lines because the reader copies it into a line at the
// moment the line is opened.
void writeRootGroups(OdDbDxfFiler* filer, bool after2007, const MLeaderRoot& root) {
  filer->writeString(302, OdString(kLeaderOpen));
  filer->writeBool(290, root.lastLeaderLinePointSet);
  filer->writeBool(291, root.doglegVectorSet);
  filer->writePoint3d(10, root.connectionPoint);
  filer->writeVector3d(11, root.direction);
  filer->writeInt32(90, root.leaderIndex);
  filer->writeDouble(40, root.landingDistance);
  for (const MLeaderLine& line : root.leaderLines)
    writeLineGroups(filer, after2007, line);
  // This group comes after the lines, so the reader meets it in state 4 when the leader has lines
  // and in state 2 when it has none.
  if (after2007)
    filer->writeInt16(271, root.attachmentDirection);
  filer->writeString(303, OdString(kClose));
}

} // namespace

// --- Context ---

OdResult OdDbMLeaderAnnotContextImpl::readDwgFields(OdDbDwgFiler* filer) {
  const bool after2007 = int(filer->dwgVersion()) > k2007;
  // Roots and content are dropped first because the roots are appended and the content is created
  // only if a flag in the record asks for it. Without this a second read into the same object
  // would add to the first.
  leaderRoots.clear();
  content.reset();
  hasText = false;
  hasBlock = false;
  contentKind = 0;
  const OdUInt32 roots = countIn(filer, kRootBits);
  for (OdUInt32 i = 0; i < roots; ++i) {
    MLeaderRoot root;
    readRoot(filer, after2007, root);
    leaderRoots.append(root);
  }
  overallScale = filer->readDouble();
  contentBasePoint = filer->readPoint3d();
  textHeight = filer->readDouble();
  arrowSize = filer->readDouble();
  landingGap = filer->readDouble();
  textLeftAttachment = filer->readInt16();
  textRightAttachment = filer->readInt16();
  textAlignmentType = filer->readInt16();
  blockConnectionType = filer->readInt16();
  // Text and block exclude each other in this record. A context with text has one flag, true; one
  // with a block has false and then true; one with neither has two false flags. The second flag
  // must not be read after a true first one, because writeDwgFields does not store it there.
  if (filer->readBool()) {
    readText(filer, *static_cast<MLContent_Text*>(setContent(2)));
  } else if (filer->readBool()) {
    readBlock(filer, *static_cast<MLContent_Block*>(setContent(1)));
  }
  planeOrigin = filer->readPoint3d();
  planeXAxis = filer->readVector3d();
  planeYAxis = filer->readVector3d();
  planeNormalReversed = filer->readBool();
  // The top attachment comes before the bottom one in DWG. In DXF the two have codes of their own,
  // 273 for top and 272 for bottom, and are written the other way round.
  if (after2007) {
    textTopAttachment = filer->readInt16();
    textBottomAttachment = filer->readInt16();
  }
  return eOk;
}

void OdDbMLeaderAnnotContextImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  const bool after2007 = int(filer->dwgVersion()) > k2007;
  // The flag and the content object are held apart, so they are compared before the context writes
  // its first value. Past this point hasText alone decides that textContent() is dereferenced.
  if (hasText && !textContent())
    throw OdError(eIllegalEntityType);
  filer->writeInt32(OdInt32(leaderRoots.length()));
  for (const MLeaderRoot& root : leaderRoots)
    writeRoot(filer, after2007, root);
  filer->writeDouble(overallScale);
  filer->writePoint3d(contentBasePoint);
  filer->writeDouble(textHeight);
  filer->writeDouble(arrowSize);
  filer->writeDouble(landingGap);
  filer->writeInt16(textLeftAttachment);
  filer->writeInt16(textRightAttachment);
  filer->writeInt16(textAlignmentType);
  filer->writeInt16(blockConnectionType);
  filer->writeBool(hasText);
  if (hasText) {
    writeText(filer, *textContent());
  } else {
    // The block flag is written only in this branch, matching the reader, which looks for it only
    // after a false text flag. A null block leaves just the flag.
    const MLContent_Block* block = blockContent();
    filer->writeBool(block != nullptr);
    if (block)
      writeBlock(filer, *block);
  }
  filer->writePoint3d(planeOrigin);
  filer->writeVector3d(planeXAxis);
  filer->writeVector3d(planeYAxis);
  filer->writeBool(planeNormalReversed);
  if (after2007) {
    filer->writeInt16(textTopAttachment);
    filer->writeInt16(textBottomAttachment);
  }
}

// With noMarkers set, the opening 300 and the closing 301 are left out and the rest is unchanged.
// The reader must be called with the same setting, because without markers it expects the end of
// the subclass data to end the context.
void OdDbMLeaderAnnotContextImpl::writeDxfFields(OdDbDxfFiler* filer, bool noMarkers) const {
  const bool after2007 = int(filer->dwgVersion()) > k2007;
  if (!noMarkers)
    filer->writeString(300, OdString(kContextOpen));
  // This has to remain the first group after the opening: the reader accepts a context that lacks
  // the 300 marker by finding code 40 in its place.
  filer->writeDouble(40, overallScale);
  filer->writePoint3d(10, contentBasePoint);
  filer->writeDouble(41, textHeight);
  filer->writeDouble(140, arrowSize);
  filer->writeDouble(145, landingGap);
  filer->writeInt16(174, textLeftAttachment);
  filer->writeInt16(175, textRightAttachment);
  filer->writeInt16(176, textAlignmentType);
  filer->writeInt16(177, blockConnectionType);
  const MLContent_Text* text = textContent();
  filer->writeBool(290, text != nullptr);
  if (text)
    writeTextGroups(filer, *text);
  const MLContent_Block* block = blockContent();
  // Written even when there is no block, because this group is what ends the text for readDxfText.
  // Without it the plane and the leaders after the text would be swallowed as text groups.
  filer->writeBool(296, block != nullptr);
  if (block)
    writeBlockGroups(filer, *block);
  filer->writePoint3d(110, planeOrigin);
  filer->writeVector3d(111, planeXAxis);
  filer->writeVector3d(112, planeYAxis);
  filer->writeBool(297, planeNormalReversed);
  for (const MLeaderRoot& root : leaderRoots)
    writeRootGroups(filer, after2007, root);
  if (after2007) {
    filer->writeInt16(272, textBottomAttachment);
    filer->writeInt16(273, textTopAttachment);
  }
  if (!noMarkers)
    filer->writeString(301, OdString(kClose));
}

// Called once group 290 has said that there is text. It reads up to the block flag 296, in
// whatever order the groups come, and skips codes it does not know. A field whose group is absent
// keeps the value it had.
void OdDbMLeaderAnnotContextImpl::readDxfText(OdDbDxfFiler* filer, MLContent_Text& text) {
  text.columnSizes.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    // The flag belongs to the context, so it is handed back unread. The loop in readDxfFields then
    // meets 296 as its next item and decides whether a block follows.
    case 296:
      filer->pushBackItem();
      return;
    case 304:
      filer->readString(text.text);
      break;
    case 11:
      filer->readVector3d(text.normal);
      break;
    case 340:
      text.textStyleId = filer->readObjectId();
      break;
    case 12:
      filer->readPoint3d(text.location);
      break;
    case 13:
      filer->readVector3d(text.direction);
      break;
    case 42:
      text.rotation = filer->readDouble();
      break;
    case 43:
      text.width = filer->readDouble();
      break;
    case 44:
      text.height = filer->readDouble();
      break;
    case 45:
      text.lineSpacingFactor = filer->readDouble();
      break;
    case 170:
      text.lineSpacingStyle = filer->readInt16();
      break;
    case 90:
      text.color = packedIn(filer);
      break;
    case 171:
      text.attachment = filer->readInt16();
      break;
    case 172:
      text.flowDirection = filer->readInt16();
      break;
    case 91:
      text.backgroundColor = packedIn(filer);
      break;
    case 141:
      text.backgroundScaleFactor = filer->readDouble();
      break;
    case 92:
      text.backgroundTransparency = OdUInt32(filer->readInt32());
      break;
    case 291:
      text.backgroundColorOn = filer->readBool();
      break;
    case 292:
      text.backgroundFillOn = filer->readBool();
      break;
    case 173:
      text.columnType = filer->readInt16();
      break;
    case 293:
      text.useAutoHeight = filer->readBool();
      break;
    case 142:
      text.columnWidth = filer->readDouble();
      break;
    case 143:
      text.columnGutter = filer->readDouble();
      break;
    case 294:
      text.columnFlowReversed = filer->readBool();
      break;
    case 144:
      text.columnSizes.append(filer->readDouble());
      break;
    case 295:
      text.wordBreak = filer->readBool();
      break;
    default:
      break;
    }
  }
}

// Nothing marks the end of a block in DXF, so the loop counts groups: 341, 14, 15, 16, 46 and 93
// make six, and sixteen of 47 bring it to 22. Unknown codes count too, and the end of the subclass
// data stops it early.
void OdDbMLeaderAnnotContextImpl::readDxfBlock(OdDbDxfFiler* filer, MLContent_Block& block) {
  int read = 0;
  int matrixValues = 0;
  while (read < 22 && !filer->atSubclassDataEnd()) {
    ++read;
    switch (filer->nextItem()) {
    case 341:
      block.blockRecordId = filer->readObjectId();
      break;
    case 14:
      filer->readVector3d(block.normal);
      break;
    case 15:
      filer->readPoint3d(block.location);
      break;
    case 16: {
      OdGePoint3d scale;
      filer->readPoint3d(scale);
      block.scale[0] = scale.x;
      block.scale[1] = scale.y;
      block.scale[2] = scale.z;
      break;
    }
    case 46:
      block.rotation = filer->readDouble();
      break;
    case 93:
      block.color = packedIn(filer);
      break;
    case 47: {
      const double value = filer->readDouble();
      // The values arrive row by row: the seventh has matrixValues 6 and goes to row 6 / 4 = 1,
      // column 6 % 4 = 2. The limit of 22 groups alone would let more than sixteen groups 47
      // through, and the test keeps those out of the 4 by 4 matrix.
      if (matrixValues < 16) {
        block.transformation.entry[matrixValues / 4][matrixValues % 4] = value;
        ++matrixValues;
      }
      break;
    }
    default:
      break;
    }
  }
}

OdResult OdDbMLeaderAnnotContextImpl::readDxfFields(OdDbDxfFiler* filer, bool noMarkers) {
  // Only the leaders and the content are reset. The scale, attachments and plane keep their
  // present values when their groups are missing.
  leaderRoots.clear();
  content.reset();
  hasText = false;
  hasBlock = false;
  contentKind = 0;
  if (!noMarkers) {
    if (filer->atSubclassDataEnd())
      return eOk;
    // A context opens with 300 or, lacking the marker, directly with its scale in group 40. The 40
    // is pushed back because the main loop has to read its value; any other first code makes the
    // record invalid.
    const int first = filer->nextItem();
    if (first == 300) {
      OdString ignored;
      filer->readString(ignored);
    } else if (first == 40) {
      filer->pushBackItem();
    } else {
      return eInvalidInput;
    }
  }
  // 1 context level, 2 in a leader, 3 in a line, 4 after a line, 5 after a leader.
  int state = 1;
  // Both pointers aim into arrays that grow, so each is taken again after an append. States 2 and
  // above imply a valid root and state 3 a valid line, which is why the branches below use them
  // without a test.
  MLeaderRoot* root = nullptr;
  MLeaderLine* line = nullptr;
  // The same code means different things by level: 40 is the overall scale in state 1, the landing
  // distance in state 2 and the arrow size in state 3. A context with one leader of one line
  // passes through 1, 2, 3, 4 and 5, moved on by groups 302, 304, 305 and 303, until 301 ends it.
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 302:
      if (isMarker(filer, kLeaderOpen)) {
        leaderRoots.append(MLeaderRoot());
        root = &leaderRoots.last();
        // The old line belongs to an earlier root, whose storage the append may have moved.
        line = nullptr;
        state = 2;
      }
      continue;
    case 304:
      // A line needs a leader to belong to, so at context level the code is left to the switch
      // below, which ignores it. The text content, which also uses 304, has by then been consumed
      // by readDxfText.
      if (state >= 2) {
        if (isMarker(filer, kLineOpen)) {
          MLeaderLine added;
          added.leaderIndex = root->leaderIndex;
          // The writer leaves the colour out when it is by layer; a record of 2007 or older
          // holds none, and its lines read as a DWG record of the release reads them.
          if (int(filer->dwgVersion()) > k2007)
            added.color = oddbMLeaderColor(OdCmColor::ColorMethod::kByLayer);
          root->leaderLines.append(added);
          line = &root->leaderLines.last();
          state = 3;
        }
        continue;
      }
      break;
    case 305:
      if (state == 3 && isMarker(filer, kClose))
        state = 4;
      continue;
    case 303:
      // State 2 is accepted besides 4 because a leader without lines goes straight from its own
      // fields to its closing marker.
      if ((state == 2 || state == 4) && isMarker(filer, kClose))
        state = 5;
      continue;
    case 301:
      // Returning here, and not at the end of the data, leaves the entity's own groups unread for
      // OdDbMLeaderImpl::readDxf. They reuse codes such as 340, 90 and 170, so reading on would
      // put them into the context.
      if ((state == 1 || state == 5) && isMarker(filer, kClose))
        return eOk;
      continue;
    default:
      break;
    }
    if (state == 1) {
      switch (code) {
      case 40:
        overallScale = filer->readDouble();
        break;
      case 10:
        filer->readPoint3d(contentBasePoint);
        break;
      case 41:
        textHeight = filer->readDouble();
        break;
      case 140:
        arrowSize = filer->readDouble();
        break;
      case 145:
        landingGap = filer->readDouble();
        break;
      case 174:
        textLeftAttachment = filer->readInt16();
        break;
      case 175:
        textRightAttachment = filer->readInt16();
        break;
      case 176:
        textAlignmentType = filer->readInt16();
        break;
      case 177:
        blockConnectionType = filer->readInt16();
        break;
      case 290:
        if (filer->readBool())
          readDxfText(filer, *static_cast<MLContent_Text*>(setContent(2)));
        break;
      case 296:
        if (filer->readBool())
          readDxfBlock(filer, *static_cast<MLContent_Block*>(setContent(1)));
        break;
      case 110:
        filer->readPoint3d(planeOrigin);
        break;
      case 111:
        filer->readVector3d(planeXAxis);
        break;
      case 112:
        filer->readVector3d(planeYAxis);
        break;
      case 297:
        planeNormalReversed = filer->readBool();
        break;
      // Reached when the context has no leaders and the state is still 1. After a leader has
      // closed, the same two groups are taken by the last branches of the loop.
      case 272:
        textBottomAttachment = filer->readInt16();
        break;
      case 273:
        textTopAttachment = filer->readInt16();
        break;
      default:
        break;
      }
    } else if (state == 2) {
      switch (code) {
      case 290:
        root->lastLeaderLinePointSet = filer->readBool();
        break;
      case 291:
        root->doglegVectorSet = filer->readBool();
        break;
      case 10:
        filer->readPoint3d(root->connectionPoint);
        break;
      case 11:
        filer->readVector3d(root->direction);
        break;
      case 90:
        root->leaderIndex = filer->readInt32();
        break;
      case 40:
        root->landingDistance = filer->readDouble();
        break;
      case 271:
        root->attachmentDirection = filer->readInt16();
        break;
      default:
        break;
      }
    } else if (state == 3) {
      switch (code) {
      case 10: {
        OdGePoint3d vertex;
        filer->readPoint3d(vertex);
        line->vertices.append(vertex);
        break;
      }
      case 91:
        line->leaderLineIndex = filer->readInt32();
        break;
      case 92:
        line->color = packedIn(filer);
        break;
      case 93:
        line->overrideFlags = OdUInt32(filer->readInt32());
        break;
      case 170:
        line->leaderLineType = filer->readInt16();
        break;
      case 171:
        line->lineWeight = filer->readInt16();
        break;
      case 40:
        line->arrowSize = filer->readDouble();
        break;
      case 340:
        line->lineTypeId = filer->readObjectId();
        break;
      case 341:
        line->arrowheadId = filer->readObjectId();
        break;
      default:
        break;
      }
    } else if (state == 4) {
      // Between the lines of a leader and its closing marker the writer places just the attachment
      // direction, so other codes are passed over here.
      if (code == 271)
        root->attachmentDirection = filer->readInt16();
    } else if (code == 272) {
      textBottomAttachment = filer->readInt16();
    } else if (code == 273) {
      textTopAttachment = filer->readInt16();
    }
  }
  // The normal way out for a context without markers, which has no 301 to stop at.
  return eOk;
}

// --- Entity ---

void OdDbMLeaderImpl::readDwg(OdDbDwgFiler* filer) {
  const int version = int(filer->dwgVersion());
  // Both lists are emptied up front. The labels are appended, and the arrowheads are not read at
  // all for releases after 2007, so old entries would otherwise remain.
  blockLabels.clear();
  arrowheads.clear();
  if (version > k2007)
    classVersion = filer->readInt16();
  // The context lies inside the entity's record, between the class version and the style, and
  // takes the release from the same filer. It must consume exactly its own fields for the style id
  // to be found.
  context.readDwgFields(filer);
  styleId = filer->readHardPointerId();
  overrideFlags = OdUInt32(filer->readInt32());
  leaderLineType = filer->readInt16();
  leaderLineColor.dwgInColor(filer);
  leaderLineTypeId = filer->readHardPointerId();
  leaderLineWeight = filer->readInt32();
  enableLanding = filer->readBool();
  enableDogleg = filer->readBool();
  doglegLength = filer->readDouble();
  arrowheadId = filer->readHardPointerId();
  arrowheadSize = filer->readDouble();
  contentType = OdUInt16(filer->readInt16());
  textStyleId = filer->readHardPointerId();
  // The record holds the attachments and the block connection twice, once in the context and once
  // here. Both go to the same members, so the entity's copy, read later, wins: 1 in the context
  // and 6 here leave 6. The writer stores the same value in both places.
  context.textLeftAttachment = filer->readInt16();
  context.textRightAttachment = filer->readInt16();
  textAngleType = filer->readInt16();
  context.blockConnectionType = filer->readInt16();
  textColor.dwgInColor(filer);
  enableFrameText = filer->readBool();
  blockContentId = filer->readHardPointerId();
  blockColor.dwgInColor(filer);
  for (double& factor : blockScale)
    factor = filer->readDouble();
  blockRotation = filer->readDouble();
  blockContentConnection = filer->readInt16();
  enableAnnotationScale = filer->readBool();
  // Up to code 27 arrowhead overrides are a list of the entity. Later releases store an arrowhead
  // with each leader line instead, which readLine takes in.
  if (version <= k2007) {
    // One bit is the least for an entry, since the flag is all that is sure to lie in the data
    // part; the id is a handle.
    const OdUInt32 count = countIn(filer, 1);
    arrowheads.resize(count);
    for (MLeaderArrowheadEntry& entry : arrowheads) {
      entry.isDefault = filer->readBool();
      entry.arrowheadId = filer->readHardPointerId();
    }
  }
  const OdUInt32 labels = countIn(filer, kLabelBits);
  for (OdUInt32 i = 0; i < labels; ++i) {
    MLeaderBlockLabel label;
    label.attributeDefinitionId = filer->readSoftPointerId();
    label.text = filer->readString();
    label.uiIndex = filer->readInt16();
    label.width = filer->readDouble();
    blockLabels.append(label);
  }
  textDirectionNegative = filer->readBool();
  textAlignInIPE = filer->readInt16();
  justification = filer->readInt16();
  scaleFactor = filer->readDouble();
  // The top and bottom attachments also repeat what the context has already read, and again the
  // later copy stands.
  if (version > k2007) {
    textAttachmentDirection = filer->readInt16();
    context.textTopAttachment = filer->readInt16();
    context.textBottomAttachment = filer->readInt16();
  }
  if (version >= k2013)
    extendLeaderToText = filer->readBool();
}

// Mirror of readDwg, with the same release tests at the same places. A change to one condition
// without the other would misalign the rest of the record. An OdError thrown by the context passes
// through and leaves the record partly written.
void OdDbMLeaderImpl::writeDwg(OdDbDwgFiler* filer) const {
  const int version = int(filer->dwgVersion());
  if (version > k2007)
    filer->writeInt16(classVersion);
  context.writeDwgFields(filer);
  filer->writeHardPointerId(styleId);
  filer->writeInt32(OdInt32(overrideFlags));
  filer->writeInt16(leaderLineType);
  leaderLineColor.dwgOutColor(filer);
  filer->writeHardPointerId(leaderLineTypeId);
  filer->writeInt32(leaderLineWeight);
  filer->writeBool(enableLanding);
  filer->writeBool(enableDogleg);
  filer->writeDouble(doglegLength);
  filer->writeHardPointerId(arrowheadId);
  filer->writeDouble(arrowheadSize);
  filer->writeInt16(OdInt16(contentType));
  filer->writeHardPointerId(textStyleId);
  filer->writeInt16(context.textLeftAttachment);
  filer->writeInt16(context.textRightAttachment);
  filer->writeInt16(textAngleType);
  filer->writeInt16(context.blockConnectionType);
  textColor.dwgOutColor(filer);
  filer->writeBool(enableFrameText);
  filer->writeHardPointerId(blockContentId);
  blockColor.dwgOutColor(filer);
  for (const double factor : blockScale)
    filer->writeDouble(factor);
  filer->writeDouble(blockRotation);
  filer->writeInt16(blockContentConnection);
  filer->writeBool(enableAnnotationScale);
  // The list is not stored for later releases, so arrowheads held by the entity do not reach such
  // a DWG record. writeDxf has no such condition and writes them for each release.
  if (version <= k2007) {
    filer->writeInt32(OdInt32(arrowheads.length()));
    for (const MLeaderArrowheadEntry& entry : arrowheads) {
      filer->writeBool(entry.isDefault);
      filer->writeHardPointerId(entry.arrowheadId);
    }
  }
  filer->writeInt32(OdInt32(blockLabels.length()));
  for (const MLeaderBlockLabel& label : blockLabels) {
    filer->writeSoftPointerId(label.attributeDefinitionId);
    filer->writeString(label.text);
    filer->writeInt16(label.uiIndex);
    filer->writeDouble(label.width);
  }
  filer->writeBool(textDirectionNegative);
  filer->writeInt16(textAlignInIPE);
  filer->writeInt16(justification);
  filer->writeDouble(scaleFactor);
  if (version > k2007) {
    filer->writeInt16(textAttachmentDirection);
    filer->writeInt16(context.textTopAttachment);
    filer->writeInt16(context.textBottomAttachment);
  }
  if (version >= k2013)
    filer->writeBool(extendLeaderToText);
}

// Groups at their default are left out only for the arrowhead id, the arrowhead size and the block
// id, and then only if the filer does not ask for defaults. The rest go out each time, apart from
// those tied to a release.
void OdDbMLeaderImpl::writeDxf(OdDbDxfFiler* filer) const {
  const int version = int(filer->dwgVersion());
  const bool all = filer->includesDefaultValues();
  if (version > k2007)
    filer->writeInt16(270, classVersion);
  // The markers are requested here and expected by readDxf. The closing 301 is what separates the
  // context's groups from the entity's, which use many of the same codes.
  context.writeDxfFields(filer, false);
  filer->writeObjectId(340, styleId);
  filer->writeInt32(90, OdInt32(overrideFlags));
  filer->writeInt16(170, leaderLineType);
  filer->writeInt32(91, packedColor(leaderLineColor));
  filer->writeObjectId(341, leaderLineTypeId);
  filer->writeInt16(171, OdInt16(leaderLineWeight));
  filer->writeBool(290, enableLanding);
  filer->writeBool(291, enableDogleg);
  filer->writeDouble(41, doglegLength);
  if (all || !arrowheadId.isNull())
    filer->writeObjectId(342, arrowheadId);
  if (all || arrowheadSize != 0.0)
    filer->writeDouble(42, arrowheadSize);
  filer->writeUInt16(172, contentType);
  filer->writeObjectId(343, textStyleId);
  filer->writeInt16(173, context.textLeftAttachment);
  // Codes 90 to 99 carry 32-bit integers in DXF, so this attachment is widened, unlike the left
  // one in group 173. The reader narrows it back to 16 bits.
  filer->writeInt32(95, context.textRightAttachment);
  filer->writeInt16(174, textAngleType);
  filer->writeInt16(175, context.blockConnectionType);
  filer->writeInt32(92, packedColor(textColor));
  filer->writeBool(292, enableFrameText);
  if (all || !blockContentId.isNull())
    filer->writeObjectId(344, blockContentId);
  filer->writeInt32(93, packedColor(blockColor));
  filer->writeScale3d(10, OdGeScale3d(blockScale[0], blockScale[1], blockScale[2]));
  filer->writeDouble(43, blockRotation);
  filer->writeInt16(176, blockContentConnection);
  filer->writeBool(293, enableAnnotationScale);
  for (const MLeaderArrowheadEntry& entry : arrowheads) {
    // The flag has to precede the id: the reader starts a new entry at 94 and puts the id of 345
    // into the entry started last.
    filer->writeBool(94, entry.isDefault);
    filer->writeObjectId(345, entry.arrowheadId);
  }
  for (const MLeaderBlockLabel& label : blockLabels) {
    // The definition id opens a label and the other three groups must all follow, since the reader
    // collects three before it returns to the entity's groups. Here 302 holds the label's text;
    // inside the context the same code opens a leader.
    filer->writeObjectId(330, label.attributeDefinitionId);
    filer->writeInt16(177, label.uiIndex);
    filer->writeDouble(44, label.width);
    filer->writeString(302, label.text);
  }
  filer->writeBool(294, textDirectionNegative);
  filer->writeInt16(178, textAlignInIPE);
  filer->writeInt16(179, justification);
  filer->writeDouble(45, scaleFactor);
  if (version > k2007) {
    filer->writeInt16(271, textAttachmentDirection);
    filer->writeInt16(272, context.textBottomAttachment);
    filer->writeInt16(273, context.textTopAttachment);
  }
  if (version >= k2013)
    filer->writeBool(295, extendLeaderToText);
}

// The class version and the context have fixed places at the front, whereas the groups after them
// are accepted in whatever order they come. Unknown codes are skipped, and a member whose group is
// missing mostly keeps its value; the arrowhead size and the two lists are reset.
OdResult OdDbMLeaderImpl::readDxf(OdDbDxfFiler* filer) {
  const int version = int(filer->dwgVersion());
  if (version > k2007) {
    // For releases after 2007 the class version must be the very first group. Any other code fails
    // the read before a member has changed.
    if (filer->nextItem() != 270)
      return eInvalidInput;
    classVersion = filer->readInt16();
  }
  // This stops just past the context's closing marker, so the loop below starts on the entity's
  // own groups. An invalid opening of the context is passed on as the result.
  if (const OdResult result = context.readDxfFields(filer, false); result != eOk)
    return result;
  // The writer leaves the arrowhead size out when it is 0.
  arrowheadSize = 0.0;
  arrowheads.clear();
  blockLabels.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 340:
      styleId = filer->readObjectId();
      break;
    case 90:
      overrideFlags = OdUInt32(filer->readInt32());
      break;
    case 170:
      leaderLineType = filer->readInt16();
      break;
    case 91:
      leaderLineColor = packedIn(filer);
      break;
    case 341:
      leaderLineTypeId = filer->readObjectId();
      break;
    case 171:
      leaderLineWeight = filer->readInt16();
      break;
    case 290:
      enableLanding = filer->readBool();
      break;
    case 291:
      enableDogleg = filer->readBool();
      break;
    case 41:
      doglegLength = filer->readDouble();
      break;
    case 342:
      arrowheadId = filer->readObjectId();
      break;
    case 42:
      arrowheadSize = filer->readDouble();
      break;
    case 172:
      contentType = filer->readUInt16();
      break;
    case 343:
      textStyleId = filer->readObjectId();
      break;
    case 173:
      context.textLeftAttachment = filer->readInt16();
      break;
    case 95:
      context.textRightAttachment = OdInt16(filer->readInt32());
      break;
    case 174:
      textAngleType = filer->readInt16();
      break;
    case 175:
      context.blockConnectionType = filer->readInt16();
      break;
    case 92:
      textColor = packedIn(filer);
      break;
    case 292:
      enableFrameText = filer->readBool();
      break;
    case 344:
      blockContentId = filer->readObjectId();
      break;
    case 93:
      blockColor = packedIn(filer);
      break;
    case 10: {
      OdGeScale3d scale;
      filer->readScale3d(scale);
      blockScale[0] = scale.sx;
      blockScale[1] = scale.sy;
      blockScale[2] = scale.sz;
      break;
    }
    case 43:
      blockRotation = filer->readDouble();
      break;
    case 176:
      blockContentConnection = filer->readInt16();
      break;
    case 293:
      enableAnnotationScale = filer->readBool();
      break;
    case 94: {
      MLeaderArrowheadEntry entry;
      entry.isDefault = filer->readBool();
      arrowheads.append(entry);
      break;
    }
    case 345: {
      const OdDbObjectId id = filer->readObjectId();
      // An id with no flag before it has no entry to go to and is dropped.
      if (!arrowheads.isEmpty())
        arrowheads.last().arrowheadId = id;
      break;
    }
    case 330: {
      MLeaderBlockLabel label;
      label.attributeDefinitionId = filer->readObjectId();
      int found = 0;
      // Width, index and text may come in a different order, and the label is complete once three
      // such groups have been counted. Reading them in this inner loop keeps them from the outer
      // switch. If the data ends first, the label is still added with what was found.
      while (found < 3 && !filer->atSubclassDataEnd()) {
        switch (filer->nextItem()) {
        case 44:
          label.width = filer->readDouble();
          ++found;
          break;
        case 177:
          label.uiIndex = filer->readInt16();
          ++found;
          break;
        case 302:
          filer->readString(label.text);
          ++found;
          break;
        default:
          break;
        }
      }
      blockLabels.append(label);
      break;
    }
    case 294:
      textDirectionNegative = filer->readBool();
      break;
    case 178:
      textAlignInIPE = filer->readInt16();
      break;
    case 179:
      justification = filer->readInt16();
      break;
    case 45:
      scaleFactor = filer->readDouble();
      break;
    case 271:
      textAttachmentDirection = filer->readInt16();
      break;
    case 272:
      context.textBottomAttachment = filer->readInt16();
      break;
    case 273:
      context.textTopAttachment = filer->readInt16();
      break;
    case 295:
      extendLeaderToText = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

// The base class writes its part first, and readDwgFields relies on that order. The entity must be
// open for read before its data is taken.
void OdDbMLeader::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbMLeaderImpl* impl = static_cast<const OdDbMLeaderImpl*>(requireOpenForRead());
  OdDbEntity::writeDwgFields(filer);
  impl->writeDwg(filer);
}

OdResult OdDbMLeader::readDwgFields(OdDbDwgFiler* filer) {
  // A failure of the base class ends the read before any multileader field is touched, as the
  // stream would not stand at the start of those fields.
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  static_cast<OdDbMLeaderImpl*>(m_pImpl)->readDwg(filer);
  return eOk;
}

void OdDbMLeader::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbMLeaderImpl* impl = static_cast<const OdDbMLeaderImpl*>(requireOpenForRead());
  OdDbEntity::writeDxfFields(filer);
  // The marker has to stand between the groups of the base class and those of the multileader,
  // because that is where readDxfFields looks for it.
  filer->writeSubclassMarker(OdString(kSubclass));
  impl->writeDxf(filer);
}

OdResult OdDbMLeader::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Without the marker the multileader keeps its present values and the read still counts as
  // successful. Errors from here on come from readDxf, for a wrong first group or a wrong opening
  // of the context.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  return static_cast<OdDbMLeaderImpl*>(m_pImpl)->readDxf(filer);
}
