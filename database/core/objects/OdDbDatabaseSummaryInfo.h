#pragma once
// The summary information of a drawing: eight texts and the custom properties (key and value
// pairs, in order, keys neither unique nor required). A database keeps one of its own; readers
// get a copy with oddbGetSummaryInfo, change it and store it back with oddbPutSummaryInfo.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

class OdDbDatabaseSummaryInfo : public OdRxObject {
public:
  virtual OdString getTitle() const = 0;
  virtual OdString getSubject() const = 0;
  virtual OdString getAuthor() const = 0;
  virtual OdString getKeywords() const = 0;
  virtual OdString getComments() const = 0;
  virtual OdString getLastSavedBy() const = 0;
  virtual OdString getRevisionNumber() const = 0;
  virtual OdString getHyperlinkBase() const = 0;
  virtual OdInt32 customCount() const = 0;
  // The key and value of the custom property at the index.
  virtual void getCustomAt(OdInt32 index, OdString& key, OdString& value) const = 0;

  // The setters only assign: no undo, no notification (oddbPutSummaryInfo records the undo).
  virtual void setTitle(const OdString& value) = 0;
  virtual void setSubject(const OdString& value) = 0;
  virtual void setAuthor(const OdString& value) = 0;
  virtual void setKeywords(const OdString& value) = 0;
  virtual void setComments(const OdString& value) = 0;
  virtual void setLastSavedBy(const OdString& value) = 0;
  virtual void setRevisionNumber(const OdString& value) = 0;
  virtual void setHyperlinkBase(const OdString& value) = 0;
  // Appends the pair at the end, without a check for duplicates.
  virtual void appendCustom(const OdString& key, const OdString& value) = 0;

  // The database the information belongs to (not owned).
  virtual OdDbDatabase* database() const = 0;
  virtual void setDatabase(OdDbDatabase* database) = 0;
};
using OdDbDatabaseSummaryInfoPtr = OdSmartPtr<OdDbDatabaseSummaryInfo>;

// The one implementation: it holds the texts and the pairs.
class OdDbSummaryInfoImpl : public OdDbDatabaseSummaryInfo {
public:
  OdString getTitle() const override { return m_title; }
  OdString getSubject() const override { return m_subject; }
  OdString getAuthor() const override { return m_author; }
  OdString getKeywords() const override { return m_keywords; }
  OdString getComments() const override { return m_comments; }
  OdString getLastSavedBy() const override { return m_lastSavedBy; }
  OdString getRevisionNumber() const override { return m_revisionNumber; }
  OdString getHyperlinkBase() const override { return m_hyperlinkBase; }
  OdInt32 customCount() const override { return static_cast<OdInt32>(m_custom.length()); }
  // OdError 28 unless 0 <= index < count.
  void getCustomAt(OdInt32 index, OdString& key, OdString& value) const override;

  void setTitle(const OdString& value) override { m_title = value; }
  void setSubject(const OdString& value) override { m_subject = value; }
  void setAuthor(const OdString& value) override { m_author = value; }
  void setKeywords(const OdString& value) override { m_keywords = value; }
  void setComments(const OdString& value) override { m_comments = value; }
  void setLastSavedBy(const OdString& value) override { m_lastSavedBy = value; }
  void setRevisionNumber(const OdString& value) override { m_revisionNumber = value; }
  void setHyperlinkBase(const OdString& value) override { m_hyperlinkBase = value; }
  void appendCustom(const OdString& key, const OdString& value) override;

  OdDbDatabase* database() const override { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) override { m_pDatabase = database; }

  // The texts and the pairs of another summary information of this class (nothing otherwise);
  // the database is not copied.
  void copyFromObject(const OdRxObject* source) override;

private:
  struct Custom {
    OdString key;
    OdString value;
  };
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

// A new copy of the database's summary information (empty when it has none), belonging to the
// database. OdError 20 for a null database.
OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database);
// Stores `info` into the database it names: the database's own object (made on first need)
// records its present content for undo, then takes the texts and pairs of `info`. OdError 20 for
// a null `info`, 122 when it names no database.
void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info);
