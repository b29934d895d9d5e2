#pragma once
// The summary information of a drawing: eight texts and an ordered list of custom properties
// (key and value; keys compare exactly, need not be unique and may be empty). The setters only
// assign: storing into the database, with its undo record, is oddbPutSummaryInfo's
// (database/services/OdDbSummaryInfoImpl.h).

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

class OdDbDatabaseSummaryInfo : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDatabaseSummaryInfo);

public:
  virtual OdString getTitle() const = 0;
  virtual void setTitle(const OdString& text) = 0;
  virtual OdString getSubject() const = 0;
  virtual void setSubject(const OdString& text) = 0;
  virtual OdString getAuthor() const = 0;
  virtual void setAuthor(const OdString& text) = 0;
  virtual OdString getKeywords() const = 0;
  virtual void setKeywords(const OdString& text) = 0;
  virtual OdString getComments() const = 0;
  virtual void setComments(const OdString& text) = 0;
  virtual OdString getLastSavedBy() const = 0;
  virtual void setLastSavedBy(const OdString& text) = 0;
  virtual OdString getRevisionNumber() const = 0;
  virtual void setRevisionNumber(const OdString& text) = 0;
  virtual OdString getHyperlinkBase() const = 0;
  virtual void setHyperlinkBase(const OdString& text) = 0;

  virtual OdInt32 customCount() const = 0;
  // Adds the pair at the end; no duplicate check.
  virtual void appendCustom(const OdString& key, const OdString& value) = 0;
  // Removes the first pair with the key; false when there is none.
  virtual bool removeCustom(const OdString& key) = 0;
  // OdError_InvalidIndex unless 0 <= index < count.
  virtual void removeCustomAt(OdInt32 index) = 0;
  // The value of the first pair with the key; none: the value is emptied and the answer false.
  virtual bool findCustom(const OdString& key, OdString& value) const = 0;
  // The key and value of the pair at the index; OdError_InvalidIndex unless 0 <= index < count.
  virtual void getCustomAt(OdInt32 index, OdString& key, OdString& value) const = 0;
  // Sets the value of the first pair with the key, or appends the pair.
  virtual void setCustom(const OdString& key, const OdString& value) = 0;
  // A negative index is OdError_InvalidIndex; beyond the end the list first grows with pairs of
  // empty texts.
  virtual void setCustomAt(OdInt32 index, const OdString& key, const OdString& value) = 0;

  // The database the information belongs to (not owned).
  virtual OdDbDatabase* database() const = 0;
  virtual void setDatabase(OdDbDatabase* database) = 0;
};
using OdDbDatabaseSummaryInfoPtr = OdSmartPtr<OdDbDatabaseSummaryInfo>;
