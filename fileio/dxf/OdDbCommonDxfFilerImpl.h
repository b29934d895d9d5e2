#pragma once
// The part both DXF file filers share: the controller link (database, stream, release, the
// object a DXF loader is reading), result buffers, and the object-id rules of DXF files.

#include "database/core/values/OdDbFiler.h"
#include "runtime/text/OdCodePage.h"

#include <cstddef>
#include <vector>

class OdStreamBuf;

class OdDbCommonDxfFilerImpl : public OdDbDxfFiler {
  OD_RX_DECLARE_CLASS(OdDbCommonDxfFilerImpl);

public:
  OdDbCommonDxfFilerImpl() = default;
  OdDbCommonDxfFilerImpl(const OdDbCommonDxfFilerImpl&) = delete;
  OdDbCommonDxfFilerImpl& operator=(const OdDbCommonDxfFilerImpl&) = delete;

  // A file filer.
  OdDb::FilerType filerType() const override;
  // The controller's database; null without a controller.
  OdDbDatabase* database() const override;
  // The controller's release; release 31, maintenance 8 without a controller.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbFilerController* controller() const override;
  // Not counted: the controller outlives the filer's use.
  void setController(OdDbFilerController* controller) override;
  // Files never carry values equal to their defaults.
  bool includesDefaultValues() const override;

  // The next group by its code's kind; ids are kept as their handles.
  OdResBufPtr readResBuf() override;
  // By the buffer's kind; the id kinds write the id the database has for the handle.
  void writeResBuf(const OdResBuf& value) override;
  // The id of the current group's handle: null for handle 0, else the database's id of the
  // handle (a stub made for an object not read yet). An ownership group read while a DXF
  // loader reads an object gives that object as owner to a stub that has none.
  OdDbObjectId readObjectId() override;
  // Handle 0 for the null id, an id without object and an erased object; otherwise its handle,
  // and an ownership id is handed to a writing controller's queue.
  void writeObjectId(int groupCode, const OdDbObjectId& value) override;

  // The next group looked at and pushed back: group 0; group 0, 100 or 1001; group 1001.
  bool atEndOfObject() override;
  bool atSubclassDataEnd() override;
  bool atExtendedData() override;
  // The next group is 100 with exactly this name: consumed, true; else it stays, false. A marker
  // of another name is noted as stray until a later call takes a marker.
  bool atSubclassData(const OdString& subClassName) override;
  // Whether field groups were read before any subclass marker since the flag was last cleared
  // (a record of a later release written without its markers, whose fields go unread): groups
  // other than the handle, owner, reactor and dictionary ones, markers and extended data.
  bool missedSubclassMarker() const { return m_fieldsBeforeMarker; }
  // Where the second group 2 since the flag was last cleared lies ("line 12"); empty for none.
  OdString secondNameGroupPlace() const {
    return m_secondNameMark == 0 ? OdString() : placeOf(m_secondNameMark);
  }
  void clearMissedSubclassMarker() {
    m_fieldsBeforeMarker = m_markerRead = false;
    m_nameGroups = 0;
    m_secondNameMark = 0;
    dropStrayMarker();
    // A group read ahead (a look for a handle that is not there) was noted before the clear.
    if (groupPending())
      noteGroupRead(currentGroupCode());
  }
  // The first subclass marker since the flag was last cleared that a reader asked for under
  // another name and that no later ask took ("line 12: group 100 holds \"AcDbX\", not
  // \"AcDbY\""); empty when there is none.
  const OdString& strayMarker() const;
  // Whether that marker is noted and holds this name.
  bool strayMarkerIs(const OdChar* name) const { return m_strayNoted && m_strayName == name; }

  // Decimal places of the reals written (16 at the start); -1 on a writer means this one.
  virtual int precision() const;
  virtual void setPrecision(int precision);

  // Where reading can start again at the current group: its start while it is pending (read
  // ahead or pushed back), else the current position; with the line count there.
  virtual void restorePoint(OdUInt64& position, OdUInt64& line);
  // Goes back to such a point.
  void restore(OdUInt64 position, OdUInt64 line);

  // The line of the last code line that was no code (0: none since cleared). Reading goes on
  // at the next record.
  OdUInt64 invalidCodeLine() const { return m_invalidCodeLine; }
  void clearInvalidCodeLine() { m_invalidCodeLine = 0; }
  // When that code line reads `name` (ASCII, any letter case), the record name of a group 0 whose
  // code line was lost: the line is taken as that group, which is read next. False otherwise.
  virtual bool takeRefusedLineAsRecord(const char* /*name*/) { return false; }

  // Passes over a damaged stretch: the next group becomes the first group that starts after
  // `position` and opens a record (group 0 whose value names one) or a header variable (group 9
  // whose value starts with "$"); false when the stream ends before one.
  virtual bool resyncAfter(OdUInt64 position) = 0;

