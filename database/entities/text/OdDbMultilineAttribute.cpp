// The file form of multi-line attributes and attribute definitions. Before a save the object is
// split into single-line objects, one per laid-out line of its embedded text, listed with the
// embedded text in the xrecord "ACAD_MLATT"; after a load the chain is joined again. The position
// lock of older releases travels as "AcDbAttr" extended data.

#include "database/entities/text/OdDbText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecDxfFiler.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// Application name of the extended data that carries the position lock: decomposeForSave registers
// it and writes the data, restorePositionLock reads and clears it.
const OdChar kAttrApplication[] = u"AcDbAttr";
const OdChar kMultilineRecord[] = u"ACAD_MLATT";
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kFieldDictionary[] = u"ACAD_FIELD";
// Key under which the field of the whole text waits while the object is split. That frees "TEXT"
// for the field of each single line; restoreMultilineField renames it back.
const OdChar kMultilineFields[] = u"MATT_ATTR_FIELDS";
const OdChar kTextFieldName[] = u"TEXT";
const OdChar kEmbeddedObject[] = u"Embedded Object";
// Evaluation option given to the restored field when no "TEXT" field is there to take one from.
constexpr OdInt32 kDefaultEvaluationOption = 63;

// Open for write, with the object's undo recorded before its fields change (the save's
// conversion is undone from that record).
void openForWrite(OdDbObject* object) {
  if (!object->isWriteEnabled())
    object->upgradeToWrite();
  object->requireOpenForWrite();
}

// Numbers start at 1 and are padded to three digits: base tag "NOTE" gives "NOTE_001" for the
// object itself and "NOTE_002" for the first clone.
OdString lineTag(const OdString& baseTag, OdUInt32 number) {
  OdString tag;
  return tag.format(u"%ls_%03d", baseTag.wideChars(), OdInt32(number));
}

// The doubled percent signs are format escapes: index 2 gives the text "%<\_FldIdx 2>%", which
// stands for child field 2 in a field code.
OdString fieldIndexPlaceholder(OdUInt32 index) {
  OdString text;
  return text.format(u"%%<\\_FldIdx %d>%%", OdInt32(index));
}

// Splits a multi-line object into single-line objects while the fragments of its embedded text
// are walked: the object itself carries the first line, clones of it the others.
class MultilineAttributeSplitter {
public:
  MultilineAttributeSplitter(const OdString& baseTag, OdDbText* primary)
      : m_baseTag(baseTag), m_pPrimary(primary) {
    addLine(primary);
  }

  OdArray<OdDbObjectPtr>& lines() { return m_lines; }

  // Callback handed to explodeFragments by decomposeForSave. `param` is the splitter itself, so it
  // has to stay alive for the whole walk.
  static int onFragment(OdMTextFragmentData* fragment, int /*fontChange*/, void* param) {
    static_cast<MultilineAttributeSplitter*>(param)->addFragment(*fragment);
    return 1;
  }

private:
  OdDbText* currentLine() const {
    if (m_lines.isEmpty())
      throw OdError(eInvalidIndex);
    return static_cast<OdDbText*>(m_lines.last().get());
  }

  // Turns an object into an empty single-line one and lists it. The tag number is the list length
  // after the append, so the append has to come before lineTag.
  void addLine(OdDbText* object) {
    m_lines.append(OdDbObjectPtr(object));
    openForWrite(object);
    // The embedded text is dropped here while its fragments are still being walked; the reference
    // held in decomposeForSave keeps it alive.
    OdDbAttributeImpl::getImpl(object)->setMText(nullptr);
    OdDbAttributeImpl::getImpl(object)->m_tag = lineTag(m_baseTag, m_lines.length());
    object->setTextString(OdString());
    // The primary already belongs to its owner; the clones still have to be added to it.
    if (m_lines.length() == 1)
      return;
    const OdDbObjectPtr owner = m_pPrimary->ownerId().openObjectOrThrow(OdDb::kForWrite);
    // An attribute is owned by a block reference, a definition by a block table record, so the two
    // kinds are added in different ways. Both are locked in position.
    if (OdDbAttribute* attribute = OdDbAttribute::cast(object).get()) {
      attribute->setPositionLocked(true);
      OdDbBlockReference::castChecked(owner.get())->appendAttribute(attribute);
    } else {
      OdDbAttributeDefinition::castChecked(object)->setPositionLocked(true);
      OdDbBlockTableRecord::castChecked(owner.get())->appendEntity(object);
    }
  }

