#pragma once
// A user of engine commands played from a script: each prompt takes the next answer. An empty
// answer gives the prompt's default; an answer that is one of the prompt's keywords (letter case
// ignored) gives that keyword (the keyword prompt's index, OdEdKeyword from the other prompts);
// a script that has run out throws OdEdEmptyInput. A point answer is "x,y" or "x,y,z"; selections
// come from their own queue. The prompts and the lines written are kept.

#include "database/core/dbimpl/OdDbUserIO.h"
#include "database/services/OdDbCommandContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdUserIO.h"

#include <deque>
#include <vector>

class OdScriptedUserIO : public OdDbUserIO {
public:
  void addAnswer(const OdString& answer) { m_answers.push_back(answer); }
  // The object the next selection prompt answers.
  void addSelection(const OdRxObjectPtr& selection) { m_selections.push_back(selection); }

  OdString getString(const OdString& prompt, OdInt32 options, const OdString& defaultValue,
                     const OdString& keywords) override;
  OdInt32 getKeyword(const OdString& prompt, const OdString& keywords, OdInt32 defaultIndex,
                     OdInt32 options) override;
  OdInt32 getInt(const OdString& prompt, OdInt32 options, OdInt32 defaultValue,
                 const OdString& keywords) override;
  double getReal(const OdString& prompt, OdInt32 options, double defaultValue,
                 const OdString& keywords) override;
  OdString getFilePath(const OdString& prompt, OdInt32 options, const OdString& dialogCaption,
                       const OdString& defaultExtension, const OdString& fileName,
                       const OdString& filter, const OdString& keywords) override;
  OdGePoint3d getPoint(const OdString& prompt, OdInt32 options, const OdGePoint3d* defaultValue,
                       const OdString& keywords) override;
  OdRxObjectPtr select(const OdString& prompt, OdInt32 options, const OdRxObject* preset,
                       const OdString& keywords, const OdRxObject* filter) override;
  void putString(const OdString& text) override { m_lines.push_back(text); }

  const std::vector<OdString>& prompts() const { return m_prompts; }
  const std::vector<OdString>& lines() const { return m_lines; }

private:
  // The next answer for the prompt, or nothing (empty) when the script gives none.
  OdString answer(const OdString& prompt);
  // Throws OdEdKeyword when the answer is one of the keywords.
  static void throwKeyword(const OdString& answer, const OdString& keywords);

  std::deque<OdString> m_answers;
  std::deque<OdRxObjectPtr> m_selections;
  std::vector<OdString> m_prompts;
  std::vector<OdString> m_lines;
};

// A command context on a drawing and a user IO, both kept by the caller.
class OdTestDbCommandContext : public OdDbCommandContext {
public:
  OdTestDbCommandContext(OdDbDatabase* database, OdEdUserIO* userIO)
      : m_database(database), m_userIO(userIO) {}
  OdDbDatabase* database() override { return m_database; }
  OdEdUserIO* userIO() override { return m_userIO; }

private:
  OdDbDatabase* m_database;
  OdEdUserIO* m_userIO;
};
