#pragma once

#include "BrForms.h"
#include "EmsUScoreImport.h"

class QFileSystemModel;
class QLabel;
class QTreeView;
class TBrClientDataSet;

// "Import da Commissione": the user picks the folder holding a commission's packets cmm.xml,
// can.xml and vto.xml; each candidate's scores, score profile and honours are replaced. The
// dialog stays open after OK, so that further folders can be imported.
class TfmEmsCmmImport : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmEmsCmmImport(QWidget *parent = nullptr);

    QLabel *laCmmImport;
    QTreeView *stvCmmImport;
    QFileSystemModel *FFolders;

    void FormCreate() override;
    // The folder chosen in the tree (empty when none).
    QString SelectedPath() const;
    void SetSelectedPath(const QString &path);

    // Raises EBrError "File dati commissione non trovato: ..." when the file is missing.
    static TBrClientDataSet OpenCommissionFile(const QString &fileName);
    // The import of the packets of the folder; the number of candidates not imported.
    int ImportCommissionPackets();

    QString CmmFile() const { return FCmmFile; }
    QString CanFile() const { return FCanFile; }
    QString VtoFile() const { return FVtoFile; }

protected:
    void buOkClick() override;

private:
    QString FCmmFile, FCanFile, FVtoFile;
    TEmsStatement qquUpdate;
};