  // Clones the primary, not the previous line. By then the primary has lost its embedded text, and
  // addLine clears the copied string and sets the tag anew.
  void startLine() {
    const OdDbObjectPtr clone = OdDbObject::castChecked(m_pPrimary->cloneObject().get());
    // The copy must not share the primary's extension dictionary (and its fields).
    OdDbObjectImpl::getImpl(clone.get())->setExtensionDictionary(OdDbObjectId());
    addLine(OdDbText::castChecked(clone.get()).get());
    // Underline and overline start from "off" on a new line, so a fragment there gets its own
    // codes instead of relying on the line before.
    m_bHasPrevious = false;
  }

  void addFragment(const OdMTextFragmentData& fragment) {
    currentLine();
    // The two halves of a stack and the text after it each go on a line of their own: "a", a stack
    // of 1 over 2, then "b" gives the lines "a", "1", "2", "b". oddbMTextContentsToText places its
    // breaks in the same way.
    const bool newLine =
        fragment.stackTop || fragment.stackBottom || (m_bHasPrevious && m_previous.stackBottom);
    if (newLine)
      startLine();
    OdDbText* line = currentLine();
    // The first fragment that goes into a line decides the line's position; later ones only add
    // text.
    if (line->textString().isEmpty())
      line->setPosition(fragment.location);
    line->setTextString(line->textString() + fragmentCodes(fragment) + fragment.text);
    // The next line is started at once, before it is known whether more text follows. A break
    // after the last fragment therefore leaves an empty line, which decomposeForSave drops.
    if (fragment.lineBreak) {
      startLine();
    } else {
      m_previous = fragment;
      m_bHasPrevious = true;
    }
  }

  // The percent codes that switch underline and overline from the previous fragment's state to
  // this one's.
  OdString fragmentCodes(const OdMTextFragmentData& fragment) const {
    // Without a previous fragment on this line both states count as off.
    const bool previousUnder = m_bHasPrevious && m_previous.underlined;
    const bool previousOver = m_bHasPrevious && m_previous.overlined;
    const bool under = fragment.underlined;
    const bool over = fragment.overlined;
    OdString codes;
    // Plain text only switches off what was on: after an underlined fragment it gets "%%u". A
    // stack top has just started a line, so it has no previous state and an underlined one gets no
    // codes at all.
    if ((fragment.stackTop && under) || (!under && !over)) {
      if (previousUnder)
        codes += u"%%u";
      if (previousOver)
        codes += u"%%o";
    } else if (under && over) {
      if (previousOver)
        codes += u"%%U";
      else if (previousUnder)
        codes += u"%%O";
      else
        codes += u"%%U%%O";
    } else if (under) {
      // Overline ends before underline begins: an underlined fragment after an overlined one gets
      // "%%o%%U".
      if (previousOver)
        codes += u"%%o";
      codes += u"%%U";
    } else {
      if (previousUnder)
        codes += u"%%u";
      codes += u"%%O";
    }
    return codes;
  }

  // The lines in order of layout, the primary first. The pointers keep the clones at hand until
  // the record and the fields are written.
  OdArray<OdDbObjectPtr> m_lines;
  OdString m_baseTag;
  // Holds a fragment of the current line and counts only while m_bHasPrevious is set.
  OdMTextFragmentData m_previous;
  bool m_bHasPrevious = false;
  OdDbObjectPtr m_pPrimary;
};

