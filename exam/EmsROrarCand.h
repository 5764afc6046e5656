#pragma once

#include "BrFrames.h"

#include <QDateTime>
#include <QSqlQuery>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;

// "Candidati": the candidates of one commission (parameter :iCmmId) with the date and time of
// their oral exam. The date is typed into an editor laid over the selected cell (Enter, a digit
// or a double click opens it; Enter writes, Escape or leaving it drops the typing); F3 copies
// the selected candidate's date and time into the next candidate.
class TfrEmsOrarCand : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsOrarCand(QWidget *parent = nullptr);
    ~TfrEmsOrarCand() override;

    TBrQueryCollection *xqcCand;
    QWidget *Panel1;
    QLabel *Image1;
    QLabel *Label1;

    // The candidates of a commission (with the class placeholder left as a comment), macros
    // expanded.
    static QString CandidatesSelect();
    // An exam date as the grid shows it ("dd/mm/yyyy hh:mm"), empty for none.
    static QString DateText(const QVariant &value);
    // The grid column of the exam date.
    static constexpr int DateColumn = 6;

    // The in-grid editor (hidden while browsing).
    QLineEdit *Editor() const { return m_editor; }
    bool EditorVisible() const;
    // The candidate the open editor writes to (0 when it is hidden).
    int EditingCanId() const { return m_editCanId; }

    // The editor's text as a date and time of the exam year; none for an empty date (a day of
    // 00). A text that does not convert is warned about and raises EBrAbort.
    std::optional<QDateTime> EditTextToDateTime(const QString &editText);
    // The first calendar year of the current school year plus one, read once.
    int ExamYear();

    void xacEditExecute();
    void xacPostExecute();
    void xacCancelExecute();
    // F3: the current candidate's date and time into the next one.
    void CopyToNext();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void grFrameKeyDown(QKeyEvent *event, bool &handled);
    void EditorKeyDown(QKeyEvent *event, bool &handled);
    // Hides and empties the editor; nothing is written.
    void closeEditor();
    void placeEditor();
    void writeDate(int canId, const QVariant &value);

    QLineEdit *m_editor;
    QSqlQuery m_update;
    int m_examYear = 0;
    int m_editCanId = 0;
    bool m_closing = false;
    bool m_prepared = false;
};
