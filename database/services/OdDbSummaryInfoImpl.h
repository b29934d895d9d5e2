#pragma once
// The one implementation of a drawing's summary information, and how the engine reads and stores
// it: readers get a copy (oddbGetSummaryInfo), change it and store it back (oddbPutSummaryInfo),
// which records the replaced content for undo.

#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "runtime/containers/OdArray.h"

class OdDbDwgFiler;

class OdDbSummaryInfoImpl : public OdDbDatabaseSummaryInfo {
  OD_RX_DECLARE_CLASS(OdDbSummaryInfoImpl);

public:
  OdString getTitle() const override { return m_title; }
  void setTitle(const OdString& text) override { m_title = text; }
  OdString getSubject() const override { return m_subject; }
  void setSubject(const OdString& text) override { m_subject = text; }
  OdString getAuthor() const override { return m_author; }
  void setAuthor(const OdString& text) override { m_author = text; }
  OdString getKeywords() const override { return m_keywords; }
  void setKeywords(const OdString& text) override { m_keywords = text; }
  OdString getComments() const override { return m_comments; }
  void setComments(const OdString& text) override { m_comments = text; }
  OdString getLastSavedBy() const override { return m_lastSavedBy; }
  void setLastSavedBy(const OdString& text) override { m_lastSavedBy = text; }
  OdString getRevisionNumber() const override { return m_revisionNumber; }
  void setRevisionNumber(const OdString& text) override { m_revisionNumber = text; }
  OdString getHyperlinkBase() const override { return m_hyperlinkBase; }
  void setHyperlinkBase(const OdString& text) override { m_hyperlinkBase = text; }

  OdInt32 customCount() const override;
  void appendCustom(const OdString& key, const OdString& value) override;
  bool removeCustom(const OdString& key) override;
  void removeCustomAt(OdInt32 index) override;
  bool findCustom(const OdString& key, OdString& value) const override;
  void getCustomAt(OdInt32 index, OdString& key, OdString& value) const override;
  void setCustom(const OdString& key, const OdString& value) override;
  void setCustomAt(OdInt32 index, const OdString& key, const OdString& value) override;

  OdDbDatabase* database() const override { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) override { m_pDatabase = database; }

  // Copies the texts and the custom list of another OdDbSummaryInfoImpl (nothing for any other
  // object); the database stays.
  void copyFromObject(const OdRxObject* source) override;

  // Registers "OdDbDatabaseSummaryInfo" and "OdDbSummaryInfoImpl" and installs the undo
  // playback of summary-information records; unregisterClass undoes both.
  static void registerClasses();
  static void unregisterClasses();

private:
  struct Custom {
    OdString m_key;
    OdString m_value;
  };
  // The index of the first pair with the key, or -1.
  OdInt32 indexOf(const OdString& key) const;
  void checkIndex(OdInt32 index) const;

  OdString m_title;
  OdString m_subject;
  OdString m_author;
  OdString m_keywords;
  OdString m_comments;
  OdString m_lastSavedBy;
  OdString m_revisionNumber;
  OdString m_hyperlinkBase;
  OdArray<Custom> m_custom;
  OdDbDatabase* m_pDatabase = nullptr;
};

// A new summary information of the database, a copy of the one it holds (eight empty texts and
// no custom properties when it holds none). OdError 20 for a null database.
OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database);
// Stores a copy of `info` as the summary information of its database, after recording the
// content it replaces for undo. OdError 20 for null, 122 when `info` names no database.
void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info);
// The undo playback of a summary-information record: reads it and stores it again.
void oddbUndoSummaryInfo(OdDbDatabase* database, OdDbDwgFiler* undoFiler);

// Drawings up to AC1015 keep their summary information in the xrecord "DWGPROPS" of the
// named-objects dictionary. The load reads it into the database's own summary information (no
// undo; custom pairs are appended) and removes the entry, whatever its class. The save writes the
// 23-item chain (at most ten custom pairs) into that xrecord, made when missing; nothing when the
// database holds no summary information. OdError 20 for a null database;
// OdError_NotThatKindOfClass for an entry of another class on save.
void oddbLoadDwgPropsXrecord(OdDbDatabase* database);
void oddbSaveDwgPropsXrecord(OdDbDatabase* database);