// Null when the object has no extension dictionary. An id that is set but cannot be opened for
// write throws instead.
OdDbDictionaryPtr openExtensionDictionary(const OdDbObject* object) {
  const OdDbObjectId id = object->extensionDictionary();
  if (id.isNull())
    return OdDbDictionaryPtr();
  return OdDbDictionary::castChecked(id.openObjectOrThrow(OdDb::kForWrite).get());
}

// The position lock of older files, kept as "AcDbAttr" extended data, back into the flag.
void restorePositionLock(OdDbText* object, OdDbAttributeImpl* impl) {
  // The chain is the one decomposeForSave writes: 1001 with the name, a 1070, then a 1070 with the
  // lock. Only the third item is used, and a shorter chain leaves the flag as it is.
  const OdResBufPtr data = object->getXData(OdString(kAttrApplication));
  if (data.isNull())
    return;
  const OdResBufPtr second = data->next();
  const OdResBufPtr third = second.isNull() ? OdResBufPtr() : second->next();
  if (!third.isNull())
    impl->setFlag(OdDbAttributeImpl::kLockPosition, third->getInt16() != 0);
  // Extended data that consists of the application name alone clears that application's data, so
  // the lock now lives in the flag only.
  data->setNext(nullptr);
  object->setXData(data.get());
}

// The embedded text's own groups, as the record holds them: without the object's and entity's
// groups and without subclass markers (a group 100 inside an xrecord would end it in a DXF file).
void writeEmbeddedText(const OdDbMText* mtext, OdDbXrecDxfFiler* filer, OdDbDatabase* database) {
  // The text writes its full set of groups to a temporary filer and record first, because the
  // subclass markers are needed to tell its own groups from the rest.
  const OdDbXrecDxfFilerPtr all = OdDbXrecDxfFiler::createForWrite(database);
  mtext->writeDxfFields(all.get());
  const OdDbXrecordPtr groups = OdDbXrecord::createObject();
  all->storeTo(groups.get());
  // True between the marker "AcDbMText" and the next marker. Groups before it, or after a
  // different marker, are left out.
  bool own = false;
  for (OdResBufPtr item = groups->getResBufChain(database); !item.isNull(); item = item->next()) {
    if (item->groupCode() == 100) {
      own = item->getString() == OdString(u"AcDbMText");
      continue;
    }
    if (own)
      filer->writeResBuf(*item);
  }
}

// The embedded text's groups. Records hold them without the subclass markers the text's reading
// looks for (records this program wrote before held them): the markers are put in front.
void readEmbeddedText(OdDbMText* mtext, OdDbXrecDxfFiler* filer) {
  if (filer->atEndOfData())
    return;
  // Looks at the first group only; it is pushed back so that either way of reading starts with it.
  const bool marked = filer->nextItem() == 100;
  filer->pushBackItem();
  if (marked) {
    mtext->readDxfFields(filer);
    return;
  }
  // The groups left hang on the first of them.
  const OdResBufPtr head = OdResBuf::newRbFromOdString(100, OdString(u"AcDbEntity"));
  head->setNext(OdResBuf::newRbFromOdString(100, OdString(u"AcDbMText")).get())
      ->setNext(filer->readResBuf().get());
  const OdDbXrecordPtr groups = OdDbXrecord::createObject();
  // The filer reads from a record, so the completed chain is put into a temporary one.
  groups->setFromResBufChain(head.get(), filer->database());
  mtext->readDxfFields(OdDbXrecDxfFiler::createForRead(groups.get(), filer->database()).get());
}

