// MText round trip through older releases: the blocks of "ACAD" extended data and the contents
// xrecords that a save to an older release leaves, read back after loading (and after the save,
// to undo the conversion in memory), and the MText audit.

#include "database/entities/text/OdDbMTextRoundTrip.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"

#include <cmath>

namespace {

// Largest difference at which a stored checksum still counts as equal to one computed again. A
// match means the contents are still those the checksum was taken of; otherwise the record's text
// is not put back.
constexpr double kChecksumTolerance = 1e-10;
const OdChar kApplication[] = u"ACAD";
const OdChar kTextField[] = u"TEXT";
// Three entry names for the same kind of contents record; composeForLoad tries them in this order
// and stops at the first one found.
const OdChar kRecord2013[] = u"ACAD_MTEXT_2013_RT";
const OdChar kRecord2008[] = u"ACAD_MTEXT_2008_RT";
const OdChar kRecordOld[] = u"ACAD_MTEXT_RT";
const OdChar kStrikeRecord[] = u"ACAD_MTEXT_STRIKE_RT";

// Each block is bracketed by a pair of these strings in group 1000. Writers and readers share the
// constants, so a changed spelling would leave blocks in existing drawings unrecognised.
const OdChar kLineSpacingBegin[] = u"MTEXTBEGIN";
const OdChar kLineSpacingEnd[] = u"MTEXTEND";
const OdChar kBackgroundBegin[] = u"ACAD_MTEXT_BBRT";
const OdChar kBackgroundEnd[] = u"ACAD_MTEXT_BERT";
const OdChar kDefinedHeightBegin[] = u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN";
const OdChar kDefinedHeightEnd[] = u"ACAD_MTEXT_DEFINED_HEIGHT_END";
const OdChar kColumnInfoBegin[] = u"ACAD_MTEXT_COLUMN_INFO_BEGIN";
const OdChar kColumnInfoEnd[] = u"ACAD_MTEXT_COLUMN_INFO_END";
const OdChar kColumnsBegin[] = u"ACAD_MTEXT_COLUMNS_BEGIN";
const OdChar kColumnsEnd[] = u"ACAD_MTEXT_COLUMNS_END";

// Appends at the end of the chain being built; a null chain starts with 1001 "ACAD".
OdResBufChain chainEnd(OdResBufPtr& chain) {
  // Several block writers can be called in turn with the same pointer: the first call creates the
  // application item as the head, the later ones find a chain and add behind it.
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(1001, OdString(kApplication));
  OdResBufChain out;
  out.add(chain);
  return out;
}

void appendMarker(OdResBufChain& out, const OdChar* marker) {
  out.addString(1000, OdString(marker));
}

// A value is filed as two items, its key in group 1070 and then the value in the group of its own
// type. Keys count within one block: 46 is the scale factor in the background block but the height
// in the defined height block.
void appendKey(OdResBufChain& out, OdInt16 key) {
  out.addInt16(1070, key);
}

// The group code is tested before the string is read, so items of other types, and a null item,
// simply give false.
bool isMarker(const OdResBuf* item, const OdChar* marker) {
  return item && item->groupCode() == 1000 && item->getString() == marker;
}

// Moves past the begin marker and, without `apply`, on to the item after the end marker.
// Returns false when the reader is to skip the block (no apply).
bool startBlock(OdResBufPtr& cursor, const OdChar* endMarker, bool apply) {
  // The caller hands over a cursor that stands on the begin marker. With `apply` it now stands on
  // the first key, or on the end marker of an empty block.
  cursor = cursor->next();
  if (apply)
    return true;
  // Skipping looks for the end marker alone and interprets no keys, so it also gets past a block
  // whose items are malformed. If the end marker is missing, the cursor ends up null.
  while (cursor && !isMarker(cursor.get(), endMarker))
    cursor = cursor->next();
  if (cursor)
    cursor = cursor->next();
  return false;
}

// The key under the cursor (a 1070 item, else OdError 68); the cursor moves to its value, which
// must exist (else OdError 68).
OdInt16 readKey(OdResBufPtr& cursor) {
  if (cursor->groupCode() != 1070)
    throw OdError(eInvalidResBuf);
  const OdInt16 key = cursor->getInt16();
  // The cursor stays on the value. The increment of the reader's loop then steps from the value to
  // the next key, so a reader must not move past the value itself.
  cursor = cursor->next();
  if (cursor.isNull())
    throw OdError(eInvalidResBuf);
  return key;
}

// The record chain's contents pieces: one group 1 below 250 characters, else the iterator's
// pieces.
void appendContentsPieces(OdResBufChain& out, const OdString& contents, OdInt32 codePage) {
  // A text of 249 characters becomes one item and one of 250 goes through the iterator; empty
  // contents still give one empty item. The pieces must stay in order, because the record reader
  // joins all group 1 strings as they come.
  if (contents.length() < 250) {
    out.addString(1, contents);
    return;
  }
  OdTextIterator iterator(contents.wideChars(), contents.length(), false, codePage, nullptr,
                          nullptr);
  OdString piece;
  for (int code = iterator.nextChunk(250, piece); code != 0;
       code = iterator.nextChunk(250, piece)) {
    out.addString(1, piece);
    // Code 1 ends the loop after its piece has been added, whereas code 0 ends it with nothing to
    // add.
    if (code == 1)
      break;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Block writers

void oddbMTextWriteLineSpacingBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain) {
  OdResBufChain out = chainEnd(chain);
  appendMarker(out, kLineSpacingBegin);
  // Style 1 and factor 1.0 are left out, and the reader leaves a property alone when its key is
  // absent. Style 2 with factor 1.5 is filed as the begin marker, 73, 2, 44, 1.5 and the end
  // marker; with both defaults just the two markers remain.
  if (impl->m_lineSpacingStyle != 1) {
    appendKey(out, 73);
    out.addInt16(1070, impl->m_lineSpacingStyle);
  }
  if (impl->m_lineSpacingFactor != 1.0) {
    appendKey(out, 44);
    out.addDouble(1040, impl->m_lineSpacingFactor);
  }
  appendMarker(out, kLineSpacingEnd);
}

void oddbMTextWriteBackgroundBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain) {
  const OdMTextBackgroundSettings& background = impl->m_background;
  OdResBufChain out = chainEnd(chain);
  appendMarker(out, kBackgroundBegin);
  appendKey(out, 91);
  out.addInt32(1071, OdInt32(background.m_flags));
  appendKey(out, 46);
  out.addDouble(1040, background.m_scaleFactor);
  appendKey(out, 64);
  // The colour word goes through a signed 32-bit item. A word with the top bit set is filed as a
  // negative number, and the reader's cast back to unsigned restores the same bits.
  out.addInt32(1071, OdInt32(background.m_fillColor.color()));
  appendKey(out, 65);
  // The colour name and the book name travel as separate strings next to the colour word; the
  // reader gathers both and sets them together at the end marker.
  out.addString(1000, background.m_fillColor.colorName());
  appendKey(out, 66);
  out.addString(1000, background.m_fillColor.bookName());
  appendKey(out, 442);
  out.addInt32(1071, OdInt32(background.m_transparency));
  appendMarker(out, kBackgroundEnd);
}

void oddbMTextWriteDefinedHeightBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain) {
  OdResBufChain out = chainEnd(chain);
  appendMarker(out, kDefinedHeightBegin);
  appendKey(out, 46);
  out.addDouble(1040, impl->m_definedHeight);
  appendMarker(out, kDefinedHeightEnd);
}

void oddbMTextWriteColumnInfoBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain) {
  const OdMTextColumnSettings& columns = impl->m_columns;
  OdResBufChain out = chainEnd(chain);
  appendMarker(out, kColumnInfoBegin);
  appendKey(out, 75);
  out.addInt16(1070, OdInt16(columns.m_columnType));
  appendKey(out, 79);
  out.addInt16(1070, columns.m_autoHeight ? 1 : 0);
  appendKey(out, 76);
  out.addInt16(1070, OdInt16(columns.m_columnCount));
  appendKey(out, 78);
  out.addInt16(1070, columns.m_flowReversed ? 1 : 0);
  appendKey(out, 48);
  out.addDouble(1040, columns.m_columnWidth);
  appendKey(out, 49);
  out.addDouble(1040, columns.m_gutter);
  // Individual heights are filed just for a text with columns whose height is not automatic. The
  // count comes first and the heights follow without keys of their own: heights 10, 8 and 5 become
  // 50, 3, 10, 8, 5. The count must equal the number of 1040 items, since the reader consumes
  // exactly that many.
  const OdInt16 count = OdInt16(columns.m_columnHeights.length());
  if (columns.m_columnType != 0 && !columns.m_autoHeight && count != 0) {
    appendKey(out, 50);
    out.addInt16(1070, count);
    for (OdInt16 i = 0; i < count; ++i)
      out.addDouble(1040, columns.m_columnHeights[i]);
  }
  appendMarker(out, kColumnInfoEnd);
}

void oddbMTextWriteColumnsBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain) {
  OdResBufChain out = chainEnd(chain);
  appendMarker(out, kColumnsBegin);
  appendKey(out, 47);
  // The count includes this text as the first column, hence the added one: two linked texts give
  // 3, followed by two handles.
  out.addInt16(1070, OdInt16(impl->m_columnTextIds.length() + 1));
  for (const OdDbObjectId& id : impl->m_columnTextIds) {
    OdResBufPtr handle = OdResBuf::newRb(1005);
    // The other columns are named by handle, which the reader looks up in the database to get the
    // object ids back.
    handle->setHandle(id.getHandle());
    out.add(handle);
  }
  appendMarker(out, kColumnsEnd);
}

// ---------------------------------------------------------------------------------------------
// Block readers

void oddbMTextReadLineSpacingBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply) {
  if (!startBlock(cursor, kLineSpacingEnd, apply))
    return;
  // Each turn starts on a key or on the end marker; readKey moves on to the value and the loop
  // increment to the next key. An item that is neither throws, and composeForLoad then skips the
  // block and resets its properties. Unknown keys are passed over together with their values.
  for (; cursor; cursor = cursor->next()) {
    if (isMarker(cursor.get(), kLineSpacingEnd)) {
      cursor = cursor->next();
      return;
    }
    switch (readKey(cursor)) {
    case 44:
      impl->m_lineSpacingFactor = cursor->getDouble();
      break;
    case 73:
      impl->m_lineSpacingStyle = cursor->getInt16();
      break;
    // Key 74 is accepted, but its value is not kept.
    case 74:
      cursor->getInt16();
      break;
    default:
      break;
    }
  }
}

void oddbMTextReadBackgroundBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply) {
  if (!startBlock(cursor, kBackgroundEnd, apply))
    return;
  OdMTextBackgroundSettings& background = impl->m_background;
  // Both names are held back until the end marker because setNames takes them as a pair. Their
  // keys may therefore come in any order, also before the colour word of key 64.
  OdString colorName;
  OdString bookName;
  for (; cursor; cursor = cursor->next()) {
    if (isMarker(cursor.get(), kBackgroundEnd)) {
      background.m_fillColor.setNames(colorName, bookName);
      cursor = cursor->next();
      return;
    }
    switch (readKey(cursor)) {
    case 46:
      background.m_scaleFactor = cursor->getDouble();
      break;
    case 64:
      background.m_fillColor.setColor(OdUInt32(cursor->getInt32()));
      break;
    case 65:
      colorName = cursor->getString();
      break;
    case 66:
      bookName = cursor->getString();
      break;
    case 91:
      // The flags are a byte filed in a 32-bit item, so the low eight bits are kept: 0x103 would
      // be read as 3.
      background.m_flags = OdUInt8(cursor->getInt32() & 0xFF);
      break;
    case 442:
      background.m_transparency = OdUInt32(cursor->getInt32());
      break;
    default:
      break;
    }
  }
}

void oddbMTextReadDefinedHeightBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply) {
  if (!startBlock(cursor, kDefinedHeightEnd, apply))
    return;
  for (; cursor; cursor = cursor->next()) {
    if (isMarker(cursor.get(), kDefinedHeightEnd)) {
      cursor = cursor->next();
      return;
    }
    // Key 46 must be followed by a 1040 item, otherwise the block counts as malformed. The values
    // of other keys are stepped over.
    if (readKey(cursor) == 46) {
      if (cursor->groupCode() != 1040)
        throw OdError(eInvalidResBuf);
      impl->m_definedHeight = cursor->getDouble();
    }
  }
}

void oddbMTextReadColumnInfoBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply) {
  if (!startBlock(cursor, kColumnInfoEnd, apply))
    return;
  OdMTextColumnSettings& columns = impl->m_columns;
  for (; cursor; cursor = cursor->next()) {
    if (isMarker(cursor.get(), kColumnInfoEnd)) {
      cursor = cursor->next();
      return;
    }
    switch (readKey(cursor)) {
    case 48:
      columns.m_columnWidth = cursor->getDouble();
      break;
    case 49:
      columns.m_gutter = cursor->getDouble();
      break;
    case 50: {
      // The heights replace those the text holds, so that a text composed again after its own
      // save does not get them twice.
      const OdInt16 count = cursor->getInt16();
      columns.m_columnHeights.clear();
      // The cursor moves along with the heights and is left on the last one, so that the outer
      // loop's increment lands on the next key. A list shorter than its count throws when it meets
      // an item that is not 1040 or the end of the chain. A count of zero just leaves the list
      // empty.
      for (OdInt16 i = 0; i < count; ++i) {
        cursor = cursor->next();
        if (cursor.isNull() || cursor->groupCode() != 1040)
          throw OdError(eInvalidResBuf);
        columns.m_columnHeights.append(cursor->getDouble());
      }
      break;
    }
    case 75:
      columns.m_columnType = cursor->getInt16();
      break;
    case 76:
      columns.m_columnCount = cursor->getInt16();
      break;
    case 78:
      // Exactly 1 means true and any other number false; the writer files 1 or 0.
      columns.m_flowReversed = cursor->getInt16() == 1;
      break;
    case 79:
      columns.m_autoHeight = cursor->getInt16() == 1;
      break;
    default:
      break;
    }
  }
}

void oddbMTextReadColumnsBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply) {
  if (!startBlock(cursor, kColumnsEnd, apply))
    return;
  OdDbDatabase* database = impl->database();
  for (; cursor; cursor = cursor->next()) {
    if (isMarker(cursor.get(), kColumnsEnd)) {
      cursor = cursor->next();
      return;
    }
    // This block does not go through readKey, because its handles stand in the chain without keys.
    // Key 47 is followed by the column count, which is stepped over: the handles found decide how
    // many texts are merged.
    if (cursor->groupCode() == 1070) {
      if (cursor->getInt16() == 47) {
        cursor = cursor->next();
        if (cursor.isNull())
          throw OdError(eInvalidResBuf);
        cursor->getInt16();
      }
    } else if (cursor->groupCode() == 1005) {
      // A handle that the database does not know, or a text without a database, gives a null id,
      // which is left out of the list. The ids keep the order of the handles, and that becomes the
      // order of the columns.
      const OdDbObjectId id =
          database ? database->getObjectIdByHandle(cursor->getHandle()) : OdDbObjectId();
      if (!id.isNull())
        impl->m_columnTextIds.append(id);
    } else {
      throw OdError(eInvalidResBuf);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Contents records

bool oddbMTextReadRoundTripRecord(const OdResBuf* chain, OdDbMTextImpl* impl,
                                  OdDb::DwgVersion version, OdDbMText* mtext) {
  // The result tells the caller whether the record is used up. It is false just for an empty
  // chain; a checksum that does not match still gives true, so an outdated record is removed
  // without touching the contents.
  if (!chain)
    return false;
  OdDbDatabase* database = impl->database();
  OdString restored;
  double checksum = 0.0;
  for (const OdResBuf* item = chain; item; item = item->next().get()) {
    switch (item->groupCode()) {
    case 40:
      checksum = item->getDouble();
      break;
    case 1:
      restored += item->getString();
      break;
    case 360: {
      // A reference that leads nowhere (a damaged file) is passed over.
      const OdDbObjectPtr object = item->getObjectId(database).openObjectOrNull(OdDb::kForWrite);
      if (object.isNull())
        break;
      const OdDbFieldPtr field = OdDbField::cast(object.get());
      if (field.isNull())
        throw OdError(eNotThatKindOfClass);
      // A field with children takes the place of the text's present "TEXT" field, which is removed
      // first. Other fields, and a call without the text object, change nothing here.
      if (field->isTextWithChildren() && mtext) {
        mtext->removeFieldByName(OdString(kTextField));
        mtext->setField(OdString(kTextField), field.get());
      }
      break;
    }
    case 340: {
      // The referenced object is opened to check its kind and is left as it is;
      // eraseStrikeEntities does the erasing from its own record.
      const OdDbObjectPtr object = item->getObjectId(database).openObjectOrNull(OdDb::kForWrite);
      if (object && OdDbEntity::cast(object.get()).isNull())
        throw OdError(eNotThatKindOfClass);
      break;
    }
    default:
      break;
    }
  }
  // A record without text has nothing to put back, so its checksum is not consulted.
  if (restored.isEmpty())
    return true;
  // From AC1021 on the checksum is compared with that of the wide contents. A mismatch means the
  // text has changed since the record was written, and the present contents win over the record.
  if (version >= OdDb::kAC1021) {
    if (std::fabs(checksum - odrxStringChecksum(impl->m_contents)) <= kChecksumTolerance)
      impl->m_contents = restored;
    return true;
  }
  // For older versions the checksum is compared over narrow characters, so the contents are first
  // brought into the drawing's code page. A sum over the wide string would not be comparable.
  const OdInt32 codePage = oddbDrawingCodePage(database);
  const OdAnsiString narrow(impl->m_contents, codePage);
  if (std::fabs(checksum - odrxStringChecksum(narrow)) <= kChecksumTolerance) {
    // The replaced contents are kept aside before the swap. The record's text then goes through
    // the same conversion from narrow text as contents loaded from an older release.
    impl->m_contentsBeforeRoundTrip = impl->m_contents;
    impl->m_contents = restored;
    impl->convertContentsFromOldRelease(mtext);
  }
  return true;
}

OdResBufPtr oddbMTextRoundTripRecordChain(double checksum, const OdString& contents,
                                          OdInt32 codePage) {
  // The checksum comes first in group 40 and the contents follow in group 1 pieces, which are the
  // groups oddbMTextReadRoundTripRecord collects.
  OdResBufChain out;
  out.addDouble(40, checksum);
  appendContentsPieces(out, contents, codePage);
  return out.first();
}

// ---------------------------------------------------------------------------------------------
// OdDbMTextImpl

void OdDbMTextImpl::convertContentsFromOldRelease(OdDbMText* mtext) {
  OdDbDatabase* owningDatabase = database();
  // The conversion takes the text style as an argument, so a missing style is replaced first.
  // Without a database it stays null.
  if (m_textStyleId.isNull() && owningDatabase)
    m_textStyleId = owningDatabase->getTextStyleStandardId();
  // For a text driven by a field the cached text of the field is converted and the contents are
  // taken from it, so that the two agree. When the entry turns out not to be a field, the contents
  // are converted directly as for a plain text.
  if (mtext && mtext->hasFields()) {
    const OdDbFieldPtr field =
        OdDbField::cast(mtext->openField(OdString(kTextField), OdDb::kForWrite).get());
    if (field) {
      const OdString cached = field->fieldCodeText(kOdFieldEvaluatedText);
      field->setEvaluatedText(oddbConvertMTextFromNarrow(cached, owningDatabase, m_textStyleId));
      m_contents = field->fieldCodeText(kOdFieldEvaluatedText);
      return;
    }
  }
  m_contents = oddbConvertMTextFromNarrow(m_contents, owningDatabase, m_textStyleId);
}

namespace {

// Reads the contents record under `name`; true when it was there.
bool readContentsRecord(OdDbDictionary* dictionary, const OdChar* name, OdDbMTextImpl* impl,
                        OdDb::DwgVersion version, OdDbMText* mtext) {
  const OdDbObjectPtr entry = dictionary->openEntryByName(OdString(name), OdDb::kForWrite);
  if (entry.isNull())
    return false;
  const OdDbXrecordPtr record = OdDbXrecord::cast(entry.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdResBufPtr chain = record->getResBufChain();
  // A record with an empty chain stays in the dictionary but still counts as found, so the caller
  // does not go on to the next name.
  if (oddbMTextReadRoundTripRecord(chain.get(), impl, version, mtext)) {
    dictionary->removeEntryByName(OdString(name));
    record->erase(true);
  }
  return true;
}

// Erases the entities that an older program drew the strike-through with, and the record.
void eraseStrikeEntities(OdDbDictionary* dictionary, OdDbDatabase* database) {
  const OdDbObjectPtr entry = dictionary->openEntryByName(OdString(kStrikeRecord), OdDb::kForWrite);
  if (entry.isNull())
    return;
  const OdDbXrecordPtr record = OdDbXrecord::cast(entry.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdResBufPtr chain = record->getResBufChain();
  // The walk starts at the second item of the chain and looks at 340 references alone. References
  // that are null or cannot be opened are passed over, while an object that is not an entity
  // throws.
  for (OdResBufPtr item = chain ? chain->next() : OdResBufPtr(); item; item = item->next()) {
    if (item->groupCode() != 340)
      continue;
    const OdDbObjectId id = item->getObjectId(database);
    if (id.isNull())
      continue;
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite);
    if (object.isNull())
      continue;
    if (OdDbEntity::cast(object.get()).isNull())
      throw OdError(eNotThatKindOfClass);
    object->erase(true);
  }
  dictionary->removeEntryByName(OdString(kStrikeRecord));
  record->erase(true);
}

using BlockReader = void (*)(OdDbMTextImpl*, OdResBufPtr&, bool);

// Resets the properties of a block that failed to read.
void resetBlock(OdDbMTextImpl* impl, BlockReader reader) {
  // The function pointer identifies the block. A reader may have stored some values before it
  // threw, so the properties of these blocks go back to their defaults as a whole instead of
  // staying half read.
  if (reader == &oddbMTextReadLineSpacingBlock) {
    impl->m_lineSpacingFactor = 1.0;
    impl->m_lineSpacingStyle = 1;
  } else if (reader == &oddbMTextReadBackgroundBlock) {
    impl->m_background.m_flags = 0;
    impl->m_background.m_scaleFactor = 1.5;
    impl->m_background.m_transparency = 0;
    impl->m_background.m_fillColor = OdCmColor();
  } else if (reader == &oddbMTextReadColumnInfoBlock) {
    impl->m_columns = OdMTextColumnSettings();
  } else if (reader == &oddbMTextReadColumnsBlock) {
    impl->m_columnTextIds.clear();
  }
}

} // namespace

// The order of the steps matters. Contents are converted and restored first, because the column
// merge takes them as the first column; the blocks come before the merge, because they supply the
// column type, the sizes and the ids of the other texts. The checksum is taken last, over the
// merged contents.
void OdDbMTextImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  OdDbMText* mtext = OdDbMText::cast(object).get();
  OdDbDatabase* owningDatabase = database();
  if (version < OdDb::kAC1021 && format == OdDb::kDwg)
    convertContentsFromOldRelease(mtext);

  // 3. The contents records of the extension dictionary.
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (!dictionaryId.isNull()) {
    const OdDbObjectPtr opened = dictionaryId.openObjectOrThrow(OdDb::kForWrite);
    OdDbDictionary* dictionary = OdDbDictionary::cast(opened.get()).get();
    if (!dictionary)
      throw OdError(eNotThatKindOfClass);
    // The search ends with the first record found. Strike-through entities are looked for just
    // when the 2013 record is there.
    if (readContentsRecord(dictionary, kRecord2013, this, version, mtext)) {
      eraseStrikeEntities(dictionary, owningDatabase);
    } else if (!readContentsRecord(dictionary, kRecord2008, this, version, mtext)) {
      readContentsRecord(dictionary, kRecordOld, this, version, mtext);
    }
    // A dictionary that has lost its last entry is not kept. Write access is given up before the
    // object is asked to erase it.
    if (dictionary->numEntries() == 0) {
      dictionary->downgradeToRead();
      object->eraseEmptyExtensionDictionary();
    }
  }

  // 4-6. The blocks of the "ACAD" extended data.
  OdResBufPtr xdata = object->getXData(OdString(kApplication));
  bool modified = false;
  if (xdata) {
    // Of several line spacing blocks the first is read and the rest are merely unlinked. The
    // background works the same way, but is read for versions up to AC1015 alone; for later ones
    // the text keeps the values it already holds.
    bool applyLineSpacing = true;
    bool applyBackground = version <= OdDb::kAC1015;
    // The first item is the application name, which is not examined, so `previous` is valid from
    // the start and the chain keeps its head whatever is removed behind it.
    OdResBufPtr previous = xdata;
    OdResBufPtr cursor = xdata->next();
    while (cursor) {
      BlockReader reader = nullptr;
      bool apply = true;
      bool lineSpacing = false;
      if (isMarker(cursor.get(), kLineSpacingBegin)) {
        reader = &oddbMTextReadLineSpacingBlock;
        apply = applyLineSpacing;
        applyLineSpacing = false;
        lineSpacing = true;
      } else if (isMarker(cursor.get(), kBackgroundBegin)) {
        reader = &oddbMTextReadBackgroundBlock;
        apply = applyBackground;
        applyBackground = false;
      } else if (isMarker(cursor.get(), kColumnInfoBegin)) {
        reader = &oddbMTextReadColumnInfoBlock;
      } else if (isMarker(cursor.get(), kColumnsBegin)) {
        reader = &oddbMTextReadColumnsBlock;
      } else if (isMarker(cursor.get(), kDefinedHeightBegin)) {
        reader = &oddbMTextReadDefinedHeightBlock;
        // For later versions the block is unlinked without being read, and the height already held
        // by the text stays.
        apply = version <= OdDb::kAC1018b;
      }
      // Items outside the known blocks stay in the chain, and `previous` moves on to them.
      if (!reader) {
        previous = cursor;
        cursor = cursor->next();
        continue;
      }
      // The start is remembered because a reader that throws leaves the cursor somewhere inside
      // the block. The second call starts there again without `apply`, which just searches for the
      // end marker and so brings the cursor behind the block.
      const OdResBufPtr begin = cursor;
      try {
        reader(this, cursor, apply);
      } catch (const OdError&) {
        cursor = begin;
        reader(this, cursor, false);
        resetBlock(this, reader);
      }
      if (lineSpacing && (version > OdDb::kAC1014 || format == OdDb::kDxf)) {
        m_lineSpacingFactor = 1.0;
        m_lineSpacingStyle = 1;
      }
      // The whole block is cut out by linking the item before it to the item after it. `previous`
      // stays put, so adjacent blocks go one after another: name, block, block, X ends as name, X.
      previous->setNext(cursor.get());
      modified = true;
    }
  }

  // 7. Columns saved as separate entities come back into this one.
  if (m_columns.m_columnType != 0 && !m_columnTextIds.isEmpty()) {
    OdDbFieldPtr field;
    if (mtext && mtext->hasFields()) {
      const OdDbObjectPtr opened = mtext->openField(OdString(kTextField), OdDb::kForWrite);
      field = OdDbField::cast(opened.get());
      // An entry that opens but is no field is an error, whereas a missing one just means that
      // plain contents are merged.
      if (opened && field.isNull())
        throw OdError(eNotThatKindOfClass);
    }
    // The field code grows by the code of each merged column. The index for children taken over
    // starts at the present child count, so their numbers continue those of the children already
    // there.
    OdString code = field ? field->fieldCode() : OdString();
    OdUInt32 nextIndex = field ? field->childCount() : 0;
    m_columns.m_columnContents.clear();
    m_columns.m_columnContents.append(field ? code : m_contents);
    OdUInt32 processed = 0;
    for (const OdDbObjectId& id : m_columnTextIds) {
      // The text itself, or a column listed twice (a damaged file), is not merged.
      if (id == object->objectId())
        continue;
      // A column that cannot be opened is left out and does not count as processed.
      const OdDbObjectPtr opened = id.openObjectOrNull(OdDb::kForWrite);
      if (opened.isNull())
        continue;
      const OdDbMTextPtr column = OdDbMText::cast(opened.get());
      if (column.isNull())
        throw OdError(eNotThatKindOfClass);
      OdDbMTextImpl* columnImpl = OdDbMTextImpl::getImpl(column.get());
      // In a DXF load the column is composed here first, so that its own records and blocks are
      // applied before its contents are copied.
      if (format == OdDb::kDxf)
        columnImpl->composeForLoad(column.get(), OdDb::kDxf, version, auditInfo);
      const OdString columnContents = columnImpl->m_contents;
      OdDbFieldPtr columnField;
      if (column->hasFields())
        columnField =
            OdDbField::cast(column->openField(OdString(kTextField), OdDb::kForWrite).get());
      if (columnField) {
        OdString columnCode;
        if (columnField->childCount() != 0 && field) {
          columnCode = columnField->fieldCodeText(0x11);
          // Child 0 is taken each time because removing it moves the next one to the front; the
          // loop ends when the column's field has no children left.
          while (columnField->childCount() != 0) {
            const OdDbObjectId childId = columnField->childId(0);
            const OdDbFieldPtr child =
                OdDbField::cast(childId.openObjectOrThrow(OdDb::kForWrite).get());
            const OdString childCode = child ? child->fieldCodeText(0x11) : OdString();
            OdString placeholder;
            // The doubled percent signs print as single ones. If this text's field has two
            // children, the first one taken over gets "%<\_FldIdx 2>%", its position in the joined
            // list counted from 0. The number advances for a child with empty code too, since that
            // child is moved as well and the later numbers would otherwise be off by one.
            placeholder.format(u"%%<\\_FldIdx %d>%%", int(nextIndex++));
            if (!childCode.isEmpty())
              columnCode.replaceSubstring(childCode.wideChars(), placeholder.wideChars());
            columnField->removeChildField(childId);
            field->appendChildField(childId);
          }
        } else {
          // Without children to move, or without a field here to receive them, the column's code
          // is taken over as one text.
          columnCode = columnField->fieldCodeText(1);
        }
        code += columnCode;
        m_columns.m_columnContents.append(columnCode);
      } else {
        m_columns.m_columnContents.append(columnContents);
      }
      // The column's contents have been copied and any children moved by now, so the separate
      // entity can go. Its text is appended to this one without a separator.
      column->erase(true);
      m_contents += columnContents;
      ++processed;
    }
    // The joined code is set after the children have been appended, so that each placeholder in it
    // has a child to refer to.
    if (field)
      field->setFieldCode(code, 0x180);
    // With the list empty, composing the text again does not try to merge the same columns once
    // more.
    m_columnTextIds.clear();
    // Full width of all columns with the gutters between them: three columns of width 10 and
    // gutter 2 give 2 * 2 + 3 * 10 = 34.
    const double total = (m_columns.m_columnCount - 1) * m_columns.m_gutter +
                         m_columns.m_columnCount * m_columns.m_columnWidth;
    // A normalised copy is used, so the shift is in drawing units and the stored direction is
    // unchanged. A zero direction gives no shift.
    OdGeVector3d direction = m_direction;
    if (!direction.isZeroLength())
      direction.normalize();
    // Until now the location belonged to the first column alone, and it must become that of the
    // whole text. With a total of 34 and columns of 10, a centred text moves by 17 - 5 = 12 and a
    // right-aligned one by 34 - 10 = 24; left-aligned text stays. If no column was merged, nothing
    // moves.
    if (processed != 0) {
      switch (m_attachment) {
      case 2:
      case 5:
      case 8:
        m_location += direction * (total / 2.0 - m_columns.m_columnWidth / 2.0);
        break;
      case 3:
      case 6:
      case 9:
        m_location += direction * (total - m_columns.m_columnWidth);
        break;
      default:
        break;
      }
    }
  }

  // 8.
  m_contentsChecksum = odrxStringChecksum(m_contents);
  // The shortened chain is written back just when a block was cut out of it.
  if (modified)
    object->setXData(xdata.get());
  // A cached layout could still show the contents, spacing or columns from before. The modified
  // flag is cleared afterwards, so that composing does not count as an edit.
  invalidate();
  setModified(false);
}

// ---------------------------------------------------------------------------------------------
// Audit

void OdDbMTextImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // Errors are found and printed in both modes, while the values reported here are corrected in
  // fix mode alone.
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  if (m_lineSpacingStyle != 1 && m_lineSpacingStyle != 2) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eLineSpacingStyle, m_lineSpacingStyle),
                          oddbFormatMessage(host, eNotOr, 1, 2),
                          oddbFormatMessage(host, eSetTo_503, 1));
    if (fix)
      m_lineSpacingStyle = 1;
  }
  if (m_attachment < 1 || m_attachment > 9) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eAttachmentPoint, int(m_attachment)),
                          oddbFormatMessage(host, eNot_492, 1, 9),
                          oddbFormatMessage(host, eSetTo_503, 1));
    if (fix)
      m_attachment = 1;
  }
  if (m_drawingDirection < 1 || m_drawingDirection > 5) {
    ++errors;
    // The report names the value the fix sets (5, as the DXF reader uses too).
    auditInfo->printError(
        entity, oddbFormatMessage(host, eDrawingDirection, int(m_drawingDirection)),
        oddbFormatMessage(host, eNot_492, 1, 5), oddbFormatMessage(host, eSetTo_503, 5));
    if (fix)
      m_drawingDirection = 5;
  }
  // A null style becomes the standard one before the check and is not counted as an error.
  if (m_textStyleId.isNull() && owningDatabase)
    m_textStyleId = owningDatabase->getTextStyleStandardId();
  const OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(m_textStyleId.openObjectOrNull().get());
  // The style fails when its id does not open as a text style record, and also when the record
  // stands for a shape file.
  if (style.isNull() || style->isShapeFile()) {
    ++errors;
    auditInfo->printError(
        entity, oddbFormatMessage(host, eTextStyle, oddbFormatObjectId(m_textStyleId)),
        oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eSetToDefault));
    if (fix) {
      // Without a database there is no standard style to fall back on, so the fix cannot be
      // carried out.
      if (!owningDatabase)
        throw OdError(eNoDatabase);
      m_textStyleId = owningDatabase->getTextStyleStandardId();
    }
  }
  const OdDbObjectId dictionaryId = entity->extensionDictionary();
  if (!dictionaryId.isNull()) {
    // The dictionary and its entry are opened for writing just when a fix may change them.
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        dictionaryId.openObjectOrNull(fix ? OdDb::kForWrite : OdDb::kForRead).get());
    const OdDbObjectPtr entry =
        dictionary ? dictionary->openEntryByName(OdString(kRecordOld),
                                                 fix ? OdDb::kForWrite : OdDb::kForRead)
                   : OdDbObjectPtr();
    // A missing entry is fine; one that is not an xrecord is an error. readContentsRecord throws
    // on such an entry when it reaches it during loading.
    if (entry && OdDbXrecord::cast(entry.get()).isNull()) {
      ++errors;
      auditInfo->printError(entity,
                            oddbFormatMessage(host, eExtensionDictionaryEntry, kRecordOld,
                                              oddbFormatObject(entry.get())),
                            oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eRemoved));
      if (fix) {
        // The entry leaves the dictionary before it is erased, and the dictionary itself goes too
        // if that was its last one.
        dictionary->removeEntryByName(OdString(kRecordOld));
        entry->erase(true);
        dictionary->downgradeToRead();
        entity->eraseEmptyExtensionDictionary();
      }
    }
  }
  // In fix mode each error counted above has also been corrected, so the same number is reported
  // as fixed.
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}
