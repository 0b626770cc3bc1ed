#pragma once
// The find and replace dialog: pages "Find", "Replace" and "Go to". It gathers the search text, the
// replacement and the options and hands them to the core's grid search; the search and the text to
// find are shared by the first two pages.
#include <QDialog>
#include <QString>

namespace Ui {
class frmFindAndReplace;
}

class TfrmFindAndReplace : public QDialog
{
    Q_OBJECT
    // Messages the interface-language loader replaces by name.
    Q_PROPERTY(QString sNotFound MEMBER sNotFound)
    // The "more" button's two captions, which the interface-language loader replaces by name.
    Q_PROPERTY(QString sLess MEMBER sLess NOTIFY CaptionsChanged)
    Q_PROPERTY(QString sMore MEMBER sMore NOTIFY CaptionsChanged)
public:
    explicit TfrmFindAndReplace(QWidget* parent = nullptr);
    ~TfrmFindAndReplace() override;

    Ui::frmFindAndReplace* Form() const { return ui; }
    // Shows the page, moving the shared controls onto it.
    void SetPage(int page);

    // Captions the language loader replaces.
    QString sLess = QStringLiteral("Less <");
    QString sMore = QStringLiteral("More >");
    QString sNotFound = QStringLiteral("The text \"%1\" was not found.");

    void btnMoreClick();
    void btnFindClick();
    void btnFindNextClick();
    void btnReplaceClick();
    void btnReplaceAllClick();
    void btnGoToClick();

signals:
    void CaptionsChanged();

private:
    void tabMainChange(int page);
    void SetCtrlsToTab(int page, bool goTo);
    // Runs the search with the dialog's options; false (after saying so) when no row matched.
    bool DoFind(bool replace, bool replaceAll);

    Ui::frmFindAndReplace* ui;
};

// The open dialog, null while none is open.
extern TfrmFindAndReplace* frmFindAndReplace;