// Step 3 of the composition between opening the record and removing it; an OdError ends it.
void readMultilineRecord(OdDbText* object, OdDbAttributeImpl* impl, OdDbXrecDxfFiler* filer) {
  // Reads the groups in the order decomposeForSave writes them. The first two (70 for the kind, 70
  // zero) are passed over; the third is the number of further lines.
  filer->nextItem();
  filer->nextItem();
  filer->nextItem();
  const OdInt16 count = filer->readInt16();
  // The count only tells whether a list follows; its end is found by the first group that is not
  // 340.
  if (count != 0) {
    while (filer->nextItem() == 340) {
      const OdDbObjectPtr secondary = filer->readObjectId().openObjectOrThrow(OdDb::kForWrite);
      const OdDbTextPtr line = OdDbText::castChecked(secondary.get());
      // m_text already holds the first line, so lines "A", "B" and "C" become "A\PB\PC". Each line
      // is erased once its text is taken over.
      impl->m_text += OdString(u"\\P") + line->textString();
      line->erase();
    }
    // The group that ended the list is the scale (40), which the next step reads.
    filer->pushBackItem();
  }
  filer->nextItem();
  const double scale = filer->readDouble();
  filer->nextItem();
  OdString tag;
  filer->readString(tag);
  // The base tag replaces the numbered one, so "NOTE_001" is "NOTE" again.
  impl->m_tag = tag;
  // Passes over the group 1 that introduces the embedded text's groups.
  filer->nextItem();

  OdDbMText* mtext = impl->m_pMText.get();
  // The attribute's properties go in before the record's groups are read, so that values in the
  // record are applied over them.
  OdDbMTextImpl::getImpl(mtext)->copyPropertiesFrom(impl);
  readEmbeddedText(mtext, filer);
  // The embedded text takes the height as loaded; only the attribute's own height is scaled
  // afterwards. With the scale 1.0 that decomposeForSave writes, both stay equal.
  mtext->setTextHeight(impl->m_height);
  impl->m_height *= scale;

  const OdString text = impl->m_text;
  const OdString contents = mtext->contents();
  // Contents that flatten to the joined lines are kept with their formatting. If the lines say
  // something else, their text replaces the contents.
  if (text.isEmpty() || contents.isEmpty() || oddbMTextContentsToText(contents) != text)
    mtext->setContents(text);

  impl->m_horizontalMode = OdUInt8(mtext->horizontalMode());
  impl->m_verticalMode = OdUInt8(mtext->verticalMode());
  // Remembered for the next save: the splitter moves the object to its first fragment, and
  // decomposeForSave then puts this position back.
  impl->m_loadedPosition = object->position();
  impl->m_bLoadedPositionValid = true;
  if (impl->m_horizontalMode != 0 || impl->m_verticalMode != 0) {
    object->setAlignmentPoint(mtext->location());
    // Location and attachment are taken before adjustAlignment and set again after it, so aligning
    // the attribute cannot change where the embedded text stands.
    const OdGePoint3d location = mtext->location();
    const OdDbMText::AttachmentPoint attachment = mtext->attachment();
    object->adjustAlignment(nullptr);
    mtext->setLocation(location);
    mtext->setAttachment(attachment);
  }
}

// Step 3.13 of the composition: the field of the whole text becomes the "TEXT" field again.
void restoreMultilineField(OdDbText* object, OdDbAttributeImpl* impl,
                           const OdDbDictionaryPtr& extension) {
  if (!extension->hasEntryNamed(OdString(kFieldDictionary)))
    return;
  const OdDbDictionaryPtr fields = OdDbDictionary::castChecked(
      extension->openEntryByName(OdString(kFieldDictionary), OdDb::kForWrite).get());
  const OdDbObjectId multilineId = fields->getEntryId(OdString(kMultilineFields));
  if (multilineId.isNull())
    return;
  // The option of the first line's own field passes to the whole field, so it has to be read
  // before that field is removed.
  OdInt32 option = kDefaultEvaluationOption;
  const OdDbObjectId textId = fields->getEntryId(OdString(kTextFieldName));
  if (!textId.isNull()) {
    if (const OdDbFieldPtr text = OdDbField::cast(textId.openObjectOrNull().get()))
      option = text->evaluationOptions();
    object->OdDbObject::removeField(textId);
  }
  // "TEXT" has to be free by now, which is why the line's field was removed above.
  fields->renameEntry(OdString(kMultilineFields), OdString(kTextFieldName));
  const OdDbFieldPtr multiline =
      OdDbField::castChecked(multilineId.openObjectOrThrow(OdDb::kForWrite).get());
  oddbSetFieldOptionRecursive(multiline.get(), option);
  if (!impl->m_pMText.isNull())
    impl->m_pMText->setField(OdString(kTextFieldName), multiline.get());
}