  // Whether the current group's value names a record (oddbDxfNamesRecord of readStringValue).
  virtual bool valueNamesRecord();

protected:
  // The code of the next group, which stays to be read.
  int peekGroupCode();
  // Notes a group read for missedSubclassMarker.
  void noteGroupRead(int code) {
    if (code == 100)
      m_markerRead = true;
    else if (code == 2 && ++m_nameGroups == 2)
      m_secondNameMark = valueMark();
    else if (!m_markerRead && code > 0 && code < 1000 && code != 5 && code != 105 && code != 102 &&
             code != 330 && code != 360)
      m_fieldsBeforeMarker = true;
  }
  // The controller's stream; OdError 6 without one.
  OdStreamBuf* controllerStream() const;
  // Whether text is UTF-8 (release 26 on) rather than narrow text of a code page.
  bool textIsUtf8() const;
  // The code page narrow text is converted with: the drawing's, the system's without one.
  OdInt32 textCodePage() const;
  // The UTF-16 units of a value's bytes (UTF-8 or narrow text by the release) into `wide`.
  void decodeText(const char* bytes, std::size_t length, std::vector<OdChar>& wide) const;
  // The bytes a text is written with (UTF-8 or narrow text by the release), with a terminator.
  void encodeText(const OdString& text, OdAnsiCharArray& bytes) const;
  // The handle of the current group as readObjectId takes it.
  virtual OdDbHandle readObjectHandle() = 0;
  // The code of the current group.
  virtual int currentGroupCode() const = 0;
  // Whether the current group is read but not yet taken (read ahead or pushed back).
  virtual bool groupPending() const = 0;
  // Where the current group's value lies in the file ("line 12", "byte 345"): the mark of the
  // place, and its text.
  virtual OdUInt64 valueMark() const = 0;
  virtual OdString placeOf(OdUInt64 mark) const = 0;
  OdString valuePlace() const { return placeOf(valueMark()); }
  // Whether the current group's value reads as `text`.
  virtual bool valueEquals(const OdString& text);
  // A value of the current group that is not of its group's kind (`what`: "no handle", "no
  // number"), which the reader drops or replaces (`done`: "dropped", "read as 0"): the database's
  // host hears it with its place and the start of the value.
  void reportBadValue(const char* text, std::size_t length, const char16_t* what,
                      const char16_t* done) const;
  // The handle of the hexadecimal digits [text, end) (after blanks when `leadingBlanks`): 0 for
  // anything else, more than 16 digits included, reported unless `valid` is given to take the
  // answer instead.
  OdDbHandle checkedHandle(const char* text, const char* end, bool leadingBlanks,
                           bool* valid = nullptr) const;

public:
  // The current group's value as readHandle takes it, when it is a handle; false, without a
  // report, when it is not (a look at a group that may hold something else).
  virtual bool readHandleIfValid(OdDbHandle& handle) = 0;

protected:
  OdUInt64 m_invalidCodeLine = 0;
  // Writing: the record a group belongs to (group 0 starts one, 5 or 105 gives its handle), for
  // naming a record whose text the format ends at a NUL character.
  void noteWrittenGroup(int groupCode, OdUInt64 handle = 0) {
    if (groupCode == 0)
      m_recordHandle = 0;
    else if ((groupCode == 5 || groupCode == 105) && m_recordHandle == 0)
      m_recordHandle = handle;
  }
  void noteTextCut() const;

private:
  OdDbFilerController* m_pController = nullptr;
  OdUInt64 m_recordHandle = 0;
  bool m_markerRead = false;
  bool m_fieldsBeforeMarker = false;
  int m_nameGroups = 0;
  OdUInt64 m_secondNameMark = 0;
  void dropStrayMarker() {
    m_strayNoted = false;
    m_strayMarker.makeEmpty();
  }
  // A stray marker is noted by its place and names; its text is made when asked for.
  bool m_strayNoted = false;
  OdUInt64 m_strayMark = 0;
  OdString m_strayName;
  OdString m_strayWanted;
  mutable OdString m_strayMarker;
};
using OdDbCommonDxfFilerImplPtr = OdSmartPtr<OdDbCommonDxfFilerImpl>;

// Whether the characters [text, text + length) can be a record's name as group 0 gives it:
// blanks around it aside, letters, digits and "_" with one letter at least ("3DFACE", "ENDSEC").
template <class Char>
bool oddbDxfNamesRecord(const Char* text, std::size_t length) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (length > 0 && blank(text[length - 1]))
    --length;
  std::size_t at = 0;
  while (at < length && blank(text[at]))
    ++at;
  bool letter = false;
  for (; at < length; ++at) {
    const Char c = text[at];
    const bool isLetter = (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
    if (!isLetter && !(c >= Char('0') && c <= Char('9')) && c != Char('_'))
      return false;
    letter = letter || isLetter;
  }
  return letter;
}
