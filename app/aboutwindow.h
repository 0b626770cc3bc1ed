#pragma once
// The about window: product name, version and revision, the maker's address and the donation page.
#include <QDialog>

class TfrmMain;
namespace Ui {
class frmAbout;
}

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    Ui::frmAbout* Form() const { return ui; }

private:
    Ui::frmAbout* ui;
};

// actAbout: shows the about window in the interface language, modally, and frees it.
void actAboutExecute(TfrmMain& form);