// A multiline record that is missing (`entry` null) or of another class: a finding for the audit
// information, else a warning of the database's host.
void reportMissingMultilineRecord(OdDbObject* object, const OdDbObject* entry,
                                  OdAuditInfo* auditInfo) {
  OdDbDatabase* db = object->database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  const OdString value =
      entry ? oddbFormatMessage(host, eInvalidClassTypeOf, oddbFormatObject(entry))
            : oddbFormatMessage(host, eUnableToOpenEntryObject, OdString(kMultilineRecord));
  if (auditInfo) {
    // A finding is counted in either mode, as fixed only in fix mode.
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode())
      auditInfo->addErrorsFixed(1);
    auditInfo->printError(object, value,
                          entry ? OdString(u"AcDbXrecord") : oddbFormatMessage(host, eInvalid),
                          oddbFormatMessage(host, eRemoved));
  } else if (host) {
    host->warning(oddbFormatObject(object) + OdString(u":\n") + value);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Save

void OdDbAttributeImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version) {
  OdDbTextImpl::decomposeForSave(object, format, version);
  OdDbText* text = OdDbText::castChecked(object).get();
  OdDbDatabase* owningDatabase = database();

  // Releases up to AC1018 get the lock as extended data. The application is registered before data
  // under its name is attached.
  if (hasFlag(kLockPosition) && version <= OdDb::kAC1018b && owningDatabase) {
    openForWrite(object);
    owningDatabase->newRegApp(OdString(kAttrApplication));
    const OdResBufPtr data = OdResBuf::newRbFromOdString(1001, OdString(kAttrApplication));
    data->setNext(OdResBuf::newRbInt16(1070, 0))->setNext(OdResBuf::newRbInt16(1070, 1));
    object->setXData(data.get());
  }

  if (!m_pMText.isNull()) {
    openForWrite(object);
    // The field is set aside before the splitter runs, so distributeFields can later cut it up and
    // store the pieces as "TEXT".
    if (object->hasFields()) {
      const OdDbDictionaryPtr fields =
          OdDbDictionary::cast(object->openFieldDictionary(OdDb::kForWrite).get());
      if (fields && fields->hasEntryNamed(OdString(kTextFieldName))) {
        // Opened only to check that the entry is a field before it is renamed.
        OdDbField::castChecked(fields->openEntryByName(OdString(kTextFieldName)).get());
        fields->renameEntry(OdString(kTextFieldName), OdString(kMultilineFields));
      }
    }
    // The lines are placed by the fragments' locations, not by alignment. Set before the split so
    // that the clones inherit it; loading takes both modes from the embedded text again.
    m_horizontalMode = 0;
    m_verticalMode = 0;
    // These copies have to be taken before the splitter is built: its constructor overwrites the
    // tag and drops the embedded text of this very object.
    const bool loadedPositionValid = m_bLoadedPositionValid;
    const OdDbMTextPtr mtext = m_pMText;
    const OdString baseTag = m_tag;

    MultilineAttributeSplitter splitter(baseTag, text);
    mtext->explodeFragments(&MultilineAttributeSplitter::onFragment, &splitter);
    const double height = mtext->textHeight();
    if (loadedPositionValid)
      text->setPosition(m_loadedPosition);

    OdArray<OdDbObjectPtr>& lines = splitter.lines();
    const OdDbXrecordPtr record = object->openOrCreateExtensionXrecord(OdString(kMultilineRecord));
    const OdDbXrecDxfFilerPtr filer = OdDbXrecDxfFiler::createForWrite(owningDatabase);
    // readMultilineRecord steps through these groups by position: 70, 70, 70 with the count, a 340
    // for each further line, 40, 2, 1, then the embedded text. A change to the order here needs
    // the same change there.
    filer->writeInt16(70, OdDbAttribute::cast(object).isNull() ? 4 : 2);
    filer->writeInt16(70, 0);
    // The line started after the last break stays empty: it is neither listed nor kept.
    if (lines.length() > 1 && OdDbText::cast(lines.last().get())->textString().isEmpty()) {
      lines.last()->erase();
      lines.removeAt(lines.length() - 1);
    }
    // The object itself is not counted: three lines give the count 2 and two 340 groups.
    filer->writeInt16(70, OdInt16(lines.length() - 1));
    for (OdUInt32 index = 1; index < lines.length(); ++index)
      filer->writeObjectId(340, lines[index]->objectId());
    filer->writeDouble(40, 1.0);
    filer->writeString(2, baseTag);
    filer->writeString(1, OdString(kEmbeddedObject));
    writeEmbeddedText(mtext.get(), filer.get(), owningDatabase);
    filer->storeTo(record.get());
    // Comes after the empty last line is dropped, so that no field goes to an erased object.
    distributeFields(object, lines);

    const OdDbXrecordPtr roundTrip =
        object->openOrCreateExtensionXrecord(OdString(kRoundTripRecord));
    // The embedded text's height travels in a record of its own, in group 140 behind a 102 that
    // names it.
    const OdResBufPtr heightData = OdResBuf::newRbFromOdString(102, OdString(u"ACAD_MATT_HEIGHT"));
    heightData->setNext(OdResBuf::newRbDouble(140, height));
    roundTrip->setFromResBufChain(heightData.get(), owningDatabase);
  }
  // The conversion for the file does not count as a change to the object.
  object->setModifiedFlagIfWritable(false);
}

