#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QTreeWidget;
class TBrSQLConnection;
class TfrReport;

// The report tree of an application code, kept in the database: folders and reports
// (TYRpt_Report, the template in bYRptTemplate). Reports with ids of one million and above are
// the school's own; a school's copy of a delivered report is recorded in TYRpc_RptCustom.
struct TBrReportNode
{
    int Id = 0;
    int ParentId = 0; // 0: top level
    QString Desc;
    bool Folder = false;
    int Order = 0;
};

class TBrReportTree
{
public:
    static constexpr int kCustomReportBase = 1000000;

    // The global connection when none is given.
    explicit TBrReportTree(const QString &codAppl, TBrSQLConnection *connection = nullptr);
    QString CodAppl() const { return m_codAppl; }

    // Folders and reports, parents first, then by order and description.
    QVector<TBrReportNode> Nodes() const;
    // Raises EBrError when the report does not exist in this tree or has no template.
    QString Template(int id) const;
    QString Description(int id) const;
    // The delivered report a school copy was made from (0 when the copy is not recorded); ids
    // below one million are returned unchanged.
    int OriginalReportId(int id) const;
    // Makes the school's own copy of a report (same parent, description and template) and
    // records where it came from; returns the new id.
    int CopyReport(int id, const QString &description = QString());
    void SaveTemplate(int id, const QString &xml);

private:
    TBrSQLConnection *connection() const;
    QString m_codAppl;
    TBrSQLConnection *m_connection;
};

// Runs reports of a tree with the program's three events bound to every report it makes.
class TBrReportRunner
{
public:
    explicit TBrReportRunner(const QString &codAppl, TBrSQLConnection *connection = nullptr);
    TBrReportTree &Tree() { return m_tree; }

    std::function<void(TfrReport *)> OnBeforeReport;
    std::function<void(const QString &name, QVariant &value)> OnGetValue;
    std::function<void(TfrReport *)> OnEndReport;

    // The report chosen last (GetRptId): the id run by the runner or picked in its tree view.
    int GetRptId() const { return m_rptId; }
    void SetRptId(int id) { m_rptId = id; }

    // A report loaded from the tree with its id, title and the events; not prepared.
    std::unique_ptr<TfrReport> CreateReport(int id);
    // Prepares and writes a PDF; false when the user cancelled.
    bool RunToPdf(int id, const QString &path);
    // Prepares and opens the preview window (not modal; it frees itself on closing); false
    // when the user cancelled. The window is returned through preview when asked.
    bool Preview(int id, QWidget *parent = nullptr, QWidget **preview = nullptr);

private:
    TBrReportTree m_tree;
    int m_rptId = 0;
};

// The report tree as the catalogue shows it: the tree, "Anteprima" and "Salva PDF".
class TBrRptTreeView : public QWidget
{
    Q_OBJECT
public:
    explicit TBrRptTreeView(TBrReportRunner *runner, QWidget *parent = nullptr);
    void Reload();
    // The id of the selected report, 0 for a folder or nothing.
    int GetRptId() const;
    void SelectReport(int id);
    TBrReportRunner *Runner() const { return m_runner; }
    // Runs the selected report into the preview.
    void PreviewSelected();
    void PdfSelected();

private:
    TBrReportRunner *m_runner;
    QTreeWidget *m_tree = nullptr;
};