// Cuts the whole field's code at its paragraph breaks and gives each line a new "TEXT" field with
// its segment and clones of the children used there. The whole field stays intact for
// restoreMultilineField.
void OdDbAttributeImpl::distributeFields(OdDbObject* object, const OdArray<OdDbObjectPtr>& lines) {
  if (!object->hasFields())
    return;
  const OdDbDictionaryPtr fields =
      OdDbDictionary::cast(object->openFieldDictionary(OdDb::kForWrite).get());
  if (fields.isNull() || !fields->hasEntryNamed(OdString(kMultilineFields)))
    return;
  const OdDbFieldPtr multiline = OdDbField::castChecked(
      fields->openEntryByName(OdString(kMultilineFields), OdDb::kForWrite).get());
  const OdString code = multiline->fieldCode();
  const int length = code.length();

  std::vector<int> breaks;
  // The search goes on two characters further, past the "\P" just found.
  for (int at = code.findSubstring(u"\\P"); at >= 0; at = code.findSubstring(u"\\P", at + 2))
    breaks.push_back(at);
  // A paragraph break inside a field code does not split the code.
  for (int start = code.findSubstring(u"%<"); start >= 0;
       start = code.findSubstring(u"%<", start + 2)) {
    const int end = code.findSubstring(u">%", start + 2);
    if (end < 0)
      break;
    std::erase_if(breaks, [&](int at) { return at > start && at < end; });
  }

  // Surplus segments (more breaks than lines, as after an empty last line was dropped) stay with
  // the last line's segment.
  const std::size_t segmentCount = std::min(breaks.size() + 1, std::size_t(lines.length()));
  // Counts the "%<" marks over the whole code and serves as the child index in the whole field, so
  // placeholders have to be numbered in order of appearance.
  OdUInt32 running = 0;
  for (std::size_t segment = 0; segment < segmentCount; ++segment) {
    const int start = segment == 0 ? 0 : breaks[segment - 1] + 2;
    const int end = segment + 1 < segmentCount ? breaks[segment] : length;
    OdString segmentText = code.midPart(start, end - start);
    const OdDbFieldPtr field = OdDbField::createObject();
    OdArray<OdDbFieldPtr> children;
    for (int at = code.findSubstring(u"%<", start); at >= 0 && at < end;
         at = code.findSubstring(u"%<", at + 2)) {
      // A line's field numbers its children from 0. In "%<\_FldIdx 0>%\P%<\_FldIdx 1>%" the second
      // segment starts with running at 1 and no children, so its placeholder 1 becomes 0.
      if (children.length() != running)
        segmentText.replaceSubstring(fieldIndexPlaceholder(running).wideChars(),
                                     fieldIndexPlaceholder(children.length()).wideChars());
      // The child is cloned, so the whole field keeps its own.
      if (const OdDbFieldPtr child = multiline->openChild(running, OdDb::kForRead))
        children.append(OdDbField::castChecked(child->cloneObject().get()));
      ++running;
    }
    OdDbObject* line = lines[OdUInt32(segment)].get();
    openForWrite(line);
    line->OdDbObject::setField(OdString(kTextFieldName), field.get());
    field->setFieldCode(segmentText, 256, children);
  }
}

// ---------------------------------------------------------------------------------------------
// Load

void OdDbAttributeImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbTextImpl::composeForLoad(object, format, version, auditInfo);
  OdDbText* text = OdDbText::castChecked(object).get();

  // Only an object with extended data is opened for write here; others stay as they were opened.
  if (m_pXData) {
    openForWrite(object);
    restorePositionLock(text, this);
  }

  // An object that is not in a database skips the record and has no further composition than the
  // contexts below.
  const OdDbDictionaryPtr extension =
      isResident() ? openExtensionDictionary(object) : OdDbDictionaryPtr();
  if (!extension.isNull() && extension->hasEntryNamed(OdString(kMultilineRecord))) {
    openForWrite(object);
    const OdDbObjectPtr entry =
        extension->openEntryByName(OdString(kMultilineRecord), OdDb::kForRead);
    const OdDbXrecordPtr record = OdDbXrecord::cast(entry);
    if (record.isNull()) {
      // A record that is missing or of another class: the attribute stays single-line.
      reportMissingMultilineRecord(object, entry.get(),
                                   auditInfo ? auditInfo
                                   : database()
                                       ? OdDbDatabaseImpl::getImpl(database())->m_pAuditInfo
                                       : nullptr);
      // The entry goes as well, so the next load does not meet it again.
      extension->removeEntryByName(OdString(kMultilineRecord));
      object->eraseEmptyExtensionDictionary();
      syncMTextContexts();
      object->setModifiedFlagIfWritable(false);
      return;
    }
    // The file need not have given the object an embedded text; the record's groups then fill a
    // new one.
    if (m_pMText.isNull())
      m_pMText = OdDbMText::createObject();
    const OdDbXrecDxfFilerPtr filer = OdDbXrecDxfFiler::createForRead(record.get(), database());
    try {
      readMultilineRecord(text, this, filer.get());
    } catch (const OdError&) {
      // A damaged record leaves the object as far as it was read.
    }
    // Runs after a failed read too, so the same record is not joined a second time.
    const OdDbObjectId recordId = extension->removeEntryByName(OdString(kMultilineRecord));
    if (const OdDbObjectPtr removed = recordId.openObjectOrNull(OdDb::kForWrite))
      removed->erase();
    // Needs the embedded text from the step above, because the restored field is attached to that
    // as well.
    restoreMultilineField(text, this, extension);
    object->eraseEmptyExtensionDictionary();
  }
  syncMTextContexts();
  object->setModifiedFlagIfWritable(false);
}

// Goes down through all levels of nesting; a child that cannot be opened is left out together with
// its own children.
void oddbSetFieldOptionRecursive(OdDbField* field, OdInt32 option) {
  field->setEvaluationOptions(option);
  for (OdUInt32 index = 0; index < field->childCount(); ++index) {
    if (const OdDbFieldPtr child = field->openChild(index, OdDb::kForWrite))
      oddbSetFieldOptionRecursive(child.get(), option);
  }
}

// ---------------------------------------------------------------------------------------------
// Contents as single-line text

OdString oddbMTextContentsToText(const OdString& contents) {
  // Gives the text in the form the joined lines have, with "\P" between lines and percent codes
  // for underline and overline, so that readMultilineRecord can compare the two.
  const OdChar* chars = contents.wideChars();
  const int length = contents.length();
  bool under = false;
  bool over = false;
  // Set by "\S" until the closing brace, which then ends the stack's last line.
  bool stacked = false;
  bool lineGroup = false;
  // Counts the plain characters since the last reset and tells whether a code comes after text or
  // at the start of a stretch.
  int written = 0;
  OdString out;
  auto isValueCode = [](OdChar c) {
    switch (c) {
    case u'H':
    case u'h':
    case u'C':
    case u'c':
    case u'T':
    case u't':
    case u'Q':
    case u'q':
    case u'W':
    case u'w':
    case u'A':
    case u'a':
      return true;
    default:
      return false;
    }
  };
  int index = 0;
  while (index < length) {
    const OdChar c = chars[index];
    if (c == 0)
      break;
    if (c == u'{') {
      written = 0;
      ++index;
      continue;
    }
    if (c == u'}') {
      under = over = lineGroup = false;
      if (stacked) {
        stacked = false;
        // A stack at the very end needs no break, as no further line follows it.
        if (index + 1 < length)
          out += u"\\P";
      }
      ++index;
      continue;
    }
    if (c != u'\\') {
      out += c;
      ++written;
      ++index;
      continue;
    }
    // Zero for a backslash that is the last character; it falls to the default case and is copied.
    const OdChar code = index + 1 < length ? chars[index + 1] : OdChar(0);
    switch (code) {
    case u'L':
      lineGroup = true;
      if (written != 0 && (under || over)) {
        out += u"%%U%%O";
      } else {
        out += u"%%U";
        written = 0;
      }
      under = !under;
      index += 2;
      break;
    case u'l':
      if (!lineGroup) {
        out += u"%%O";
        under = !under;
      }
      index += 2;
      break;
    case u'O':
      if (written != 0 && (under || over)) {
        out += u"%%U%%O";
      } else {
        written = 0;
        out += u"%%O";
      }
      over = !over;
      index += 2;
      break;
    case u'o':
      out += u"%%U";
      over = !over;
      index += 2;
      break;
    case u'P': {
      out += u"\\P";
      index += 2;
      const bool resets = index + 1 < length && chars[index] == u'\\' &&
                          (chars[index + 1] == u'l' || chars[index + 1] == u'u');
      if (resets) {
        under = over = false;
        written = 0;
      } else if (written != 0 && (under || over)) {
        out += u"%%U%%O";
      }
      break;
    }
    case u'S':
      // "a{\S1/2;}b" becomes "a\P1\P2\Pb": a break here, one for the "/" and one at the closing
      // brace. These are the four lines the splitter makes.
      out += u"\\P";
      stacked = true;
      index += 2;
      while (index < length) {
        const OdChar s = chars[index];
        // Only a semicolon right before the brace ends the stack; any other is copied as text. The
        // index stops on the brace so that the main loop closes the group.
        if (s == u';' && index + 1 < length && chars[index + 1] == u'}') {
          ++index;
          break;
        }
        if (s == u'}')
          break;
        if (s == u'^' || s == u'#' || s == u'/' || s == u'~')
          out += u"\\P";
        else
          out += s;
        ++index;
      }
      break;
    default:
      if (isValueCode(code)) {
        if (written != 0 && over)
          out += u"%%O";
        index += 2;
        // The value is skipped with its semicolon: "\H2.5;x" leaves "x". A brace also ends it but
        // is not passed over, as it still has to close the group.
        while (index < length && chars[index] != u';' && chars[index] != u'}')
          ++index;
        if (index < length && chars[index] == u';')
          ++index;
      } else {
        // Other codes keep their backslash, and the character after it is handled on the next
        // turn: "\~" stays "\~".
        out += u'\\';
        ++index;
      }
      break;
    }
  }
  return out;
}
